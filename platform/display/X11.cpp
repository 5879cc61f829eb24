#include "X11.h"

#include "KeyMap.h"
#include "UriList.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>
#ifdef BROVISTA_HAVE_XINERAMA
#include <X11/extensions/Xinerama.h>
#endif

// Xlib's macros share names with our event kinds: keep their values, drop the names.
constexpr long XNone = None;
constexpr int XExpose = Expose;
constexpr int XFocusIn = FocusIn;
constexpr int XFocusOut = FocusOut;
#undef None
#undef Expose
#undef FocusIn
#undef FocusOut

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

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

// Whether a request of this connection from `serial` on failed (after an XSync).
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

constexpr uint32_t kVkDelete = 0x2E;
constexpr uint32_t kVkLShift = 0xA0, kVkRShift = 0xA1, kVkLControl = 0xA2, kVkRControl = 0xA3,
                   kVkLMenu = 0xA4, kVkRMenu = 0xA5;
constexpr int kSelectionTimeoutMs = 2000;
constexpr long kMwmHintsDecorations = 2;
constexpr long kShmMinPixels = 128 * 128;

enum AtomIndex
{
    A_WM_PROTOCOLS,
    A_WM_DELETE_WINDOW,
    A_MOTIF_WM_HINTS,
    A_NET_WM_STATE,
    A_NET_WM_STATE_ABOVE,
    A_NET_WM_STATE_SKIP_TASKBAR,
    A_NET_WM_STATE_SKIP_PAGER,
    A_NET_WM_WINDOW_TYPE,
    A_NET_WM_WINDOW_TYPE_NORMAL,
    A_NET_WM_WINDOW_TYPE_UTILITY,
    A_NET_WM_WINDOW_TYPE_POPUP_MENU,
    A_NET_WM_NAME,
    A_UTF8_STRING,
    A_NET_WORKAREA,
    A_NET_CURRENT_DESKTOP,
    A_NET_ACTIVE_WINDOW,
    A_NET_SUPPORTED,
    A_NET_WM_PID,
    A_CLIPBOARD,
    A_TARGETS,
    A_TIMESTAMP,
    A_INCR,
    A_BROVISTA_SELECTION,
    A_BROVISTA_TIME,
    A_XdndAware,
    A_XdndEnter,
    A_XdndPosition,
    A_XdndStatus,
    A_XdndLeave,
    A_XdndDrop,
    A_XdndFinished,
    A_XdndSelection,
    A_XdndTypeList,
    A_XdndActionCopy,
    A_TEXT_URI_LIST,
    A_BROVISTA_DND,
    A_COUNT
};

const char* const kAtomNames[A_COUNT] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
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

constexpr long kWindowEvents = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                               ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                               LeaveWindowMask | FocusChangeMask;
constexpr unsigned kGrabEvents =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;

bool RectEmpty(const Rect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

Rect Intersect(const Rect& a, const Rect& b)
{
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return RectEmpty(r) ? Rect{} : r;
}

Rect Union(const Rect& a, const Rect& b)
{
    if (RectEmpty(a))
        return b;
    if (RectEmpty(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool SameRect(const Rect& a, const Rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

short ClampShort(int v)
{
    return static_cast<short>(std::clamp(v, SHRT_MIN, SHRT_MAX));
}
unsigned short ClampUShort(int v)
{
    return static_cast<unsigned short>(std::clamp(v, 0, USHRT_MAX));
}

uint32_t StateFromX(unsigned s, uint32_t extraButtons)
{
    uint32_t state = extraButtons;
    if (s & ShiftMask)
        state |= kShift;
    if (s & ControlMask)
        state |= kControl;
    if (s & Mod1Mask)
        state |= kAlt;
    if (s & Mod4Mask)
        state |= kWin;
    if (s & Button1Mask)
        state |= kLeftButton;
    if (s & Button2Mask)
        state |= kMiddleButton;
    if (s & Button3Mask)
        state |= kRightButton;
    return state;
}

bool HostIsLittleEndian()
{
    const uint16_t probe = 1;
    return *reinterpret_cast<const uint8_t*>(&probe) == 1;
}

int ShiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1))
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int BitsOf(unsigned long mask)
{
    int bits = 0;
    for (; mask; mask >>= 1)
        bits += mask & 1;
    return bits;
}

} // namespace

struct X11::Impl
{
    struct Win
    {
        Rect rect;
        NativeWindowStyle style;
        bool visible = false;
        bool mapped = false;
        ::Window parent = 0;
        Cursor cursor = Cursor::Arrow;
        XIC ic = nullptr;
        XImage* image = nullptr;
        XShmSegmentInfo shm{};
        std::deque<Rect> configures; // rectangles asked for whose ConfigureNotify has not come yet
        Rect expose;
    };

    struct IncrSend
    {
        ::Window requestor = 0;
        Atom property = 0;
        Atom type = 0;
        std::string data;
        size_t offset = 0;
        std::chrono::steady_clock::time_point started;
    };

    struct Dnd
    {
        ::Window source = 0;
        ::Window target = 0;
        int version = 0;
        bool uriList = false;
        bool awaitingData = false;
        int x = 0, y = 0;
    };

    ::Display* dpy = nullptr;
    int screen = 0;
    ::Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    int bitsPerPixel = 0;
    bool nativeFormat = false; // the server's pixels are our 0xAARRGGBB words
    GC gc = nullptr;
    bool shm = false;
    bool shape = false;
    bool wmActivates = false; // the window manager takes _NET_ACTIVE_WINDOW
    Atom atoms[A_COUNT] = {};
    XIM im = nullptr;
    ::Window utility = 0; // owns our selections and receives their replies
    std::string hostName;
    size_t maxChunk = 0;

    mutable std::recursive_mutex lock;
    int wakePipe[2] = {-1, -1};
    std::atomic<int> waiting{0};

    std::map<::Window, Win> windows;
    std::map<Cursor, ::Cursor> cursors;
    std::deque<Event> pending;

    ::Window grab = 0;
    bool pointerInside = false;
    ::Window pointerWindow = 0;
    bool leaveCheck = false;
    uint32_t extraButtons = 0; // X1 and X2, which X's state mask does not carry
    std::set<unsigned> keysDown;
    std::set<std::pair<unsigned, unsigned>> hotKeys; // keycode and X modifiers grabbed on the root
    unsigned repeatKey = 0; // a release swallowed as auto-repeat: the press that follows repeats
    Time serverTime = CurrentTime;

    std::vector<std::string> offerTypes;
    ClipboardSource offerSource;
    Time ownedSince = CurrentTime;
    std::vector<IncrSend> incrSends;

    Dnd dnd;

    Atom A(AtomIndex i) const { return atoms[i]; }
    Win* Find(::Window w)
    {
        auto it = windows.find(w);
        return it == windows.end() ? nullptr : &it->second;
    }

    bool Init();
    ~Impl();

    // Locking: every Xlib call happens under `lock`. A call that reads the connection may pull
    // events into Xlib's queue behind the back of a thread blocked in poll(); Hold wakes it.
    class Hold
    {
      public:
        explicit Hold(const Impl& impl) : m_impl(const_cast<Impl&>(impl)), m_lock(impl.lock) {}
        ~Hold()
        {
            if (m_lock.owns_lock() && m_impl.waiting.load() > 0 &&
                XEventsQueued(m_impl.dpy, QueuedAlready) > 0)
                m_impl.WakeWaiter();
        }
        std::unique_lock<std::recursive_mutex>& Lock() { return m_lock; }

      private:
        Impl& m_impl;
        std::unique_lock<std::recursive_mutex> m_lock;
    };

    void WakeWaiter()
    {
        char byte = 1;
        ssize_t n = write(wakePipe[1], &byte, 1);
        (void)n; // a full pipe already wakes
    }

    void Push(Event e)
    {
        e.time = static_cast<uint32_t>(EventClockMs());
        pending.push_back(std::move(e));
    }

    std::vector<Rect> MonitorsLocked() const;
    ::Cursor XCursorFor(Cursor c);
    void ApplyStyle(::Window id, Win& w, const NativeWindowStyle* old);
    void SetWmState(::Window id, Atom state, bool on);
    void UpdateMapping(::Window id, Win& w);
    void SetTitleLocked(::Window id, const std::string& title);
    void SetSizeHints(::Window id, const Rect& r);
    void FreeImage(Win& w);
    bool EnsureShmImage(Win& w, int width, int height);
    void CopyPixels(XImage* image, const raster::Surface& src, const Rect& area, int dx, int dy);
    void PresentLocked(::Window id, Win& w, const raster::Surface& pixels, const Rect& area);
    ::Window WindowUnderPointer();
    std::vector<KeyCode> KeycodesOf(uint32_t vk);
    Time ServerTime();

    void Translate(XEvent& xe, std::unique_lock<std::recursive_mutex>& held);
    void OnButton(XButtonEvent& e);
    void OnMotion(XEvent& xe);
    void OnKey(XKeyEvent& e);
    void OnCrossing(XCrossingEvent& e);
    void OnConfigure(XConfigureEvent& e);
    void OnClientMessage(XClientMessageEvent& e);
    void OnSelectionRequest(XSelectionRequestEvent& r, std::unique_lock<std::recursive_mutex>& held);
    void OnSelectionNotify(XSelectionEvent& e);
    void OnPropertyNotify(XPropertyEvent& e);
    void SendClientMessage(::Window to, Atom type, long l0, long l1, long l2, long l3, long l4);
    void DndFinish(bool accepted);

    bool ReadProperty(::Window w, Atom property, bool remove, std::string& data, Atom& type, int& format);
    bool WaitForEvent(XEvent& out, Bool (*match)(::Display*, XEvent*, XPointer), XPointer arg, int timeoutMs);
    bool Convert(Atom selection, Atom target, std::string& data, Atom& type, int& format);
};

// ---- set-up ----

bool X11::Impl::Init()
{
    screen = DefaultScreen(dpy);
    root = RootWindow(dpy, screen);
    visual = DefaultVisual(dpy, screen);
    depth = DefaultDepth(dpy, screen);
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
    nativeFormat = HostIsLittleEndian() && ImageByteOrder(dpy) == LSBFirst && bitsPerPixel == 32 &&
                   visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;

    XGCValues values{};
    values.graphics_exposures = False;
    gc = XCreateGC(dpy, root, GCGraphicsExposures, &values);

    int major = 0, minor = 0;
    Bool pixmaps = False;
    shm = !std::getenv("BROVISTA_NO_SHM") && XShmQueryVersion(dpy, &major, &minor, &pixmaps);
    int shapeEvent = 0, shapeError = 0;
    shape = XShapeQueryExtension(dpy, &shapeEvent, &shapeError);

    Bool detectable = False;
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
    attrs.override_redirect = True;
    utility = XCreateWindow(dpy, root, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                            CWEventMask | CWOverrideRedirect, &attrs);

    // Whether a window manager activates windows for us (else we set the focus ourselves).
    std::string supported;
    Atom type = 0;
    int format = 0;
    if (ReadProperty(root, A(A_NET_SUPPORTED), false, supported, type, format) && format == 32)
    {
        const long* list = reinterpret_cast<const long*>(supported.data());
        for (size_t i = 0; i < supported.size() / sizeof(long); ++i)
            if (static_cast<Atom>(list[i]) == A(A_NET_ACTIVE_WINDOW))
                wmActivates = true;
    }

    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        hostName = host;
    long maxRequest = XExtendedMaxRequestSize(dpy);
    if (maxRequest <= 0)
        maxRequest = XMaxRequestSize(dpy);
    maxChunk = static_cast<size_t>(std::min<long>(maxRequest * 4 - 1024, 256 * 1024));
    return true;
}

X11::Impl::~Impl()
{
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
        XCloseDisplay(dpy);
        ForgetErrors(dpy);
    }
    for (int fd : wakePipe)
        if (fd >= 0)
            close(fd);
}

std::unique_ptr<X11> X11::Open(const char* displayName)
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       XInitThreads();
                       XSetErrorHandler(CountError);
                   });
    ::Display* dpy = XOpenDisplay(displayName);
    if (!dpy)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->dpy = dpy;
    if (!impl->Init())
        return nullptr;
    return std::unique_ptr<X11>(new X11(std::move(impl)));
}

