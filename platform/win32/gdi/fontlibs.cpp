/*
 * Opens FreeType and fontconfig with dlopen on first use and fills one table of function pointers
 * for each. The table functions return null after a failed load, the Loaded variants abort
 * instead, and the two init wrappers turn it into an ordinary error code, so callers must start
 * with an init and go on only if it succeeds. The macro on this line has to precede the include:
 * it stops the header from redirecting the function names, which here name the tables' members.
 */
#define BROVISTA_FONT_LIBRARY_LOADER
#include "fontlibs.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace win32
{
namespace
{

// Loads the library and every function of the table; null with the reason on stderr (once per
// library, as each is tried once).
template <class Calls, class Resolve>
const Calls* LoadCalls(const char* name, const char* package, Resolve resolve)
{
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call, and RTLD_LOCAL
    // keeps the library's symbols from serving libraries loaded afterwards.
    std::string reason;
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        const char* why = dlerror();
        reason = why ? why : "it was not found";
    }
    else
    {
        auto* calls = new Calls; // never freed: the calls stay valid for the rest of the process
        const char* missing = resolve(handle, *calls);
        if (!missing)
            return calls;
        delete calls;
        reason = std::string(missing) + " is missing from it";
    }
    std::fprintf(stderr, "brovista: text needs %s (Debian package %s), which could not be loaded: %s\n", name,
                 package, reason.c_str());
    return nullptr;
}

// Once a symbol is missing the remaining ones are skipped, so missing keeps the first name that
// failed and that name is reported.
template <class Fn> bool Take(void* handle, const char* symbol, Fn& fn, const char*& missing)
{
    if (missing)
        return false;
    fn = reinterpret_cast<Fn>(dlsym(handle, symbol));
    if (!fn)
        missing = symbol;
    return fn != nullptr;
}

[[noreturn]] void Missing(const char* name)
{
    std::fprintf(stderr, "brovista: %s is missing\n", name);
    std::abort();
}

} // namespace

const FreeTypeCalls* FreeType()
{
    // The static keeps a failure as well: after a null result the library is not tried again in
    // this process.
    static const FreeTypeCalls* const calls =
        LoadCalls<FreeTypeCalls>("libfreetype.so.6", "libfreetype6",
                                 [](void* h, FreeTypeCalls& c) -> const char*
                                 {
                                     const char* missing = nullptr;
// The name serves as both symbol and member: FT_Load_Glyph becomes Take(h, "FT_Load_Glyph",
// c.FT_Load_Glyph, missing).
#define BROVISTA_FONT_TAKE(name) Take(h, #name, c.name, missing);
                                     BROVISTA_FREETYPE_FUNCTIONS(BROVISTA_FONT_TAKE)
                                     return missing;
                                 });
    return calls;
}

const FontconfigCalls* Fontconfig()
{
    static const FontconfigCalls* const calls =
        LoadCalls<FontconfigCalls>("libfontconfig.so.1", "libfontconfig1",
                                   [](void* h, FontconfigCalls& c) -> const char*
                                   {
                                       const char* missing = nullptr;
                                       BROVISTA_FONTCONFIG_FUNCTIONS(BROVISTA_FONT_TAKE)
#undef BROVISTA_FONT_TAKE
                                       return missing;
                                   });
    return calls;
}

const FreeTypeCalls& FreeTypeLoaded()
{
    if (const FreeTypeCalls* calls = FreeType())
        return *calls;
    Missing("libfreetype.so.6");
}

const FontconfigCalls& FontconfigLoaded()
{
    if (const FontconfigCalls* calls = Fontconfig())
        return *calls;
    Missing("libfontconfig.so.1");
}

FcBool FontconfigInit()
{
    const FontconfigCalls* calls = Fontconfig();
    return calls ? calls->FcInit() : FcFalse;
}

FT_Error FreeTypeInit(FT_Library* library)
{
    // On failure *library is left untouched, so the caller must check the result before using it.
    const FreeTypeCalls* calls = FreeType();
    if (!calls)
        return FT_Err_Cannot_Open_Resource;
    return calls->FT_Init_FreeType(library);
}

} // namespace win32
