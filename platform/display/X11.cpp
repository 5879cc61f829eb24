/*
 * Opens and closes the connection to the X server, counts its errors and answers questions about
 * the screen. Open loads the X libraries, installs the process-wide error handler once, connects,
 * and lets Init collect what the rest of the driver needs: atoms, pixel format, extensions, input
 * method and window manager support. Public methods take the Impl's lock through Hold, then call
 * helpers such as MonitorsLocked that expect it to be held. Request errors arrive later through
 * the handler, which records them per connection for FailedSince.
 */
#include "X11Impl.h"

#include <cstdio>

namespace display
{
namespace
{

std::atomic<unsigned long> g_errorCount{0};
std::mutex g_errorLock;
std::map<::Display*, unsigned long> g_lastErrorSerial; // per connection, to tell whose request failed

// Xlib's own handler ends the process; a stale window id or a refused grab must not.
int CountError(::Display* dpy, XErrorEvent* e)
{
    ++g_errorCount;
    std::lock_guard<std::mutex> hold(g_errorLock);
    unsigned long& last = g_lastErrorSerial[dpy];
    last = std::max(last, e->serial);
    return 0;
}

} // namespace

namespace x11
{

// The caller notes the serial of its first request beforehand. Errors come back asynchronously, so
// the answer counts only after a round trip such as XSync. A later failed request on the same
// connection also makes this true.
bool FailedSince(::Display* dpy, unsigned long serial)
{
    std::lock_guard<std::mutex> hold(g_errorLock);
    auto it = g_lastErrorSerial.find(dpy);
    return it != g_lastErrorSerial.end() && it->second >= serial;
}

void ForgetErrors(::Display* dpy)
{
    std::lock_guard<std::mutex> hold(g_errorLock);
    g_lastErrorSerial.erase(dpy);
}

// The order must match the A_ indices, because Init interns the whole array at once and the atoms
// come back in the same order.
const char* const kAtomNames[A_COUNT] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_TAKE_FOCUS",
    "WM_STATE",
    "_MOTIF_WM_HINTS",
    "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_SKIP_PAGER",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WORKAREA",
    "_NET_CURRENT_DESKTOP",
    "_NET_ACTIVE_WINDOW",
    "_NET_SUPPORTED",
    "_NET_WM_PID",
    "_NET_WM_WINDOW_OPACITY",
    "CLIPBOARD",
    "TARGETS",
    "TIMESTAMP",
    "INCR",
    "BROVISTA_SELECTION",
    "BROVISTA_TIME",
    "XdndAware",
    "XdndEnter",
    "XdndPosition",
    "XdndStatus",
    "XdndLeave",
    "XdndDrop",
    "XdndFinished",
    "XdndSelection",
    "XdndTypeList",
    "XdndActionCopy",
    "text/uri-list",
    "BROVISTA_DND",
};

} // namespace x11

using namespace x11;

// ---- set-up ----