X11::X11(std::unique_ptr<Impl> impl) : m(std::move(impl)) {}

X11::~X11() = default;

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
    XSync(m->dpy, False);
}

// ---- properties and selections ----

bool X11::Impl::ReadProperty(::Window w, Atom property, bool remove, std::string& data, Atom& type,
                             int& format)
{
    data.clear();
    type = 0;
    format = 0;
    long offset = 0;
    for (;;)
    {
        Atom actualType = 0;
        int actualFormat = 0;
        unsigned long items = 0, after = 0;
        unsigned char* bytes = nullptr;
        if (XGetWindowProperty(dpy, w, property, offset, 1 << 20, False, AnyPropertyType, &actualType,
                               &actualFormat, &items, &after, &bytes) != Success)
            return false;
        if (actualType == XNone)
        {
            if (bytes)
                XFree(bytes);
            return false;
        }
        type = actualType;
        format = actualFormat;
        // Xlib hands 32-bit items as longs.
        size_t unit = actualFormat == 32 ? sizeof(long) : static_cast<size_t>(actualFormat / 8);
        size_t size = items * unit;
        if (bytes)
        {
            data.append(reinterpret_cast<const char*>(bytes), size);
            XFree(bytes);
        }
        offset += static_cast<long>(items * static_cast<unsigned long>(actualFormat) / 32);
        if (after == 0 || items == 0)
            break;
    }
    if (remove)
        XDeleteProperty(dpy, w, property);
    return true;
}

bool X11::Impl::WaitForEvent(XEvent& out, Bool (*match)(::Display*, XEvent*, XPointer), XPointer arg,
                             int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    XFlush(dpy);
    for (;;)
    {
        if (XCheckIfEvent(dpy, &out, match, arg))
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()) + 1);
        XEventsQueued(dpy, QueuedAfterReading);
    }
}

namespace
{

struct SelectionMatch
{
    ::Window requestor;
    Atom selection;
};

Bool MatchSelectionNotify(::Display*, XEvent* e, XPointer arg)
{
    auto* m = reinterpret_cast<SelectionMatch*>(arg);
    return e->type == SelectionNotify && e->xselection.requestor == m->requestor &&
           e->xselection.selection == m->selection;
}

struct PropertyMatch
{
    ::Window window;
    Atom property;
    int state;
};

Bool MatchPropertyNotify(::Display*, XEvent* e, XPointer arg)
{
    auto* m = reinterpret_cast<PropertyMatch*>(arg);
    return e->type == PropertyNotify && e->xproperty.window == m->window &&
           e->xproperty.atom == m->property && e->xproperty.state == m->state;
}

} // namespace

