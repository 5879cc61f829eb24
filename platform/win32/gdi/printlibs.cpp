/*
 * Loads the CUPS and Cairo libraries at run time, so the program can start without them. Cups and
 * Cairo each call Load with their own table type; it opens the library, has the matching Resolve
 * fill the table of function pointers, and remembers the outcome by library name. A null table
 * means printing has to do without that library, and PrintLibraryError tells why.
 */
#include "printlibs.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace win32
{
namespace
{

// Guards g_error and the tables of loaded libraries in both versions of Load.
std::mutex g_lock;
std::string g_error;

template <class Fn> bool Take(void* handle, const char* symbol, Fn& fn)
{
    fn = reinterpret_cast<Fn>(dlsym(handle, symbol));
    return fn != nullptr;
}

bool Resolve(void* h, CupsCalls& c)
{
    // Stops at the first missing function and leaves the rest of the table unset, so a table is
    // usable only when this returns true.
    return Take(h, "cupsGetDests2", c.getDests2) && Take(h, "cupsFreeDests", c.freeDests) &&
           Take(h, "cupsGetOption", c.getOption) && Take(h, "cupsAddOption", c.addOption) &&
           Take(h, "cupsFreeOptions", c.freeOptions) && Take(h, "cupsPrintFile2", c.printFile2) &&
           Take(h, "pwgMediaForPWG", c.mediaForPWG) && Take(h, "pwgMediaForPPD", c.mediaForPPD) &&
           Take(h, "pwgMediaForLegacy", c.mediaForLegacy);
}

bool Resolve(void* h, CairoCalls& c)
{
    return Take(h, "cairo_pdf_surface_create_for_stream", c.pdfSurfaceCreateForStream) &&
           Take(h, "cairo_pdf_surface_set_metadata", c.pdfSurfaceSetMetadata) &&
           Take(h, "cairo_pdf_surface_set_size", c.pdfSurfaceSetSize) &&
           Take(h, "cairo_surface_status", c.surfaceStatus) &&
           Take(h, "cairo_surface_finish", c.surfaceFinish) &&
           Take(h, "cairo_surface_destroy", c.surfaceDestroy) &&
           Take(h, "cairo_image_surface_create_for_data", c.imageSurfaceCreateForData) &&
           Take(h, "cairo_create", c.create) && Take(h, "cairo_destroy", c.destroy) &&
           Take(h, "cairo_scale", c.scale) && Take(h, "cairo_translate", c.translate) &&
           Take(h, "cairo_save", c.save) && Take(h, "cairo_restore", c.restore) &&
           Take(h, "cairo_set_source_surface", c.setSourceSurface) &&
           Take(h, "cairo_get_source", c.getSource) &&
           Take(h, "cairo_pattern_set_filter", c.patternSetFilter) && Take(h, "cairo_paint", c.paint) &&
           Take(h, "cairo_show_page", c.showPage) && Take(h, "cairo_status", c.status);
}

// The library of the name (the variable's value, else the default), loaded once; the calls stay
// valid for the rest of the process, as the library is never unloaded.
template <class Calls>
const Calls* Load(const char* variable, const char* defaultName, const char* purpose, const char* package)
{
    // Each table type has its own map. The key is the library name, so a changed environment
    // variable leads to a new load.
    static std::map<std::string, std::unique_ptr<Calls>> loaded; // null: the name failed
    const char* named = std::getenv(variable);
    const std::string name = named && *named ? named : defaultName;
    std::lock_guard<std::mutex> lock(g_lock);
    // A failure is remembered too: the same name is not tried again, and its message is printed
    // once.
    if (const auto it = loaded.find(name); it != loaded.end())
        return it->second.get();
    std::string reason;
    std::unique_ptr<Calls> calls;
    if (void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        calls = std::make_unique<Calls>();
        if (!Resolve(handle, *calls))
        {
            reason = "a function is missing from it";
            calls.reset();
        }
    }
    else
    {
        // dlerror may return null, which must not be assigned to a string.
        const char* why = dlerror();
        reason = why ? why : "it was not found";
    }
    if (!calls)
    {
        // Holds the latest failure of either library; a later success does not clear it.
        g_error = std::string(purpose) + " needs " + name + " (Debian package " + package +
                  "), which could not be loaded: " + reason;
        std::fprintf(stderr, "Brovista: %s\n", g_error.c_str());
    }
    // The map owns the table through a pointer, so the address handed out stays the same as more
    // names are added.
    return (loaded[name] = std::move(calls)).get();
}

} // namespace

const CupsCalls* Cups()
{
    return Load<CupsCalls>("BROVISTA_CUPS_LIBRARY", "libcups.so.2", "Printing to a printer", "libcups2");
}

const CairoCalls* Cairo()
{
    return Load<CairoCalls>("BROVISTA_CAIRO_LIBRARY", "libcairo.so.2", "Printing and PDF output",
                            "libcairo2");
}

std::string PrintLibraryError()
{
    // Returns a copy made under the lock, as another thread may be replacing the text.
    std::lock_guard<std::mutex> lock(g_lock);
    return g_error;
}

} // namespace win32