bool X11::Impl::Init()
{
    screen = DefaultScreen(dpy);
    root = RootWindow(dpy, screen);
    visual = DefaultVisual(dpy, screen);
    depth = DefaultDepth(dpy, screen);
    // Non-blocking, so reading an empty pipe or writing to a full one returns at once;
    // close-on-exec keeps the ends out of programs started from here.
    if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return false;
    XInternAtoms(dpy, const_cast<char**>(kAtomNames), A_COUNT, False, atoms);

    int count = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(dpy, &count))
    {
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == depth)
                bitsPerPixel = formats[i].bits_per_pixel;
        XFree(formats);
    }
    // True when the server's pixels have the same memory layout as our 0xAARRGGBB ones; each
    // condition matters, as any mismatch would swap or shift the colours.
    nativeFormat = HostIsLittleEndian() && ImageByteOrder(dpy) == LSBFirst && bitsPerPixel == 32 &&
                   visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;

    XGCValues values{};
    // Otherwise copies made with this GC would put GraphicsExpose or NoExpose events in the queue.
    values.graphics_exposures = False;
    gc = XCreateGC(dpy, root, GCGraphicsExposures, &values);

    int major = 0, minor = 0;
    Bool pixmaps = False;
    // Setting the variable to anything, even an empty string, turns shared memory off.
    shm = !std::getenv("BROVISTA_NO_SHM") && XShmQueryVersion(dpy, &major, &minor, &pixmaps);
    int shapeEvent = 0, shapeError = 0;
    shape = XShapeQueryExtension(dpy, &shapeEvent, &shapeError);

    Bool detectable = False;
    // A held key then repeats as presses alone, without a release before each one.
    XkbSetDetectableAutoRepeat(dpy, True, &detectable);

    // The input method gives typed text with dead keys and compose; without one, keysyms still do.
    XSetLocaleModifiers("");
    im = XOpenIM(dpy, nullptr, nullptr, nullptr);
    if (!im)
    {
        XSetLocaleModifiers("@im=none");
        im = XOpenIM(dpy, nullptr, nullptr, nullptr);
    }

    XSetWindowAttributes attrs{};
    attrs.event_mask = PropertyChangeMask;
    // Keeps the window manager from managing this window, which is off the screen and, being
    // InputOnly, never draws.
    attrs.override_redirect = True;
    utility = XCreateWindow(dpy, root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                            CWEventMask | CWOverrideRedirect, &attrs);

    // Whether a window manager activates windows for us (else we set the focus ourselves).
    std::string supported;
    Atom type = 0;
    int format = 0;
    if (ReadProperty(root, A(A_NET_SUPPORTED), false, supported, type, format) && format == 32)
    {
        // Xlib hands out format 32 properties as an array of long, which is 8 bytes per item on
        // 64-bit systems, so the count is by sizeof(long).
        const long* list = reinterpret_cast<const long*>(supported.data());
        for (size_t i = 0; i < supported.size() / sizeof(long); ++i)
            if (static_cast<Atom>(list[i]) == A(A_NET_ACTIVE_WINDOW))
                wmActivates = true;
    }

    char host[256] = {};
    // One byte is held back so that a truncated name still ends in NUL.
    if (gethostname(host, sizeof host - 1) == 0)
        hostName = host;
    long maxRequest = XExtendedMaxRequestSize(dpy);
    if (maxRequest <= 0)
        maxRequest = XMaxRequestSize(dpy);
    // Request sizes are in units of 4 bytes; 1024 bytes are left for the request's header. A limit
    // of 65535 units gives 261116 bytes, and larger limits are capped at 256 KiB.
    maxChunk = static_cast<size_t>(std::min<long>(maxRequest * 4 - 1024, 256 * 1024));
    return true;
}

// Clears the link first, under its lock, so that anyone still holding it finds null and not a
// dying Impl. Input contexts go before the input method they belong to, and all X resources before
// the connection.
X11::Impl::~Impl()
{
    if (link)
    {
        std::lock_guard<std::mutex> guard(link->lock);
        link->impl = nullptr;
    }
    if (dpy)
    {
        for (auto& [id, w] : windows)
        {
            FreeImage(w);
            if (w.ic)
                XDestroyIC(w.ic);
            XDestroyWindow(dpy, id);
        }
        for (auto& [shape, cursor] : cursors)
            XFreeCursor(dpy, cursor);
        if (utility)
            XDestroyWindow(dpy, utility);
        if (im)
            XCloseIM(im);
        if (gc)
            XFreeGC(dpy, gc);
        if (argbGc)
            XFreeGC(dpy, argbGc);
        if (argbColormap)
            XFreeColormap(dpy, argbColormap);
        XCloseDisplay(dpy);
        // Must follow XCloseDisplay, whose final sync can still report errors, and a later
        // connection may get the same address.
        ForgetErrors(dpy);
    }
    for (int fd : wakePipe)
        if (fd >= 0)
            close(fd);
}