Time X11::Impl::ServerTime()
{
    if (serverTime != CurrentTime)
        return serverTime;
    // A zero-length append to our own window costs nothing and comes back with the server's time.
    XChangeProperty(dpy, utility, A(A_BROVISTA_TIME), XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    PropertyMatch match{utility, A(A_BROVISTA_TIME), PropertyNewValue};
    XEvent e;
    if (WaitForEvent(e, MatchPropertyNotify, reinterpret_cast<XPointer>(&match), kSelectionTimeoutMs))
        serverTime = e.xproperty.time;
    return serverTime;
}

bool X11::Impl::Convert(Atom selection, Atom target, std::string& data, Atom& type, int& format)
{
    Atom property = A(A_BROVISTA_SELECTION);
    XDeleteProperty(dpy, utility, property);
    XConvertSelection(dpy, selection, target, property, utility, ServerTime());
    SelectionMatch match{utility, selection};
    XEvent e;
    if (!WaitForEvent(e, MatchSelectionNotify, reinterpret_cast<XPointer>(&match), kSelectionTimeoutMs))
        return false;
    if (e.xselection.property == XNone)
        return false;
    if (!ReadProperty(utility, property, true, data, type, format))
        return false;
    if (type != A(A_INCR))
        return true;
    // Large data comes in pieces: each deletion of the property asks the owner for the next one.
    // A notice may still be queued from the INCR header itself, whose property is gone by now:
    // such a stale notice finds nothing and is passed over.
    data.clear();
    PropertyMatch next{utility, property, PropertyNewValue};
    for (;;)
    {
        if (!WaitForEvent(e, MatchPropertyNotify, reinterpret_cast<XPointer>(&next), kSelectionTimeoutMs))
            return false;
        std::string piece;
        if (!ReadProperty(utility, property, true, piece, type, format))
            continue;
        if (piece.empty())
            return true;
        data += piece;
    }
}

// ---- screen ----

std::vector<Rect> X11::Impl::MonitorsLocked() const
{
    std::vector<Rect> monitors;
#ifdef BROVISTA_HAVE_XINERAMA
    int count = 0;
    if (XineramaIsActive(dpy))
        if (XineramaScreenInfo* info = XineramaQueryScreens(dpy, &count))
        {
            for (int i = 0; i < count; ++i)
                monitors.push_back({info[i].x_org, info[i].y_org, info[i].x_org + info[i].width,
                                    info[i].y_org + info[i].height});
            XFree(info);
        }
#endif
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
    work = Intersect(work, primary);
    return RectEmpty(work) ? primary : work;
}

// ---- windows ----

NativeId X11::Create(const Rect& rect, const NativeWindowStyle& style, const std::string& title)
{
    Impl::Hold hold(*m);
    XSetWindowAttributes attrs{};
    attrs.background_pixmap = XNone; // no clearing by the server: we present every pixel ourselves
    attrs.border_pixel = 0;
    attrs.bit_gravity = NorthWestGravity;
    attrs.override_redirect = style.popup ? True : False;
    attrs.event_mask = kWindowEvents;
    attrs.colormap = DefaultColormap(m->dpy, m->screen);
    ::Window id = XCreateWindow(
        m->dpy, m->root, rect.left, rect.top, std::max(1, rect.Width()), std::max(1, rect.Height()), 0,
        m->depth, InputOutput, m->visual,
        CWBackPixmap | CWBorderPixel | CWBitGravity | CWOverrideRedirect | CWEventMask | CWColormap, &attrs);
    if (!id)
        return 0;
    Impl::Win& w = m->windows[id];
    w.rect = rect;
    w.style = style;
    w.parent = m->root;

    Atom protocols[] = {m->A(A_WM_DELETE_WINDOW)};
    XSetWMProtocols(m->dpy, id, protocols, 1);
    XClassHint cls{const_cast<char*>("brovista"), const_cast<char*>("Brovista")};
    XSetClassHint(m->dpy, id, &cls);
    long pid = getpid();
    XChangeProperty(m->dpy, id, m->A(A_NET_WM_PID), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    long dndVersion = 5;
    XChangeProperty(m->dpy, id, m->A(A_XdndAware), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dndVersion), 1);
    m->SetSizeHints(id, rect);
    m->SetTitleLocked(id, title);
    m->ApplyStyle(id, w, nullptr);
    XDefineCursor(m->dpy, id, m->XCursorFor(Cursor::Arrow));

    if (m->im)
    {
        w.ic = XCreateIC(m->im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, id,
                         XNFocusWindow, id, nullptr);
        long filter = 0;
        if (w.ic && !XGetICValues(w.ic, XNFilterEvents, &filter, nullptr))
            XSelectInput(m->dpy, id, kWindowEvents | filter);
    }
    XFlush(m->dpy);
    return static_cast<NativeId>(id);
}

void X11::Destroy(NativeId id)
{
    Impl::Hold hold(*m);
    Impl::Win* w = m->Find(id);
    if (!w)
        return;
    m->FreeImage(*w);
    if (w->ic)
        XDestroyIC(w->ic);
    if (m->grab == id)
        m->grab = 0;
    if (m->pointerWindow == id)
        m->leaveCheck = m->pointerInside;
    XDestroyWindow(m->dpy, id);
    m->windows.erase(id);
    XFlush(m->dpy);
}

void X11::Impl::UpdateMapping(::Window id, Win& w)
{
    bool want = w.visible && !RectEmpty(w.rect);
    if (want == w.mapped)
        return;
    w.mapped = want;
    if (want)
    {
        if (w.style.popup)
            XMapRaised(dpy, id);
        else
            XMapWindow(dpy, id);
        return;
    }
    if (w.style.popup)
        XUnmapWindow(dpy, id);
    else
        XWithdrawWindow(dpy, id, screen); // tells the window manager it is gone, not iconified
    if (grab == id)
        grab = 0; // the server ends a grab whose window cannot be seen
}

void X11::SetVisible(NativeId id, bool visible)
{
    Impl::Hold hold(*m);
    if (Impl::Win* w = m->Find(id))
    {
        w->visible = visible;
        m->UpdateMapping(id, *w);
        XFlush(m->dpy);
    }
}

void X11::Impl::SetSizeHints(::Window id, const Rect& r)
{
    XSizeHints* hints = XAllocSizeHints();
    if (!hints)
        return;
    // Our own position and size, so the window manager keeps them.
    hints->flags = USPosition | USSize | PPosition | PSize;
    hints->x = r.left;
    hints->y = r.top;
    hints->width = std::max(1, r.Width());
    hints->height = std::max(1, r.Height());
    XSetWMNormalHints(dpy, id, hints);
    XFree(hints);
}

void X11::SetRect(NativeId id, const Rect& rect)
{
    Impl::Hold hold(*m);
    Impl::Win* w = m->Find(id);
    if (!w)
        return;
    w->rect = rect;
    if (!RectEmpty(rect))
    {
        XMoveResizeWindow(m->dpy, id, rect.left, rect.top, rect.Width(), rect.Height());
        m->SetSizeHints(id, rect);
        w->configures.push_back(rect);
        if (w->configures.size() > 32)
            w->configures.pop_front();
    }
    m->UpdateMapping(id, *w);
    XFlush(m->dpy);
}

void X11::Impl::SetTitleLocked(::Window id, const std::string& title)
{
    XChangeProperty(dpy, id, A(A_NET_WM_NAME), A(A_UTF8_STRING), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    char* list[] = {const_cast<char*>(title.c_str())};
    XTextProperty text{};
    if (Xutf8TextListToTextProperty(dpy, list, 1, XStdICCTextStyle, &text) >= Success)
    {
        XSetWMName(dpy, id, &text);
        XFree(text.value);
    }
}

void X11::SetTitle(NativeId id, const std::string& title)
{
    Impl::Hold hold(*m);
    if (m->Find(id))
    {
        m->SetTitleLocked(id, title);
        XFlush(m->dpy);
    }
}

void X11::Impl::SetWmState(::Window id, Atom state, bool on)
{
    // _NET_WM_STATE of a mapped window is changed by asking the window manager.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = id;
    e.xclient.message_type = A(A_NET_WM_STATE);
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;
    e.xclient.data.l[1] = static_cast<long>(state);
    e.xclient.data.l[3] = 1;
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

void X11::Impl::ApplyStyle(::Window id, Win& w, const NativeWindowStyle* old)
{
    const NativeWindowStyle& s = w.style;
    long motif[5] = {kMwmHintsDecorations, 0, s.decorated ? 1 : 0, 0, 0};
    XChangeProperty(dpy, id, A(A_MOTIF_WM_HINTS), A(A_MOTIF_WM_HINTS), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    long type = static_cast<long>(s.popup        ? A(A_NET_WM_WINDOW_TYPE_POPUP_MENU)
                                  : s.toolWindow ? A(A_NET_WM_WINDOW_TYPE_UTILITY)
                                                 : A(A_NET_WM_WINDOW_TYPE_NORMAL));
    XChangeProperty(dpy, id, A(A_NET_WM_WINDOW_TYPE), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    if (s.owner && windows.count(s.owner))
        XSetTransientForHint(dpy, id, s.owner);
    else
        XDeleteProperty(dpy, id, XA_WM_TRANSIENT_FOR);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = s.popup ? False : True; // menus and tooltips never take the focus
    hints.initial_state = NormalState;
    XSetWMHints(dpy, id, &hints);

    if (!old || old->popup != s.popup)
    {
        XSetWindowAttributes attrs{};
        attrs.override_redirect = s.popup ? True : False;
        XChangeWindowAttributes(dpy, id, CWOverrideRedirect, &attrs);
        if (old && w.mapped) // override-redirect counts from the next mapping on
        {
            XUnmapWindow(dpy, id);
            XMapWindow(dpy, id);
        }
    }
    if (!w.mapped)
    {
        std::vector<long> states;
        if (s.topmost)
            states.push_back(static_cast<long>(A(A_NET_WM_STATE_ABOVE)));
        if (s.toolWindow)
        {
            states.push_back(static_cast<long>(A(A_NET_WM_STATE_SKIP_TASKBAR)));
            states.push_back(static_cast<long>(A(A_NET_WM_STATE_SKIP_PAGER)));
        }
        XChangeProperty(dpy, id, A(A_NET_WM_STATE), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
        return;
    }
    if (!old || old->topmost != s.topmost)
        SetWmState(id, A(A_NET_WM_STATE_ABOVE), s.topmost);
    if (!old || old->toolWindow != s.toolWindow)
    {
        SetWmState(id, A(A_NET_WM_STATE_SKIP_TASKBAR), s.toolWindow);
        SetWmState(id, A(A_NET_WM_STATE_SKIP_PAGER), s.toolWindow);
    }
}

void X11::SetStyle(NativeId id, const NativeWindowStyle& style)
{
    Impl::Hold hold(*m);
    if (Impl::Win* w = m->Find(id))
    {
        NativeWindowStyle old = w->style;
        w->style = style;
        m->ApplyStyle(id, *w, &old);
        XFlush(m->dpy);
    }
}

void X11::Raise(NativeId id)
{
    Impl::Hold hold(*m);
    Impl::Win* w = m->Find(id);
    if (!w)
        return;
    XRaiseWindow(m->dpy, id);
    if (w->mapped && !w->style.popup)
    {
        if (m->wmActivates)
            m->SendClientMessage(m->root, m->A(A_NET_ACTIVE_WINDOW), 1, static_cast<long>(m->serverTime), 0,
                                 0, 0);
        else
            XSetInputFocus(m->dpy, id, RevertToParent, CurrentTime);
    }
    XFlush(m->dpy);
}

void X11::SetZOrder(const std::vector<NativeId>& topToBottom)
{
    Impl::Hold hold(*m);
    std::vector<::Window> order;
    for (NativeId id : topToBottom)
        if (Impl::Win* w = m->Find(id); w && w->mapped)
            order.push_back(id);
    if (order.size() > 1)
        XRestackWindows(m->dpy, order.data(), static_cast<int>(order.size()));
    XFlush(m->dpy);
}

void X11::SetShape(NativeId id, const std::vector<Rect>& rects)
{
    Impl::Hold hold(*m);
    if (!m->shape || !m->Find(id))
        return;
    if (rects.empty())
        XShapeCombineMask(m->dpy, id, ShapeBounding, 0, 0, XNone, ShapeSet);
    else
    {
        std::vector<XRectangle> xr;
        for (const Rect& r : rects)
            if (!RectEmpty(r))
                xr.push_back(
                    {ClampShort(r.left), ClampShort(r.top), ClampUShort(r.Width()), ClampUShort(r.Height())});
        XShapeCombineRectangles(m->dpy, id, ShapeBounding, 0, 0, xr.data(), static_cast<int>(xr.size()),
                                ShapeSet, Unsorted);
    }
    XFlush(m->dpy);
}

// ---- presenting ----

void X11::Impl::FreeImage(Win& w)
{
    if (!w.image)
        return;
    XShmDetach(dpy, &w.shm);
    XSync(dpy, False);
    shmdt(w.shm.shmaddr);
    w.image->data = nullptr;
    XDestroyImage(w.image);
    w.image = nullptr;
    w.shm = {};
}

bool X11::Impl::EnsureShmImage(Win& w, int width, int height)
{
    if (w.image && w.image->width == width && w.image->height == height)
        return true;
    FreeImage(w);
    XImage* image = XShmCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &w.shm,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image)
        return false;
    size_t size = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height);
    w.shm.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (w.shm.shmid < 0)
    {
        XDestroyImage(image);
        w.shm = {};
        return false;
    }
    w.shm.shmaddr = static_cast<char*>(shmat(w.shm.shmid, nullptr, 0));
    if (w.shm.shmaddr == reinterpret_cast<char*>(-1))
    {
        shmctl(w.shm.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        w.shm = {};
        return false;
    }
    image->data = w.shm.shmaddr;
    w.shm.readOnly = False;
    unsigned long serial = NextRequest(dpy);
    Status attached = XShmAttach(dpy, &w.shm);
    XSync(dpy, False);
    // Marked for removal now, so the segment goes away with us even if we die.
    shmctl(w.shm.shmid, IPC_RMID, nullptr);
    if (!attached || FailedSince(dpy, serial))
    {
        // A server that cannot reach our memory (another machine): XPutImage from now on.
        shmdt(w.shm.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        w.shm = {};
        shm = false;
        return false;
    }
    w.image = image;
    return true;
}

void X11::Impl::CopyPixels(XImage* image, const raster::Surface& src, const Rect& area, int dx, int dy)
{
    if (nativeFormat && image->bits_per_pixel == 32)
    {
        for (int y = area.top; y < area.bottom; ++y)
            std::memcpy(image->data + static_cast<ptrdiff_t>(y - area.top + dy) * image->bytes_per_line +
                            static_cast<ptrdiff_t>(dx) * 4,
                        src.Row(y) + area.left, static_cast<size_t>(area.Width()) * 4);
        return;
    }
    // Any other visual: scale each channel into the visual's masks.
    unsigned long masks[3] = {visual->red_mask, visual->green_mask, visual->blue_mask};
    int shifts[3], bits[3];
    for (int c = 0; c < 3; ++c)
    {
        shifts[c] = ShiftOf(masks[c]);
        bits[c] = BitsOf(masks[c]);
    }
    for (int y = area.top; y < area.bottom; ++y)
    {
        const uint32_t* row = src.Row(y);
        for (int x = area.left; x < area.right; ++x)
        {
            uint32_t p = row[x];
            unsigned channel[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
            unsigned long value = 0;
            for (int c = 0; c < 3; ++c)
            {
                unsigned long v = bits[c] >= 8 ? channel[c] << (bits[c] - 8) : channel[c] >> (8 - bits[c]);
                value |= (v << shifts[c]) & masks[c];
            }
            XPutPixel(image, x - area.left + dx, y - area.top + dy, value);
        }
    }
}

void X11::Impl::PresentLocked(::Window id, Win& w, const raster::Surface& pixels, const Rect& area)
{
    // Small parts (a caret, a hovered button) go faster through the request stream: shared
    // memory costs a round trip per present.
    bool large = static_cast<long>(area.Width()) * area.Height() >= kShmMinPixels;
    if (shm && large && EnsureShmImage(w, pixels.width, pixels.height))
    {
        CopyPixels(w.image, pixels, area, area.left, area.top);
        XShmPutImage(dpy, id, gc, w.image, area.left, area.top, area.left, area.top,
                     static_cast<unsigned>(area.Width()), static_cast<unsigned>(area.Height()), False);
        // The server reads our memory while it handles the request: wait, so the next present
        // cannot overwrite pixels still being read.
        XSync(dpy, False);
        return;
    }
    if (nativeFormat)
    {
        // Our words are the server's pixels: hand Xlib the caller's memory as it stands.
        XImage image{};
        image.width = pixels.width;
        image.height = pixels.height;
        image.format = ZPixmap;
        image.data = reinterpret_cast<char*>(pixels.pixels);
        image.byte_order = LSBFirst;
        image.bitmap_unit = 32;
        image.bitmap_bit_order = LSBFirst;
        image.bitmap_pad = 32;
        image.depth = depth;
        image.bytes_per_line = pixels.stride * 4;
        image.bits_per_pixel = 32;
        image.red_mask = visual->red_mask;
        image.green_mask = visual->green_mask;
        image.blue_mask = visual->blue_mask;
        if (XInitImage(&image))
            XPutImage(dpy, id, gc, &image, area.left, area.top, area.left, area.top,
                      static_cast<unsigned>(area.Width()), static_cast<unsigned>(area.Height()));
        XFlush(dpy);
        return;
    }
    XImage* image =
        XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                     static_cast<unsigned>(area.Width()), static_cast<unsigned>(area.Height()), 32, 0);
    if (!image)
        return;
    image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * image->height));
    if (image->data)
    {
        CopyPixels(image, pixels, area, 0, 0);
        XPutImage(dpy, id, gc, image, 0, 0, area.left, area.top, static_cast<unsigned>(area.Width()),
                  static_cast<unsigned>(area.Height()));
    }
    XDestroyImage(image); // frees the data too
    XFlush(dpy);
}

void X11::Present(NativeId id, const raster::Surface& pixels, const Rect& dirty)
{
    if (pixels.IsEmpty() || pixels.stride < pixels.width)
        return;
    Impl::Hold hold(*m);
    Impl::Win* w = m->Find(id);
    // An unmapped window shows nothing; it is exposed (and presented again) when it is mapped.
    if (!w || !w->mapped)
        return;
    Rect area = Intersect(dirty, {0, 0, pixels.width, pixels.height});
    area = Intersect(area, {0, 0, w->rect.Width(), w->rect.Height()});
    if (RectEmpty(area))
        return;
    m->PresentLocked(id, *w, pixels, area);
}

// ---- pointer ----

::Cursor X11::Impl::XCursorFor(Cursor c)
{
    auto it = cursors.find(c);
    if (it != cursors.end())
        return it->second;
    ::Cursor made = 0;
    if (c == Cursor::Hidden)
    {
        static const char empty[8] = {};
        Pixmap blank = XCreateBitmapFromData(dpy, root, empty, 8, 8);
        XColor black{};
        made = XCreatePixmapCursor(dpy, blank, blank, &black, &black, 0, 0);
        XFreePixmap(dpy, blank);
    }
    else
    {
        unsigned shape = XC_left_ptr;
        switch (c)
        {
        case Cursor::Arrow:
            shape = XC_left_ptr;
            break;
        case Cursor::IBeam:
            shape = XC_xterm;
            break;
        case Cursor::Wait:
            shape = XC_watch;
            break;
        case Cursor::Cross:
            shape = XC_crosshair;
            break;
        case Cursor::UpArrow:
            shape = XC_sb_up_arrow;
            break;
        case Cursor::SizeNWSE:
            shape = XC_bottom_right_corner;
            break;
        case Cursor::SizeNESW:
            shape = XC_bottom_left_corner;
            break;
        case Cursor::SizeWE:
            shape = XC_sb_h_double_arrow;
            break;
        case Cursor::SizeNS:
            shape = XC_sb_v_double_arrow;
            break;
        case Cursor::SizeAll:
            shape = XC_fleur;
            break;
        case Cursor::No:
            shape = XC_X_cursor;
            break;
        case Cursor::Hand:
            shape = XC_hand2;
            break;
        case Cursor::AppStarting:
            shape = XC_watch;
            break;
        case Cursor::Help:
            shape = XC_question_arrow;
            break;
        case Cursor::Hidden:
            break;
        }
        made = XCreateFontCursor(dpy, shape);
    }
    cursors[c] = made;
    return made;
}

void X11::SetCursor(NativeId id, Cursor cursor)
{
    Impl::Hold hold(*m);
    Impl::Win* w = m->Find(id);
    if (!w)
        return;
    w->cursor = cursor;
    ::Cursor xc = m->XCursorFor(cursor);
    XDefineCursor(m->dpy, id, xc);
    // While grabbed, the grabbing window's cursor shows wherever the pointer is.
    if (m->grab == id)
        XChangeActivePointerGrab(m->dpy, kGrabEvents, xc, CurrentTime);
    XFlush(m->dpy);
}

void X11::GetPointer(int& x, int& y) const
{
    Impl::Hold hold(*m);
    ::Window rootOut = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned mask = 0;
    x = y = 0;
    XQueryPointer(m->dpy, m->root, &rootOut, &child, &x, &y, &wx, &wy, &mask);
}

void X11::WarpPointer(int x, int y)
{
    Impl::Hold hold(*m);
    XWarpPointer(m->dpy, XNone, m->root, 0, 0, 0, 0, x, y);
    XFlush(m->dpy);
}

void X11::GrabPointer(NativeId id, bool grab)
{
    Impl::Hold hold(*m);
    if (grab)
    {
        Impl::Win* w = m->Find(id);
        if (!w || !w->mapped)
            return;
        // Not owner_events: every pointer event is reported to the grabbing window.
        if (XGrabPointer(m->dpy, id, False, kGrabEvents, GrabModeAsync, GrabModeAsync, XNone,
                         m->XCursorFor(w->cursor), CurrentTime) == GrabSuccess)
            m->grab = id;
        return;
    }
    if (!m->grab)
        return;
    XUngrabPointer(m->dpy, CurrentTime);
    XFlush(m->dpy);
    m->grab = 0;
    // The leave held back during the grab is due now if the pointer is outside our windows.
    if (m->pointerInside)
    {
        m->leaveCheck = true;
        m->WakeWaiter();
    }
}

::Window X11::Impl::WindowUnderPointer()
{
    // Down from the root through window-manager frames to one of ours.
    ::Window at = root;
    for (int level = 0; level < 8; ++level)
    {
        ::Window rootOut = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        if (!XQueryPointer(dpy, at, &rootOut, &child, &rx, &ry, &wx, &wy, &mask) || !child)
            return 0;
        if (windows.count(child))
            return child;
        at = child;
    }
    return 0;
}

// ---- events ----

bool X11::Poll(Event& event)
{
    Impl::Hold hold(*m);
    for (;;)
    {
        if (!m->pending.empty())
        {
            event = std::move(m->pending.front());
            m->pending.pop_front();
            if (event.window && !m->windows.count(event.window)) // destroyed since
                continue;
            return true;
        }
        if (XPending(m->dpy) > 0)
        {
            XEvent xe;
            XNextEvent(m->dpy, &xe);
            if (XFilterEvent(&xe, XNone)) // the input method's (dead keys, compose)
                continue;
            m->Translate(xe, hold.Lock());
            continue;
        }
        if (!m->leaveCheck)
            return false;
        // Nothing more queued: if no Enter into another of our windows came, the pointer left us.
        m->leaveCheck = false;
        if (m->pointerInside && !m->grab && !m->WindowUnderPointer())
        {
            Event leave;
            leave.kind = Event::Kind::PointerLeave;
            leave.window = m->windows.count(m->pointerWindow) ? m->pointerWindow : 0;
            m->pointerInside = false;
            m->pointerWindow = 0;
            m->Push(std::move(leave));
        }
    }
}

void X11::Wait(int timeoutMs)
{
    {
        Impl::Hold hold(*m);
        ++m->waiting;
        if (!m->pending.empty() || m->leaveCheck || XPending(m->dpy) > 0)
        {
            --m->waiting;
            return;
        }
    }
    pollfd fds[2] = {{ConnectionNumber(m->dpy), POLLIN, 0}, {m->wakePipe[0], POLLIN, 0}};
    int rc;
    do
        rc = poll(fds, 2, timeoutMs < 0 ? -1 : timeoutMs);
    while (rc < 0 && errno == EINTR);
    char buf[64];
    while (read(m->wakePipe[0], buf, sizeof buf) > 0)
    {
    }
    --m->waiting;
}

void X11::Wake()
{
    m->WakeWaiter();
}

void X11::Impl::Translate(XEvent& xe, std::unique_lock<std::recursive_mutex>& held)
{
    switch (xe.type)
    {
    case ButtonPress:
    case ButtonRelease:
        OnButton(xe.xbutton);
        break;
    case MotionNotify:
        OnMotion(xe);
        break;
    case KeyPress:
    case KeyRelease:
        OnKey(xe.xkey);
        break;
    case EnterNotify:
    case LeaveNotify:
        OnCrossing(xe.xcrossing);
        break;
    case XFocusIn:
    case XFocusOut:
    {
        Win* w = Find(xe.xfocus.window);
        if (!w || xe.xfocus.mode == NotifyGrab || xe.xfocus.mode == NotifyUngrab ||
            xe.xfocus.detail == NotifyInferior || xe.xfocus.detail == NotifyPointer)
            break;
        if (w->ic)
            (xe.type == XFocusIn ? XSetICFocus : XUnsetICFocus)(w->ic);
        Event e;
        e.kind = xe.type == XFocusIn ? Event::Kind::FocusIn : Event::Kind::FocusOut;
        e.window = static_cast<NativeId>(xe.xfocus.window);
        Push(std::move(e));
        break;
    }
    case XExpose:
    {
        Win* w = Find(xe.xexpose.window);
        if (!w)
            break;
        w->expose = Union(w->expose, {xe.xexpose.x, xe.xexpose.y, xe.xexpose.x + xe.xexpose.width,
                                      xe.xexpose.y + xe.xexpose.height});
        if (xe.xexpose.count > 0) // more of the same exposure follows
            break;
        Event e;
        e.kind = Event::Kind::Expose;
        e.window = static_cast<NativeId>(xe.xexpose.window);
        e.rect = {w->rect.left + w->expose.left, w->rect.top + w->expose.top, w->rect.left + w->expose.right,
                  w->rect.top + w->expose.bottom};
        w->expose = {};
        Push(std::move(e));
        break;
    }
    case ConfigureNotify:
        OnConfigure(xe.xconfigure);
        break;
    case ReparentNotify:
        if (Win* w = Find(xe.xreparent.window))
            w->parent = xe.xreparent.parent;
        break;
    case ClientMessage:
        OnClientMessage(xe.xclient);
        break;
    case SelectionClear:
        if (xe.xselectionclear.window == utility && xe.xselectionclear.selection == A(A_CLIPBOARD))
        {
            ownedSince = CurrentTime;
            Event e;
            e.kind = Event::Kind::ClipboardChanged;
            Push(std::move(e));
        }
        break;
    case SelectionRequest:
        OnSelectionRequest(xe.xselectionrequest, held);
        break;
    case SelectionNotify:
        OnSelectionNotify(xe.xselection);
        break;
    case PropertyNotify:
        OnPropertyNotify(xe.xproperty);
        break;
    case MappingNotify:
        if (xe.xmapping.request == MappingKeyboard || xe.xmapping.request == MappingModifier)
            XRefreshKeyboardMapping(&xe.xmapping);
        break;
    default:
        break;
    }
}

void X11::Impl::OnButton(XButtonEvent& b)
{
    if (!Find(b.window))
        return;
    serverTime = b.time;
    bool press = b.type == ButtonPress;
    Event e;
    e.window = static_cast<NativeId>(b.window);
    e.x = b.x_root;
    e.y = b.y_root;
    if (b.button >= 4 && b.button <= 7)
    {
        if (!press) // a wheel step is a press and a release: one step
            return;
        e.kind = Event::Kind::Wheel;
        e.wheelDelta = b.button == 4 || b.button == 7 ? 120 : -120;
        e.horizontal = b.button >= 6;
        e.state = StateFromX(b.state, extraButtons);
        Push(std::move(e));
        return;
    }
    static const int kButtons[] = {0, 1, 3, 2, 0, 0, 0, 0, 4, 5};
    static const uint32_t kMasks[] = {0, kLeftButton, kRightButton, kMiddleButton, kX1Button, kX2Button};
    if (b.button >= sizeof kButtons / sizeof kButtons[0] || !kButtons[b.button])
        return;
    e.button = kButtons[b.button];
    e.kind = press ? Event::Kind::ButtonDown : Event::Kind::ButtonUp;
    uint32_t mask = kMasks[e.button];
    if (e.button >= 4)
        extraButtons = press ? extraButtons | mask : extraButtons & ~mask;
    e.state = StateFromX(b.state, extraButtons);
    e.state = press ? e.state | mask : e.state & ~mask; // X reports the state before the event
    Push(std::move(e));
}

void X11::Impl::OnMotion(XEvent& xe)
{
    // Only the latest of a run of queued moves matters.
    while (XEventsQueued(dpy, QueuedAlready) > 0)
    {
        XEvent next;
        XPeekEvent(dpy, &next);
        if (next.type != MotionNotify || next.xmotion.window != xe.xmotion.window)
            break;
        XNextEvent(dpy, &xe);
    }
    XMotionEvent& mv = xe.xmotion;
    if (!Find(mv.window))
        return;
    serverTime = mv.time;
    Event e;
    e.kind = Event::Kind::MouseMove;
    e.window = static_cast<NativeId>(mv.window);
    e.x = mv.x_root;
    e.y = mv.y_root;
    e.state = StateFromX(mv.state, extraButtons);
    Push(std::move(e));
}

void X11::Impl::OnKey(XKeyEvent& k)
{
    Win* w = Find(k.window);
    // A hot key pressed while another program has the focus comes to the root, where we grab it.
    constexpr unsigned kModifiers = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
    bool hotKey = !w && k.window == root && hotKeys.count({k.keycode, k.state & kModifiers});
    if (!w && !hotKey)
        return;
    XIC ic = w ? w->ic : nullptr;
    serverTime = k.time;
    bool press = k.type == KeyPress;
    if (!press && XEventsQueued(dpy, QueuedAlready) > 0)
    {
        // Without detectable auto-repeat, a held key sends release/press pairs with one time.
        XEvent next;
        XPeekEvent(dpy, &next);
        if (next.type == KeyPress && next.xkey.keycode == k.keycode && next.xkey.time == k.time)
        {
            repeatKey = k.keycode;
            return;
        }
    }
    KeySym base = XLookupKeysym(&k, 0);
    KeySym effective = NoSymbol;
    std::string text;
    if (press && ic)
    {
        char buf[64];
        Status status = 0;
        int n = Xutf8LookupString(ic, &k, buf, sizeof buf, &effective, &status);
        if (status == XBufferOverflow && n > 0)
        {
            std::string big(static_cast<size_t>(n), '\0');
            n = Xutf8LookupString(ic, &k, big.data(), n, &effective, &status);
            if (status == XLookupChars || status == XLookupBoth)
                text.assign(big.data(), static_cast<size_t>(std::max(n, 0)));
        }
        else if (status == XLookupChars || status == XLookupBoth)
            text.assign(buf, static_cast<size_t>(std::max(n, 0)));
        if (status != XLookupKeySym && status != XLookupBoth)
            effective = NoSymbol;
    }
    if (effective == NoSymbol)
    {
        char buf[32];
        int n = XLookupString(&k, buf, sizeof buf, &effective, nullptr);
        if (press && !ic)
            text = n == 1 && static_cast<unsigned char>(buf[0]) < 0x80 ? std::string(buf, 1)
                                                                       : KeysymText(effective);
    }
    // Shift+Tab (ISO_Left_Tab) types a tab on the Windows side, though X gives no text for it.
    if (press && text.empty() && !(k.state & (ControlMask | Mod1Mask)))
        text = KeysymText(effective);
    Event e;
    e.window = hotKey ? 0 : static_cast<NativeId>(k.window);
    e.x = k.x_root;
    e.y = k.y_root;
    if (k.keycode == 0) // text committed by an input method, no key behind it
    {
        if (press && !text.empty())
        {
            e.kind = Event::Kind::Char;
            e.text = std::move(text);
            e.state = StateFromX(k.state, extraButtons);
            Push(std::move(e));
        }
        return;
    }
    e.kind = press ? Event::Kind::KeyDown : Event::Kind::KeyUp;
    e.vk = VkFromKeysym(base, effective, k.keycode, e.extended);
    e.scan = k.keycode >= 8 ? k.keycode - 8 : 0;
    if (press)
    {
        e.repeat = keysDown.count(k.keycode) > 0 || repeatKey == k.keycode;
        keysDown.insert(k.keycode);
    }
    else
        keysDown.erase(k.keycode);
    repeatKey = 0;
    e.state = StateFromX(k.state, extraButtons);
    // X reports the modifiers before the event; we report them after it.
    uint32_t modifier = 0;
    if (e.vk == kVkLShift || e.vk == kVkRShift)
        modifier = kShift;
    else if (e.vk == kVkLControl || e.vk == kVkRControl)
        modifier = kControl;
    else if (e.vk == kVkLMenu || e.vk == kVkRMenu)
        modifier = kAlt;
    e.state = press ? e.state | modifier : e.state & ~modifier;
    if (press && e.vk != kVkDelete) // Delete types nothing on the Windows side
        e.text = std::move(text);
    Push(std::move(e));
}

void X11::Impl::OnCrossing(XCrossingEvent& c)
{
    if (!Find(c.window))
        return;
    serverTime = c.time;
    // While we grab, crossings are relative to the grabbing window; the leave is settled on ungrab.
    if (grab || c.mode == NotifyGrab || c.detail == NotifyInferior)
        return;
    if (c.type == EnterNotify)
    {
        pointerInside = true;
        pointerWindow = c.window;
        leaveCheck = false;
    }
    else
        leaveCheck = pointerInside;
}

void X11::Impl::OnConfigure(XConfigureEvent& c)
{
    Win* w = Find(c.window);
    if (!w)
        return;
    int x = c.x, y = c.y;
    if (!c.send_event && w->parent != root)
    {
        // Inside a window manager's frame: the position is the frame's business; ask for ours.
        ::Window child = 0;
        XTranslateCoordinates(dpy, c.window, root, 0, 0, &x, &y, &child);
    }
    Rect r{x, y, x + c.width, y + c.height};
    auto asked = std::find_if(w->configures.begin(), w->configures.end(),
                              [&](const Rect& q) { return SameRect(q, r); });
    if (asked != w->configures.end())
    {
        // Our own request coming back (and the ones before it were overtaken).
        w->configures.erase(w->configures.begin(), asked + 1);
        return;
    }
    if (SameRect(r, w->rect))
        return;
    w->configures.clear();
    w->rect = r;
    Event e;
    e.kind = Event::Kind::Moved;
    e.window = static_cast<NativeId>(c.window);
    e.rect = r;
    Push(std::move(e));
}

void X11::Impl::SendClientMessage(::Window to, Atom type, long l0, long l1, long l2, long l3, long l4)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    long mask = to == root ? SubstructureRedirectMask | SubstructureNotifyMask : NoEventMask;
    XSendEvent(dpy, to, False, mask, &e);
}

void X11::Impl::DndFinish(bool accepted)
{
    if (dnd.source)
        SendClientMessage(dnd.source, A(A_XdndFinished), static_cast<long>(dnd.target), accepted ? 1 : 0,
                          accepted ? static_cast<long>(A(A_XdndActionCopy)) : 0, 0, 0);
    XFlush(dpy);
    dnd = {};
}

void X11::Impl::OnClientMessage(XClientMessageEvent& c)
{
    if (!Find(c.window) || c.format != 32)
        return;
    const long* l = c.data.l;
    if (c.message_type == A(A_WM_PROTOCOLS))
    {
        if (static_cast<Atom>(l[0]) == A(A_WM_DELETE_WINDOW))
        {
            Event e;
            e.kind = Event::Kind::CloseRequest;
            e.window = static_cast<NativeId>(c.window);
            Push(std::move(e));
        }
        return;
    }
    if (c.message_type == A(A_XdndEnter))
    {
        dnd = {};
        dnd.source = static_cast<::Window>(l[0]);
        dnd.target = c.window;
        dnd.version = static_cast<int>(static_cast<unsigned long>(l[1]) >> 24);
        std::vector<Atom> types;
        if (l[1] & 1) // more than three types: the list is on the source window
        {
            std::string list;
            Atom type = 0;
            int format = 0;
            if (ReadProperty(dnd.source, A(A_XdndTypeList), false, list, type, format) && format == 32)
                for (size_t i = 0; i + sizeof(long) <= list.size(); i += sizeof(long))
                    types.push_back(static_cast<Atom>(*reinterpret_cast<const long*>(list.data() + i)));
        }
        else
            for (int i = 2; i < 5; ++i)
                types.push_back(static_cast<Atom>(l[i]));
        dnd.uriList = std::find(types.begin(), types.end(), A(A_TEXT_URI_LIST)) != types.end();
        return;
    }
    if (static_cast<::Window>(l[0]) != dnd.source || !dnd.source)
        return;
    if (c.message_type == A(A_XdndPosition))
    {
        dnd.target = c.window;
        dnd.x = static_cast<int>((static_cast<unsigned long>(l[2]) >> 16) & 0xFFFF);
        dnd.y = static_cast<int>(static_cast<unsigned long>(l[2]) & 0xFFFF);
        // Accept files anywhere over our windows; an empty rectangle asks for every move.
        SendClientMessage(dnd.source, A(A_XdndStatus), static_cast<long>(c.window), dnd.uriList ? 1 : 0, 0, 0,
                          dnd.uriList ? static_cast<long>(A(A_XdndActionCopy)) : 0);
        XFlush(dpy);
    }
    else if (c.message_type == A(A_XdndLeave))
        dnd = {};
    else if (c.message_type == A(A_XdndDrop))
    {
        if (!dnd.uriList)
        {
            DndFinish(false);
            return;
        }
        dnd.awaitingData = true;
        XConvertSelection(dpy, A(A_XdndSelection), A(A_TEXT_URI_LIST), A(A_BROVISTA_DND), dnd.target,
                          static_cast<Time>(l[2]));
        XFlush(dpy);
    }
}

void X11::Impl::OnSelectionNotify(XSelectionEvent& s)
{
    if (s.selection != A(A_XdndSelection) || !dnd.awaitingData || s.requestor != dnd.target)
        return;
    std::vector<std::string> files;
    std::string list;
    Atom type = 0;
    int format = 0;
    if (s.property != XNone && ReadProperty(dnd.target, s.property, true, list, type, format) && format == 8)
        files = FilesFromUriList(list, hostName);
    if (!files.empty())
    {
        Event e;
        e.kind = Event::Kind::DropFiles;
        e.window = static_cast<NativeId>(dnd.target);
        e.x = dnd.x;
        e.y = dnd.y;
        e.files = std::move(files);
        Push(std::move(e));
        DndFinish(true);
    }
    else
        DndFinish(false);
}

void X11::Impl::OnSelectionRequest(XSelectionRequestEvent& r, std::unique_lock<std::recursive_mutex>& held)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = dpy;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    reply.xselection.property = XNone;
    Atom property = r.property != XNone ? r.property : r.target; // clients before ICCCM 2 name none
    bool ours = r.selection == A(A_CLIPBOARD) && r.owner == utility && ownedSince != CurrentTime &&
                (r.time == CurrentTime || r.time >= ownedSince);
    if (ours && r.target == A(A_TARGETS))
    {
        std::vector<long> targets = {static_cast<long>(A(A_TARGETS)), static_cast<long>(A(A_TIMESTAMP))};
        for (const std::string& t : offerTypes)
            targets.push_back(static_cast<long>(XInternAtom(dpy, t.c_str(), False)));
        XChangeProperty(dpy, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(targets.data()), static_cast<int>(targets.size()));
        reply.xselection.property = property;
    }
    else if (ours && r.target == A(A_TIMESTAMP))
    {
        long t = static_cast<long>(ownedSince);
        XChangeProperty(dpy, r.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&t), 1);
        reply.xselection.property = property;
    }
    else if (ours && offerSource)
    {
        char* name = XGetAtomName(dpy, r.target);
        std::string type = name ? name : "";
        if (name)
            XFree(name);
        if (std::find(offerTypes.begin(), offerTypes.end(), type) != offerTypes.end())
        {
            // The data is made outside our lock: the clipboard's owner may call the driver.
            ClipboardSource source = offerSource;
            std::string data;
            held.unlock();
            bool made = source(type, data);
            held.lock();
            if (made && data.size() > maxChunk)
            {
                // Too large for one request: INCR, the requestor takes it piece by piece.
                XSelectInput(dpy, r.requestor, PropertyChangeMask);
                long size = static_cast<long>(data.size());
                XChangeProperty(dpy, r.requestor, property, A(A_INCR), 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(&size), 1);
                incrSends.push_back(
                    {r.requestor, property, r.target, std::move(data), 0, std::chrono::steady_clock::now()});
                reply.xselection.property = property;
            }
            else if (made)
            {
                XChangeProperty(dpy, r.requestor, property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()),
                                static_cast<int>(data.size()));
                reply.xselection.property = property;
            }
        }
    }
    XSendEvent(dpy, r.requestor, False, NoEventMask, &reply);
    XFlush(dpy);
}

