/*
 * Opens libX11 and libXext at run time and fills the table of function pointers through which the
 * driver calls Xlib. Load() runs LoadOnce() a single time, under the thread-safe initialisation of
 * its static, so a failed load is not tried again. Error() and Get() both go through Load(), and a
 * missing required part leaves its reason in g_error. The define must precede the include, or the
 * header's macros would rewrite member names such as lib->XFree.
 */
#define BROVISTA_X11_LIBRARY_LOADER
#include "X11Library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace display
{
namespace x11
{
namespace
{

std::string g_error;

// The library of the name, kept for the rest of the process; null with the reason in g_error.
void* Open(const char* name, const char* package)
{
    if (void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL))
        return handle;
    const char* why = dlerror();
    g_error = std::string("the X11 display needs ") + name + " (Debian package " + package +
              "), which could not be loaded: " + (why ? why : "it was not found");
    return nullptr;
}

template <class Fn> bool Take(void* handle, const char* library, const char* symbol, Fn& fn)
{
    // Fn is deduced from the table's member, so the untyped address gets the signature declared in
    // the X headers.
    fn = reinterpret_cast<Fn>(dlsym(handle, symbol));
    if (!fn)
        g_error = std::string("the X11 display needs ") + symbol + ", which " + library + " lacks";
    return fn != nullptr;
}

X11Library* LoadOnce()
{
    void* x11 = Open("libX11.so.6", "libx11-6");
    void* xext = x11 ? Open("libXext.so.6", "libxext6") : nullptr;
    // Covers a missing libX11 too: libXext is not tried then, and g_error keeps the first reason.
    if (!xext)
        return nullptr;
    auto* lib = new X11Library;
    bool ok = true;
// The && stops the lookups at the first missing symbol, so g_error names that one.
#define BROVISTA_X11_TAKE(name) ok = ok && Take(x11, "libX11.so.6", #name, lib->name);
    BROVISTA_X11_FUNCTIONS(BROVISTA_X11_TAKE)
#undef BROVISTA_X11_TAKE
#define BROVISTA_XEXT_TAKE(name) ok = ok && Take(xext, "libXext.so.6", #name, lib->name);
    BROVISTA_XEXT_FUNCTIONS(BROVISTA_XEXT_TAKE)
#undef BROVISTA_XEXT_TAKE
    if (!ok)
    {
        delete lib;
        return nullptr;
    }
#ifdef BROVISTA_HAVE_XINERAMA
    // Optional: without it the whole screen is one monitor.
    if (void* xinerama = dlopen("libXinerama.so.1", RTLD_NOW | RTLD_LOCAL))
    {
        lib->XineramaIsActive =
            reinterpret_cast<decltype(lib->XineramaIsActive)>(dlsym(xinerama, "XineramaIsActive"));
        lib->XineramaQueryScreens =
            reinterpret_cast<decltype(lib->XineramaQueryScreens)>(dlsym(xinerama, "XineramaQueryScreens"));
        // Half a library counts as none: a null XineramaIsActive marks both functions as unusable.
        if (!lib->XineramaIsActive || !lib->XineramaQueryScreens)
            lib->XineramaIsActive = nullptr;
    }
#endif
#ifdef BROVISTA_HAVE_XFIXES
    // Optional as well: only the image of the pointer other programs show needs it.
    if (void* xfixes = dlopen("libXfixes.so.3", RTLD_NOW | RTLD_LOCAL))
    {
        lib->XFixesQueryExtension =
            reinterpret_cast<decltype(lib->XFixesQueryExtension)>(dlsym(xfixes, "XFixesQueryExtension"));
        lib->XFixesGetCursorImage =
            reinterpret_cast<decltype(lib->XFixesGetCursorImage)>(dlsym(xfixes, "XFixesGetCursorImage"));
        if (!lib->XFixesQueryExtension || !lib->XFixesGetCursorImage)
            lib->XFixesQueryExtension = nullptr;
    }
#endif
    return lib;
}

} // namespace

const X11Library* X11Library::Load()
{
    // Never freed: the functions stay valid for the rest of the process.
    static const X11Library* const lib = LoadOnce();
    return lib;
}

const std::string& X11Library::Error()
{
    // Without this a caller that asks first would read an empty reason.
    Load();
    return g_error;
}

const X11Library& X11Library::Get()
{
    const X11Library* lib = Load();
    if (!lib)
    {
        std::fprintf(stderr, "brovista: %s\n", g_error.c_str());
        std::abort();
    }
    return *lib;
}

} // namespace x11
} // namespace display
