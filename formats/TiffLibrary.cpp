/*
 * Loads libtiff at run time and hands out its functions as a table of pointers, so that the
 * program can start without the library. Get looks up the chosen name in a cache, and on the first
 * request opens the library and resolves every function; the outcome, good or bad, is kept for
 * later calls. A failure leaves a message for LoadError, so ask for it after Get has returned
 * null.
 */
#include "TiffLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace
{

// Guards both the message below and the cache inside Get.
std::mutex g_lock;
std::string g_error;

// The pointer's type comes from the member passed in, and dlsym knows nothing of signatures, so
// the member's declaration must match the library's function exactly.
template <class Fn> bool Take(void* handle, const char* symbol, Fn& fn)
{
    fn = reinterpret_cast<Fn>(dlsym(handle, symbol));
    return fn != nullptr;
}

// Stops at the first missing function and leaves the rest unset, so a table that failed here must
// be thrown away, as Get does.
bool Resolve(void* h, TiffLibrary& t)
{
    return Take(h, "TIFFClose", t.Close) && Take(h, "TIFFComputeStrip", t.ComputeStrip) &&
           Take(h, "TIFFDefaultStripSize", t.DefaultStripSize) && Take(h, "TIFFError", t.Error) &&
           Take(h, "TIFFFileno", t.Fileno) && Take(h, "TIFFFlush", t.Flush) &&
           Take(h, "TIFFGetField", t.GetField) && Take(h, "TIFFGetFieldDefaulted", t.GetFieldDefaulted) &&
           Take(h, "TIFFGetStrileByteCount", t.GetStrileByteCount) &&
           Take(h, "TIFFGetStrileOffset", t.GetStrileOffset) && Take(h, "TIFFIsTiled", t.IsTiled) &&
           Take(h, "TIFFNumberOfStrips", t.NumberOfStrips) && Take(h, "TIFFNumberOfTiles", t.NumberOfTiles) &&
           Take(h, "TIFFOpenExt", t.OpenExt) && Take(h, "TIFFOpenOptionsAlloc", t.OpenOptionsAlloc) &&
           Take(h, "TIFFOpenOptionsFree", t.OpenOptionsFree) &&
           Take(h, "TIFFOpenOptionsSetErrorHandlerExtR", t.OpenOptionsSetErrorHandlerExtR) &&
           Take(h, "TIFFOpenOptionsSetMaxSingleMemAlloc", t.OpenOptionsSetMaxSingleMemAlloc) &&
           Take(h, "TIFFOpenOptionsSetWarningHandlerExtR", t.OpenOptionsSetWarningHandlerExtR) &&
           Take(h, "TIFFRGBAImageBegin", t.RGBAImageBegin) && Take(h, "TIFFRGBAImageEnd", t.RGBAImageEnd) &&
           Take(h, "TIFFRGBAImageGet", t.RGBAImageGet) && Take(h, "TIFFRGBAImageOK", t.RGBAImageOK) &&
           Take(h, "TIFFReadEncodedStrip", t.ReadEncodedStrip) &&
           Take(h, "TIFFReadRGBAImageOriented", t.ReadRGBAImageOriented) &&
           Take(h, "TIFFScanlineSize64", t.ScanlineSize64) && Take(h, "TIFFSetField", t.SetField) &&
           Take(h, "TIFFStripSize", t.StripSize) && Take(h, "TIFFTileSize64", t.TileSize64) &&
           Take(h, "TIFFWriteEncodedStrip", t.WriteEncodedStrip);
}

} // namespace

const TiffLibrary* TiffLibrary::Get()
{
    // The calls stay valid for the rest of the process: the library is never unloaded.
    static std::map<std::string, std::unique_ptr<TiffLibrary>> loaded; // null: the name failed
    const char* named = std::getenv("BROVISTA_TIFF_LIBRARY");
    // A variable that is set but empty counts as unset.
    const std::string name = named && *named ? named : "libtiff.so.6";
    std::lock_guard<std::mutex> lock(g_lock);
    // A name that failed before returns null here, without a second attempt or a repeated message.
    if (const auto it = loaded.find(name); it != loaded.end())
        return it->second.get();
    std::string reason;
    std::unique_ptr<TiffLibrary> calls;
    // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a later call;
    // RTLD_LOCAL keeps the library's symbols from serving libraries loaded afterwards.
    if (void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        calls = std::make_unique<TiffLibrary>();
        if (!Resolve(handle, *calls))
        {
            reason = "a function is missing from it";
            calls.reset();
        }
    }
    else
    {
        const char* why = dlerror();
        reason = why ? why : "it was not found";
    }
    if (!calls)
    {
        g_error =
            "TIFF files need " + name + " (Debian package libtiff6), which could not be loaded: " + reason;
        std::fprintf(stderr, "Brovista: %s\n", g_error.c_str());
    }
    // The map owns the table through a pointer, so the address returned stays valid as other names
    // are added.
    return (loaded[name] = std::move(calls)).get();
}

// Returns a copy made under the lock: the message of the latest failure, or an empty string if
// none has occurred.
std::string TiffLibrary::LoadError()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_error;
}