void X11::Impl::OnPropertyNotify(XPropertyEvent& p)
{
    if (p.state != PropertyDelete || incrSends.empty())
        return;
    auto now = std::chrono::steady_clock::now();
    for (auto it = incrSends.begin(); it != incrSends.end();)
    {
        if (now - it->started > std::chrono::seconds(30)) // a requestor that went away
        {
            it = incrSends.erase(it);
            continue;
        }
        if (it->requestor != p.window || it->property != p.atom)
        {
            ++it;
            continue;
        }
        size_t chunk = std::min(maxChunk, it->data.size() - it->offset);
        XChangeProperty(dpy, it->requestor, it->property, it->type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(it->data.data() + it->offset),
                        static_cast<int>(chunk));
        it->offset += chunk;
        XFlush(dpy);
        if (chunk == 0) // the empty piece ends the transfer
        {
            XSelectInput(dpy, it->requestor, NoEventMask);
            it = incrSends.erase(it);
        }
        else
            ++it;
    }
}

// ---- hot keys ----

std::vector<KeyCode> X11::Impl::KeycodesOf(uint32_t vk)
{
    std::vector<KeyCode> codes;
    int first = 0, last = 0;
    XDisplayKeycodes(dpy, &first, &last);
    for (int code = first; code <= last; ++code)
    {
        KeySym base = XkbKeycodeToKeysym(dpy, static_cast<KeyCode>(code), 0, 0);
        KeySym shifted = XkbKeycodeToKeysym(dpy, static_cast<KeyCode>(code), 0, 1);
        if (base == NoSymbol)
            continue;
        bool extended = false;
        // The keypad's digits are its second level.
        if (VkFromKeysym(base, base, static_cast<unsigned>(code), extended) == vk ||
            (shifted != NoSymbol && VkFromKeysym(base, shifted, static_cast<unsigned>(code), extended) == vk))
            codes.push_back(static_cast<KeyCode>(code));
    }
    return codes;
}