// Returns null when the libraries, the connection or Init fail. A null `displayName` means the
// DISPLAY variable. Once `dpy` is stored, the Impl owns it, so a failed Init is cleaned up by the
// destructor.
std::unique_ptr<X11> X11::Open(const char* displayName)
{
    if (!X11Library::Load())
    {
        std::fprintf(stderr, "brovista: %s\n", X11Library::Error().c_str());
        return nullptr;
    }
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // Has to come before any other Xlib call for Xlib's own locking to work.
                       XInitThreads();
                       XSetErrorHandler(CountError);
                   });
    ::Display* dpy = XOpenDisplay(displayName);
    if (!dpy)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->dpy = dpy;
    impl->link = std::make_shared<Impl::Link>();
    impl->link->impl = impl.get();
    if (!impl->Init())
        return nullptr;
    return std::unique_ptr<X11>(new X11(std::move(impl)));
}

X11::X11(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}

X11::~X11() = default;

// Counts over all connections of the process since it started.
unsigned long X11::ErrorCount()
{
    return g_errorCount.load();
}

bool X11::UsesShm() const
{
    Impl::Hold hold(*m);
    return m->shm;
}

void X11::Sync()
{
    Impl::Hold hold(*m);
    // Waits until the server has handled all requests sent so far, so their errors are counted by
    // then; False keeps the queued events.
    XSync(m->dpy, False);
}

// ---- screen ----

std::vector<Rect> X11::Impl::MonitorsLocked() const
{
    std::vector<Rect> monitors;
#ifdef BROVISTA_HAVE_XINERAMA
    int count = 0;
    const X11Library& lib = X11Library::Get();
    if (lib.XineramaIsActive && lib.XineramaIsActive(dpy))
        if (XineramaScreenInfo* info = lib.XineramaQueryScreens(dpy, &count))
        {
            for (int i = 0; i < count; ++i)
                monitors.push_back({info[i].x_org, info[i].y_org, info[i].x_org + info[i].width,
                                    info[i].y_org + info[i].height});
            XFree(info);
        }
#endif
    // Without Xinerama data the whole screen is one monitor, so the list is never empty and
    // callers may use front().
    if (monitors.empty())
        monitors.push_back({0, 0, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen)});
    return monitors;
}

Rect X11::ScreenRect() const
{
    Impl::Hold hold(*m);
    return m->MonitorsLocked().front();
}

std::vector<Rect> X11::Monitors() const
{
    Impl::Hold hold(*m);
    return m->MonitorsLocked();
}

Rect X11::VirtualScreen() const
{
    Impl::Hold hold(*m);
    Rect all;
    for (const Rect& r : m->MonitorsLocked())
        all = Union(all, r);
    return all;
}

// The property holds x, y, width and height per desktop; desktop 1 uses items 4 to 7. If the
// current desktop is unknown or past the end, the first one is used, and without usable data the
// whole primary monitor.
Rect X11::WorkArea() const
{
    Impl::Hold hold(*m);
    Rect primary = m->MonitorsLocked().front();
    std::string data;
    Atom type = 0;
    int format = 0;
    long desktop = 0;
    if (m->ReadProperty(m->root, m->A(A_NET_CURRENT_DESKTOP), false, data, type, format) && format == 32 &&
        data.size() >= sizeof(long))
        desktop = *reinterpret_cast<const long*>(data.data());
    if (!m->ReadProperty(m->root, m->A(A_NET_WORKAREA), false, data, type, format) || format != 32)
        return primary;
    size_t count = data.size() / sizeof(long);
    const long* v = reinterpret_cast<const long*>(data.data());
    if (desktop < 0 || static_cast<size_t>(desktop) * 4 + 4 > count)
        desktop = 0;
    if (count < 4)
        return primary;
    const long* a = v + desktop * 4;
    Rect work{static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[0] + a[2]),
              static_cast<int>(a[1] + a[3])};
    // The property covers the whole X screen, not one monitor: 3840x1040 across two 1920x1080
    // monitors is cut to 1920x1040.
    work = Intersect(work, primary);
    return RectEmpty(work) ? primary : work;
}

} // namespace display
