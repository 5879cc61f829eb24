// The inside of the X11 driver, shared by its files: X11.cpp (connection, errors, screens),
// X11Windows.cpp, X11Present.cpp, X11Layered.cpp, X11Events.cpp (input events, pointer and hot keys),
// X11Selections.cpp (the clipboard selection), X11DragDrop.cpp (files dropped by other
// programs) and X11Screen.cpp (what the screen shows of every program, for screen captures). Only those
// include it, so Xlib types stay inside the driver.
#pragma once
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
#ifdef BROVISTA_HAVE_XFIXES
#include <X11/extensions/Xfixes.h>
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

#include "X11Library.h"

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
#include <memory>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace display
{
namespace x11
{

// Whether a request of this connection from `serial` on failed (after an XSync).
bool FailedSince(::Display* dpy, unsigned long serial);
void ForgetErrors(::Display* dpy);

constexpr uint32_t kVkDelete = 0x2E;
constexpr uint32_t kVkLShift = 0xA0, kVkRShift = 0xA1, kVkLControl = 0xA2, kVkRControl = 0xA3,
                   kVkLMenu = 0xA4, kVkRMenu = 0xA5;
constexpr int kSelectionTimeoutMs = 2000;
constexpr long kMwmHintsDecorations = 2;
// Below these areas XPutImage beats a shared-memory put (measured on Xvfb with
// bench/DisplayBench.cpp): for pixels that must be copied into the shared image first, and for
// pixels already in shared memory, where the put costs only the request and a round trip.
constexpr long kShmMinPixels = 128 * 128;
constexpr long kSharedShmMinPixels = 96 * 96;

enum AtomIndex
{
    A_WM_PROTOCOLS,
    A_WM_DELETE_WINDOW,
    A_WM_TAKE_FOCUS,
    A_WM_STATE,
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
    A_NET_WM_WINDOW_OPACITY,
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

extern const char* const kAtomNames[A_COUNT];

constexpr long kWindowEvents = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                               ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                               LeaveWindowMask | FocusChangeMask;
constexpr unsigned kGrabEvents =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;

inline bool RectEmpty(const Rect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

inline Rect Intersect(const Rect& a, const Rect& b)
{
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return RectEmpty(r) ? Rect{} : r;
}

inline Rect Union(const Rect& a, const Rect& b)
{
    if (RectEmpty(a))
        return b;
    if (RectEmpty(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

inline bool SameRect(const Rect& a, const Rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline short ClampShort(int v)
{
    return static_cast<short>(std::clamp(v, SHRT_MIN, SHRT_MAX));
}
inline unsigned short ClampUShort(int v)
{
    return static_cast<unsigned short>(std::clamp(v, 0, USHRT_MAX));
}

inline uint32_t StateFromX(unsigned s, uint32_t extraButtons)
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

inline bool HostIsLittleEndian()
{
    const uint16_t probe = 1;
    return *reinterpret_cast<const uint8_t*>(&probe) == 1;
}

inline int ShiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1))
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

inline int BitsOf(unsigned long mask)
{
    int bits = 0;
    for (; mask; mask >>= 1)
        bits += mask & 1;
    return bits;
}

} // namespace x11

struct X11::Impl
{
    struct Win
    {
        Rect rect;
        NativeWindowStyle style;
        bool visible = false;
        bool mapped = false;
        bool viewable = false;         // mapped, and its frame too: it can take the input focus
        bool iconic = false;           // handed to the window manager's icons: it maps and unmaps the window
        unsigned long iconicSince = 0; // the request serial of that: older mappings are not restores
        ::Window parent = 0;
        Cursor cursor = Cursor::Arrow;
        XIC ic = nullptr;
        XImage* image = nullptr; // shared memory that presents copy the caller's pixels into
        XShmSegmentInfo shm{};
        XImage* shared = nullptr;    // the surface memory last handed out for the window (AllocSurface)
        std::deque<Rect> configures; // rectangles asked for whose ConfigureNotify has not come yet
        Rect expose;
        Layering layering;
        // Without a compositor: what lay beneath the layered window when it was mapped or last
        // moved, which presents mix its pixels with.
        raster::OwnedSurface beneath;
        // Made with the 32-bit visual, for a compositor to show its pixels' alpha.
        bool argb = false;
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

    // Surface memory handed out may outlive us: it reaches us through this link, which our
    // destructor cuts (the server lets go of a closed connection's segments by itself).
    struct Link
    {
        std::mutex lock;
        Impl* impl = nullptr;
    };

    ::Display* dpy = nullptr;
    std::shared_ptr<Link> link;
    int screen = 0;
    ::Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    int bitsPerPixel = 0;
    bool nativeFormat = false; // the server's pixels are our 0xAARRGGBB words
    GC gc = nullptr;
    // The 32-bit visual windows with alpha are made with (looked for at the first of them).
    bool argbSought = false;
    Visual* argbVisual = nullptr;
    Colormap argbColormap = 0;
    GC argbGc = nullptr;
    bool shm = false;
    bool shape = false;
    int xfixes = -1;          // whether the server has XFIXES: -1 not asked yet
    bool wmActivates = false; // the window manager takes _NET_ACTIVE_WINDOW
    // Without a window manager nobody gives us the keyboard: we take it for a window that is
    // clicked, shown or raised (not for popups and tool windows, which never take it).
    void TakeFocus(::Window id, const Win& w, Time time);
    // The keyboard: our window that has the input focus as we last asked for it or the server
    // reported it since (0: none of ours); whether, as the server last reported, one of ours has
    // it; whether one ever had it.
    ::Window focused = 0;
    bool keyboardOurs = false;
    bool everFocused = false;
    // The window the program activated before it could take the focus; it takes it once viewable.
    ::Window focusWanted = 0;
    // Our last request for the focus, or the activation of a window not yet shown (its serial and
    // window): what the server reported before it about other windows was overtaken by it.
    unsigned long focusRequest = 0;
    ::Window focusRequested = 0;
    void SetInputFocus(::Window id, Time time);
    // From the next request on, the program wants the keyboard in the window: what the server
    // reported before about others is out of date.
    void Overtake(::Window id);
    void BecameViewable(::Window id, Win& w);
    void OnFocusChange(XFocusChangeEvent& e);
    Atom atoms[x11::A_COUNT] = {};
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

    Atom A(x11::AtomIndex i) const { return atoms[i]; }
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
    bool HasCompositor();
    void CaptureBeneath(Win& w);
    // Copies the screen's pixels of `area` (clipped to the root window) into `out` at
    // (area.left - outLeft, area.top - outTop), opaque; false when the server gave no image.
    bool ReadRootLocked(const Rect& area, raster::Surface& out, int outLeft, int outTop);
    // The top-level window of another program that holds `inside` (the window itself or one of its
    // descendants); false when it is gone or is the root.
    bool DescribeTopLevel(::Window inside, Driver::ScreenWindow& out);
    // The window's rectangle on the screen (inside its border); false when it is gone.
    bool RootRect(::Window w, Rect& out);
    // The record of what lies beneath a layered window that moves from `was` to its rect.
    void RecaptureBeneath(Win& w, const Rect& was);
    bool FindArgbVisual();
    // Makes the window (again) under `id`, with the 32-bit visual or the default one.
    bool CreateWithId(::Window id, const Win& w, bool alpha);
    void RecreateWithAlpha(::Window id, Win& w);
    void PresentWithAlpha(::Window id, Win& w, const raster::Surface& pixels, const Rect& area);
    // What every window of ours carries once made: protocols, class, title, style, input context.
    void PrepareWindow(::Window id, Win& w, const std::string& title);
    void SetTitleLocked(::Window id, const std::string& title);
    void SetSizeHints(::Window id, const Rect& r);
    XImage* CreateShmImage(int width, int height, XShmSegmentInfo& segment);
    void DestroyShmImage(XImage* image, XShmSegmentInfo& segment);
    void FreeImage(Win& w);
    bool EnsureShmImage(Win& w, int width, int height);
    bool IsSharedSurface(const Win& w, const raster::Surface& pixels) const;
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
    void OnDndMessage(XClientMessageEvent& e);
    void OnSelectionRequest(XSelectionRequestEvent& r, std::unique_lock<std::recursive_mutex>& held);
    void OnSelectionNotify(XSelectionEvent& e);
    void OnPropertyNotify(XPropertyEvent& e);
    // A client message sent to `to` about the window `about` (0: about `to` itself).
    void SendClientMessage(::Window to, Atom type, long l0, long l1, long l2, long l3, long l4,
                           ::Window about = 0);
    void DndFinish(bool accepted);

    bool ReadProperty(::Window w, Atom property, bool remove, std::string& data, Atom& type, int& format);
    bool WaitForEvent(XEvent& out, Bool (*match)(::Display*, XEvent*, XPointer), XPointer arg, int timeoutMs);
    bool Convert(Atom selection, Atom target, std::string& data, Atom& type, int& format);
};

} // namespace display