bool X11::GrabHotKey(uint32_t vk, uint32_t modifiers, bool grab)
{
    Impl::Hold hold(*m);
    unsigned mods = 0;
    if (modifiers & kHotKeyAlt)
        mods |= Mod1Mask;
    if (modifiers & kHotKeyControl)
        mods |= ControlMask;
    if (modifiers & kHotKeyShift)
        mods |= ShiftMask;
    if (modifiers & kHotKeyWin)
        mods |= Mod4Mask;
    // Caps Lock and Num Lock must not disable the key: grab it with each of them too.
    static const unsigned kLocks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
    std::vector<KeyCode> codes = m->KeycodesOf(vk);
    if (!grab)
    {
        bool had = false;
        for (KeyCode code : codes)
        {
            had |= m->hotKeys.erase({code, mods}) > 0;
            for (unsigned lock : kLocks)
                XUngrabKey(m->dpy, code, mods | lock, m->root);
        }
        XFlush(m->dpy);
        return had;
    }
    if (codes.empty())
        return false;
    unsigned long serial = NextRequest(m->dpy);
    for (KeyCode code : codes)
        for (unsigned lock : kLocks)
            XGrabKey(m->dpy, code, mods | lock, m->root, True, GrabModeAsync, GrabModeAsync);
    XSync(m->dpy, False);
    if (FailedSince(m->dpy, serial)) // another program has it (BadAccess)
    {
        for (KeyCode code : codes)
            if (!m->hotKeys.count({code, mods}))
                for (unsigned lock : kLocks)
                    XUngrabKey(m->dpy, code, mods | lock, m->root);
        XFlush(m->dpy);
        return false;
    }
    for (KeyCode code : codes)
        m->hotKeys.insert({code, mods});
    return true;
}

// ---- clipboard ----

void X11::SetClipboardOffer(const std::vector<std::string>& types, ClipboardSource source)
{
    Impl::Hold hold(*m);
    m->offerTypes = types;
    m->offerSource = std::move(source);
}

void X11::ClaimClipboard()
{
    Impl::Hold hold(*m);
    Time t = m->ServerTime();
    XSetSelectionOwner(m->dpy, m->A(A_CLIPBOARD), m->utility, t);
    m->ownedSince = XGetSelectionOwner(m->dpy, m->A(A_CLIPBOARD)) == m->utility ? t : CurrentTime;
}

bool X11::OwnsClipboard() const
{
    Impl::Hold hold(*m);
    return m->ownedSince != CurrentTime && XGetSelectionOwner(m->dpy, m->A(A_CLIPBOARD)) == m->utility;
}

std::vector<std::string> X11::ClipboardTypes()
{
    Impl::Hold hold(*m);
    if (m->ownedSince != CurrentTime && XGetSelectionOwner(m->dpy, m->A(A_CLIPBOARD)) == m->utility)
        return m->offerTypes;
    std::vector<std::string> types;
    std::string data;
    Atom type = 0;
    int format = 0;
    if (!m->Convert(m->A(A_CLIPBOARD), m->A(A_TARGETS), data, type, format) || format != 32)
        return types;
    for (size_t i = 0; i + sizeof(long) <= data.size(); i += sizeof(long))
    {
        Atom atom = static_cast<Atom>(*reinterpret_cast<const long*>(data.data() + i));
        if (atom == m->A(A_TARGETS) || atom == m->A(A_TIMESTAMP) || atom == XNone)
            continue;
        if (char* name = XGetAtomName(m->dpy, atom))
        {
            types.emplace_back(name);
            XFree(name);
        }
    }
    return types;
}

bool X11::ReadClipboard(const std::string& type, std::string& data)
{
    Impl::Hold hold(*m);
    data.clear();
    if (m->ownedSince != CurrentTime && XGetSelectionOwner(m->dpy, m->A(A_CLIPBOARD)) == m->utility)
    {
        if (std::find(m->offerTypes.begin(), m->offerTypes.end(), type) == m->offerTypes.end() ||
            !m->offerSource)
            return false;
        ClipboardSource source = m->offerSource;
        hold.Lock().unlock();
        return source(type, data);
    }
    Atom actual = 0;
    int format = 0;
    return m->Convert(m->A(A_CLIPBOARD), XInternAtom(m->dpy, type.c_str(), False), data, actual, format) &&
           format == 8;
}

} // namespace display
