// Windows: creating and destroying window objects, their state (enabled, visible, minimised), text,
// and the native windows of the top-level windows.
#include "window.h"
#include "screenwindow.h"
#include "windowimpl.h"

#include "clock.h"
#include "error.h"
#include "exports.h"
#include "gdiobj.h"
#include "handle.h"
#include "hook.h"
#include "input.h"
#include "ipc.h"
#include "layered.h"
#include "paint.h"
#include "sysinfo.h"
#include "sysmetrics.h"
#include "timer.h"
#include "wndtree.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <unistd.h>

using namespace win32::wnd;
using win32::CurrentScreenLayout;
using win32::KillWindowTimers;
namespace ipc = win32::ipc;
namespace input = win32::input;

namespace win32::wnd
{
namespace
{
// Counts the windows placed by default; CreateWindowExA takes it modulo 8 for the cascade.
std::atomic<int> g_cascade{0};

// Window handles are 32-bit numbers from ipc::AllocateHandleValue widened to pointer size, so
// ValueOf can cut them back without loss.
HWND HandleOf(uint32_t value)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

uint32_t ValueOf(HWND hwnd)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd));
}

// Answers a message that another of our processes sent to a window here. The two requests of our
// own run on the window's thread, where ShowWindow and SetForegroundWindow belong; ordinary
// messages go through SendMessageTimeoutA, and the sender gets the result.
LRESULT IncomingFromOtherProcess(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == ipc::kMsgBringToFront)
        return CallOnWindowThread(hwnd,
                                  [hwnd]
                                  {
                                      // Restored first, so that the window comes to the front at
                                      // its normal size and not as an icon.
                                      if (IsIconic(hwnd))
                                          ShowWindow(hwnd, SW_RESTORE);
                                      return static_cast<LRESULT>(SetForegroundWindow(hwnd));
                                  });
    if (msg == ipc::kMsgShowWindow)
    {
        if (wParam > static_cast<WPARAM>(SW_FORCEMINIMIZE)) // not a show command: another program's mistake
            return 0;
        return CallOnWindowThread(
            hwnd,
            [hwnd, wParam] { return static_cast<LRESULT>(ShowWindow(hwnd, static_cast<int>(wParam))); });
    }
    // Ordinary window messages fit in 16 bits; a larger number is a request this handler doesn't
    // know.
    if (msg > 0xFFFFu)
        return 0;
    DWORD_PTR result = 0;
    SendMessageTimeoutA(hwnd, msg, wParam, lParam, SMTO_NORMAL, INFINITE, &result);
    return static_cast<LRESULT>(result);
}

// Runs from MakeNative, so a process that makes only message-only windows never starts the
// display. The active flag is set last, after the screen layout and the event clock are in place.
void StartDisplay()
{
    if (DisplayIsActive())
        return;
    UseDisplayScreenLayout();
    // The display stamps its events with the platform's clock, so message times agree with
    // GetTickCount.
    display::SetEventClock([] { return win32::ClockMs(); });
    SetDisplayActive();
}

// Takes a window and its descendants out of every table, without messages.
void Discard(Window* w)
{
    // Walks a copy, because discarding a child takes it out of this very list.
    for (Window* c : std::vector<Window*>(w->children))
        Discard(c);
    w->children.clear();
    KillWindowTimers(w->hwnd);
    ForgetPaintState(w);
    DropNative(w);
    if (w->regionHandle)
        DeleteObject(w->regionHandle);
    w->regionHandle = nullptr;
    Unlink(w);
    // Balances the increment in CreateWindowExA.
    if (w->cls)
        --w->cls->windows;
    const HWND hwnd = w->hwnd;
    // Keeps the object alive while its handle value is given back, after the tables have let go of
    // it.
    std::shared_ptr<Window> keep = RemoveWindow(hwnd); // freed when this scope ends
    ipc::ReleaseHandleValue(ValueOf(hwnd));
}

// Tells each ancestor in turn, climbing until it meets a window that isn't a child or has
// WS_EX_NOPARENTNOTIFY. For a button in a panel in a frame, first the panel and then the frame get
// the message, both naming the button. The lock is released before each send, since the receiver
// may change or destroy windows; that is why every step looks its windows up anew.
void SendParentNotify(HWND child, UINT event)
{
    HWND h = child;
    for (;;)
    {
        HWND parent = nullptr;
        UINT_PTR id = 0;
        {
            Guard guard(Lock());
            Window* w = Get(h, false);
            if (!w || !w->IsChild() || (w->exStyle & WS_EX_NOPARENTNOTIFY))
                return;
            parent = w->parent->hwnd;
            Window* c = Get(child, false);
            // A handler further down may have destroyed the child already; the id is then 0.
            id = c ? c->id : 0;
        }
        SendMessageA(parent, WM_PARENTNOTIFY, MAKELONG(event, id), reinterpret_cast<LPARAM>(child));
        h = parent;
    }
}

// True for windows with a sizing frame and for overlapped ones, that is neither popup nor child.
// CreateWindowExA holds these to the tracking limits.
bool IsMinMaxSized(const Window* w)
{
    return (w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD));
}
} // namespace

// Once per process: the desktop window and the hand-over from our other processes.
void EnsureSystem()
{
    // Threads that create their first windows at the same time wait here until the desktop has its
    // handle and the handler is set.
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       {
                           Guard guard(Lock());
                           Window* d = Desktop();
                           if (!d->hwnd)
                               d->hwnd = HandleOf(ipc::AllocateHandleValue());
                       }
                       ipc::SetIncomingHandler(&IncomingFromOtherProcess);
                   });
}

display::Rect NativeRect(const Window* w)
{
    return display::Rect{w->rect.left, w->rect.top, w->rect.right, w->rect.bottom};
}

// A layered window shows nothing until its layering has been set once.
bool ShowsNatively(const Window* w)
{
    // A minimised window stays shown: the driver keeps it as the window manager's icon, or
    // without one it is our own small window.
    return (w->style & WS_VISIBLE) && !((w->exStyle & WS_EX_LAYERED) && !w->layeredSet);
}

// Passes the window's region to the driver as rectangles. An empty list stands for a window
// without a region, so a region that is itself empty has to be sent as one rectangle without area.
void SendShapeToNative(Window* w)
{
    if (!w->native)
        return;
    std::vector<display::Rect> rects;
    if (w->hasRegion)
    {
        w->region.ForEachRect(
            [&](const raster::Rect& r) {
                rects.push_back({r.left, r.top, r.right, r.bottom});
            });
        if (rects.empty())
            rects.push_back({0, 0, 0, 0}); // an empty region hides every pixel
    }
    display::GetDriver().SetShape(w->native, rects);
}

// Gives a top-level window its native window and drawing surface; child windows, message-only
// windows and windows that already have one are left as they are. Shape and layering are set
// before the window is shown, so it never appears unshaped. During CreateWindowExA it stays
// hidden, because WS_VISIBLE has been taken out of the style by then.
void MakeNative(Window* w)
{
    if (w->native || !w->IsTopLevel() || w->parent->isMessageRoot)
        return;
    StartDisplay();
    w->native = display::GetDriver().Create(NativeRect(w), NativeStyleOf(w), w->text);
    w->surface = std::make_unique<WindowSurface>(w->native);
    SyncSurfaceSize(w);
    if (w->hasRegion)
        SendShapeToNative(w);
    if (w->exStyle & WS_EX_LAYERED)
        display::GetDriver().SetLayering(w->native, layered::LayeringOf(w));
    if (ShowsNatively(w))
        display::GetDriver().SetVisible(w->native, true);
}

// Also works on a window that has no native one, so Discard calls it for child windows as well.
void DropNative(Window* w)
{
    w->surface.reset(); // the driver's memory goes before the window it was made for
    if (w->native)
        display::GetDriver().Destroy(w->native);
    w->native = 0;
    w->dirty.Clear();
}

// Appends parents before their children. DestroyWindow relies on this order: forwards it reaches
// parents first, backwards children first.
void CollectDescendants(const Window* w, std::vector<HWND>& out)
{
    for (const Window* c : w->children)
    {
        out.push_back(c->hwnd);
        CollectDescendants(c, out);
    }
}

bool IsForeign(HWND hwnd)
{
    const auto v = reinterpret_cast<uintptr_t>(hwnd);
    // The range is checked before the cast, which would otherwise cut a larger value down to one
    // that might name another window.
    return v != 0 && v <= 0xFFFFFFFFu && ipc::IsForeignHandle(static_cast<uint32_t>(v));
}

// Sets ERROR_INVALID_PARAMETER where a required pointer argument is missing.
bool MissingArg(const void* p)
{
    if (p)
        return false;
    SetLastError(ERROR_INVALID_PARAMETER);
    return true;
}

display::NativeWindowStyle NativeStyleOf(const Window* w)
{
    display::NativeWindowStyle s;
    s.decorated = false;
    s.topmost = IsTopmost(w);
    const bool appWindow = (w->exStyle & WS_EX_APPWINDOW) != 0;
    // An owned window counts as a tool window even without WS_EX_TOOLWINDOW; WS_EX_APPWINDOW
    // overrules both.
    s.toolWindow = !appWindow && ((w->exStyle & WS_EX_TOOLWINDOW) || w->owner);
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared: a
    // popup with only a border still counts as having no caption.
    s.popup =
        (w->style & WS_POPUP) && (w->style & WS_CAPTION) != WS_CAPTION && (w->exStyle & WS_EX_TOOLWINDOW);
    s.inputTransparent = layered::LetsMouseThrough(w);
    if (w->owner)
    {
        if (Window* o = Get(w->owner, false))
            s.owner = o->native;
    }
    return s;
}

// Returns handles and not pointers: once the lock is released a window may be destroyed, and the
// caller can find that out from the handle.
std::vector<HWND> TopLevelWindows()
{
    Guard guard(Lock());
    std::vector<HWND> out;
    for (Window* w : Desktop()->children)
        out.push_back(w->hwnd);
    return out;
}

// Clears away what a thread left behind, without sending messages. Each Discard changes the list
// of all windows, so the search starts again from the beginning until no window of the thread is
// left.
void ForgetThreadWindows(std::thread::id thread)
{
    Guard guard(Lock());
    for (;;)
    {
        Window* victim = nullptr;
        for (Window* w : AllWindows())
            if (w->thread == thread)
            {
                victim = w;
                break;
            }
        if (!victim)
            break;
        // The topmost window of the thread in its branch goes with its children.
        while (victim->parent && !victim->parent->isDesktop && !victim->parent->isMessageRoot &&
               victim->parent->thread == thread)
            victim = victim->parent;
        Discard(victim);
    }
}
} // namespace win32::wnd

// Every program that makes windows links this file: registering here keeps the run-time
// lookups of this layer's functions working in a static build, where a file nothing calls into
// would be left out.
[[maybe_unused]] static const bool g_exportsRegistered = (win32::RegisterUserExports(), true);

// ---------------------------------------------------------------------------------------------

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                     LPVOID lpParam)
{
    EnsureSystem();
    EnsureThreadQueue();
    std::shared_ptr<ClassRecord> cls = FindClass(lpClassName, hInstance);
    if (!cls)
    {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    const bool messageOnly = hWndParent == HWND_MESSAGE;
    const bool wantVisible = (dwStyle & WS_VISIBLE) != 0;
    // The window is made hidden and shown by ShowWindow at the end, after WM_CREATE; the
    // CREATESTRUCTA still reports the style the caller asked for.
    DWORD style = dwStyle & ~WS_VISIBLE;
    DWORD exStyle = dwExStyle;

    auto w = std::make_shared<Window>();
    {
        Guard guard(Lock());
        Window* parent = nullptr;
        HWND owner = nullptr;
        if (messageOnly)
            parent = MessageRoot();
        else if (style & WS_CHILD)
        {
            parent = Get(hWndParent, false);
            if (!parent)
            {
                // A missing parent and a parent handle that names no window give different errors.
                SetLastError(hWndParent ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
        }
        else
        {
            parent = Desktop();
            if (hWndParent)
            {
                Window* o = Get(hWndParent, false);
                if (!o)
                {
                    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                    return nullptr;
                }
                // An owner is always a top-level window: if the caller names a button, the window
                // that contains it becomes the owner. Naming the desktop gives no owner.
                while (o && !o->IsTopLevel())
                    o = o->parent;
                owner = o && !o->isDesktop ? o->hwnd : nullptr;
            }
        }
        if (parent->isDesktop && !(style & WS_POPUP))
            style |= WS_CAPTION | WS_CLIPSIBLINGS; // an overlapped window always has a caption
        if (parent->isDesktop)
            style |= WS_CLIPSIBLINGS;
        if ((style & (WS_DLGFRAME | WS_THICKFRAME)) || (exStyle & WS_EX_DLGMODALFRAME))
            exStyle |= WS_EX_WINDOWEDGE;

        // Default placement of overlapped windows.
        const bool overlapped = parent->isDesktop && !(style & WS_POPUP);
        const RECT work = CurrentScreenLayout().workArea;
        if (X == CW_USEDEFAULT)
        {
            if (overlapped)
            {
                // Each default-placed window sits 26 pixels further right and down, starting over
                // after eight: the fourth is offset by 78, the ninth by 0 again. The caller's Y is
                // ignored when X is CW_USEDEFAULT.
                const int n = g_cascade.fetch_add(1) % 8;
                X = work.left + 26 * n;
                Y = work.top + 26 * n;
            }
            else
                X = Y = 0;
        }
        if (nWidth == CW_USEDEFAULT)
        {
            if (overlapped)
            {
                // Three quarters of the work area: 1920 by 1040 gives 1440 by 780. As with the
                // position, the width decides for both, and the caller's height is ignored.
                nWidth = (work.right - work.left) * 3 / 4;
                nHeight = (work.bottom - work.top) * 3 / 4;
            }
            else
                nWidth = nHeight = 0;
        }
        nWidth = std::max(0, nWidth);
        nHeight = std::max(0, nHeight);

        // Taken only after the parent and owner checks, so the returns above have nothing to give
        // back.
        const uint32_t value = ipc::AllocateHandleValue();
        if (!value)
        {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        w->hwnd = HandleOf(value);
        w->cls = cls;
        w->proc = cls->proc;
        w->style = style;
        w->exStyle = exStyle;
        w->parent = parent;
        w->owner = owner;
        w->rect = RECT{X, Y, X + nWidth, Y + nHeight};
        // Provisional: the client area covers the whole window until WM_NCCALCSIZE has been
        // answered.
        w->client = RECT{0, 0, nWidth, nHeight};
        w->normalRect = w->rect;
        // For a child window the menu argument carries its id, which WM_PARENTNOTIFY reports.
        w->id = reinterpret_cast<UINT_PTR>(hMenu);
        if (!parent->isDesktop && !parent->isMessageRoot)
            w->uiState = parent->uiState; // a new child shows the cues as the window it joins
        w->instance = hInstance;
        w->extra.assign(static_cast<size_t>(std::max(0, cls->wndExtraSize)), 0);
        w->thread = std::this_thread::get_id();
        w->threadId = GetCurrentThreadId();
        ++cls->windows;
        AddWindow(w);
        if (parent->isDesktop)
            InsertTopLevelFront(w.get());
        else if (parent->isMessageRoot)
            parent->children.insert(parent->children.begin(), w.get());
        else
            parent->children.push_back(w.get()); // a new child goes to the bottom, as in dialogs
        if (owner)
            if (Window* o = Get(owner, false))
                o->lastActivePopup = w->hwnd;
        // Has to come before SyncNativeZOrder, which needs the new native window to exist when it
        // orders them.
        MakeNative(w.get());
        if (parent->isDesktop)
            SyncNativeZOrder();
    }
    const HWND hwnd = w->hwnd;
    // From here on the window is reached through its handle only. The messages below run the
    // program's own code, which may destroy it, so each step looks it up again under the lock.
    w.reset();

    CREATESTRUCTA cs{};
    cs.lpCreateParams = lpParam;
    cs.hInstance = hInstance;
    cs.hMenu = hMenu;
    cs.hwndParent = messageOnly ? HWND_MESSAGE : hWndParent;
    cs.lpszName = lpWindowName;
    cs.lpszClass = lpClassName;
    cs.dwExStyle = exStyle;
    {
        Guard guard(Lock());
        Window* win = Get(hwnd, false);
        cs.style = static_cast<LONG>(win->style | (wantVisible ? WS_VISIBLE : 0));
        cs.x = win->rect.left;
        cs.y = win->rect.top;
        cs.cx = win->Width();
        cs.cy = win->Height();
    }

    // Top-level windows that can be sized keep within the tracking limits.
    bool clamp = false;
    {
        Guard guard(Lock());
        Window* win = Get(hwnd, false);
        clamp = win->IsTopLevel() && !win->parent->isMessageRoot && IsMinMaxSized(win);
    }
    if (clamp)
    {
        // Called without the lock, as is every message sent from here; the window is then looked
        // up again.
        const MINMAXINFO mmi = GetMinMaxInfo(hwnd);
        Guard guard(Lock());
        if (Window* win = Get(hwnd, false))
        {
            // std::clamp needs a low bound that isn't above the high one, so the minimum is cut to
            // the maximum: a minimum of 200 with a maximum of 150 gives a width of 150.
            const int cw = std::clamp<int>(cs.cx, std::min(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x),
                                           mmi.ptMaxTrackSize.x);
            const int ch = std::clamp<int>(cs.cy, std::min(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y),
                                           mmi.ptMaxTrackSize.y);
            if (cw != cs.cx || ch != cs.cy)
            {
                cs.cx = cw;
                cs.cy = ch;
                // The size was set when the window was registered, so the rectangles, the native
                // window and its surface must all follow the change to stay in step.
                win->rect.right = win->rect.left + cw;
                win->rect.bottom = win->rect.top + ch;
                win->client = RECT{0, 0, cw, ch};
                win->normalRect = win->rect;
                if (win->native)
                {
                    display::GetDriver().SetRect(win->native, NativeRect(win));
                    SyncSurfaceSize(win);
                }
            }
        }
    }

    CBT_CREATEWNDA cbt{&cs, HWND_TOP};
    // A hook that returns non-zero refuses the window before WM_NCCREATE is sent; a zero answer to
    // WM_NCCREATE refuses it too. Either way the window gets WM_NCDESTROY but no WM_DESTROY, since
    // it never got WM_CREATE, and Discard removes it directly.
    if (win32::CallCbtHooks(HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt)) ||
        !SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)))
    {
        SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
        Guard guard(Lock());
        if (Window* win = Get(hwnd, false))
            Discard(win);
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    {
        Guard guard(Lock());
        Window* win = Get(hwnd, false);
        if (!win)
            return nullptr;
        win->created = true;
    }
    RECT nc{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    {
        Guard guard(Lock());
        // The handlers may have moved or sized the window since the structure was filled, so the
        // current rectangle is used.
        if (Window* win = Get(hwnd, false))
            nc = win->rect;
    }
    const RECT windowRect = nc;
    // With FALSE the message carries a single rectangle: the window's goes in, the client area
    // comes back in the same coordinates.
    SendMessageA(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&nc));
    {
        Guard guard(Lock());
        Window* win = Get(hwnd, false);
        if (!win)
            return nullptr;
        // Keeps the client area inside the window and its sides in order, whatever the procedure
        // answered. In a window from 100 to 300, a left of 350 and a right of 90 both become 300,
        // an empty client area.
        nc.left = std::clamp(nc.left, windowRect.left, windowRect.right);
        nc.right = std::clamp(nc.right, nc.left, windowRect.right);
        nc.top = std::clamp(nc.top, windowRect.top, windowRect.bottom);
        nc.bottom = std::clamp(nc.bottom, nc.top, windowRect.bottom);
        // Stored relative to the window's corner: a client left of 104 in a window at 100 becomes
        // 4.
        win->client = RECT{nc.left - windowRect.left, nc.top - windowRect.top, nc.right - windowRect.left,
                           nc.bottom - windowRect.top};
    }
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
    {
        DestroyWindow(hwnd);
        // Set after DestroyWindow, whose handlers could leave another error behind.
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // The WM_CREATE handler can destroy the window and still report success.
    if (!IsWindow(hwnd))
        return nullptr;
    SendSizeAndMove(hwnd);
    if (dwStyle & WS_CHILD)
        SendParentNotify(hwnd, WM_CREATE);
    if (!IsWindow(hwnd))
        return nullptr;
    if (wantVisible)
    {
        // The minimise and maximise styles choose how the window is first shown; a window created
        // hidden isn't passed to ShowWindow at all.
        int cmd = SW_SHOW;
        if (dwStyle & WS_MINIMIZE)
            cmd = SW_SHOWMINIMIZED;
        else if (dwStyle & WS_MAXIMIZE)
        {
            Guard guard(Lock());
            if (Window* win = Get(hwnd, false))
                win->style &= ~WS_MAXIMIZE; // so the show maximises it
            cmd = SW_SHOWMAXIMIZED;
        }
        ShowWindow(hwnd, cmd);
    }
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Destroys a window of the calling thread with its descendants and the windows it owns. The order
// is: input lets go, the parent is told, the window is hidden, owned windows go, then WM_DESTROY
// and WM_NCDESTROY run through the tree and Discard clears the tables. The lock is held only for
// short looks at the tables and never while a message is sent, because handlers may call back into
// these functions.
BOOL DestroyWindow(HWND hWnd)
{
    std::vector<HWND> owned;
    bool visible = false;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w)
            return FALSE;
        if (w->isDesktop || w->thread != std::this_thread::get_id())
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A handler that calls DestroyWindow again on the same window ends up here, so the
        // sequence runs only once.
        if (w->destroying)
            return TRUE;
        w->destroying = true;
        visible = (w->style & WS_VISIBLE) != 0;
        // Collected as handles, since destroying one owned window may take others with it.
        for (Window* s : AllWindows())
            if (s->owner == hWnd && s->IsTopLevel())
                owned.push_back(s->hwnd);
    }
    std::vector<HWND> subtree{hWnd};
    {
        Guard guard(Lock());
        CollectDescendants(Get(hWnd, false), subtree);
    }
    // Done before the first message, so that input has let go of the whole tree while its windows
    // still exist.
    for (HWND h : subtree)
        input::OnWindowDestroying(h);

    SendParentNotify(hWnd, WM_DESTROY);
    if (visible)
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    for (HWND o : owned)
    {
        bool ours = false;
        {
            Guard guard(Lock());
            Window* ow = Get(o, false);
            // A window can be destroyed only by its own thread, so an owned window of another
            // thread stays and merely loses its owner.
            ours = ow && ow->thread == std::this_thread::get_id();
            if (ow && !ours)
                ow->owner = nullptr;
        }
        if (ours)
            DestroyWindow(o);
    }
    // WM_DESTROY parents first, WM_NCDESTROY children first.
    {
        // Collected a second time, because the notification, the hiding and the owned windows'
        // handlers may have added or removed children.
        Guard guard(Lock());
        subtree.clear();
        subtree.push_back(hWnd);
        if (Window* w = Get(hWnd, false))
            CollectDescendants(w, subtree);
    }
    for (HWND h : subtree)
        if (IsWindow(h))
            win32::CallCbtHooks(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(h), 0);
    for (HWND h : subtree)
    {
        // A timer that a WM_DESTROY handler sets afterwards is stopped by Discard.
        KillWindowTimers(h);
        if (IsWindow(h))
            SendMessageA(h, WM_DESTROY, 0, 0);
    }
    // For a frame holding a panel with a button, WM_DESTROY went to frame, panel, button;
    // WM_NCDESTROY goes to button, panel, frame, so a parent still exists when its children get
    // their last message.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        if (IsWindow(*it))
            SendMessageA(*it, WM_NCDESTROY, 0, 0);
    {
        Guard guard(Lock());
        if (Window* w = Get(hWnd, false))
        {
            // Read before Discard, after which the window can no longer be asked.
            Window* parent = w->parent;
            Discard(w);
            if (parent && parent->isDesktop)
                SyncNativeZOrder();
        }
    }
    return TRUE;
}

// Looks in three places: this process's table, the handles of our other processes, and the windows
// the display reports on the screen. The lock covers only the first.
BOOL IsWindow(HWND hWnd)
{
    {
        Guard guard(Lock());
        if (Get(hWnd, false))
            return TRUE;
    }
    if (IsForeign(hWnd))
        return TRUE;
    display::Driver::ScreenWindow other;
    return win32::screenwindow::IsScreenWindow(hWnd) && win32::screenwindow::Describe(hWnd, other) ? TRUE
                                                                                                   : FALSE;
}

BOOL IsWindowVisible(HWND hWnd)
{
    Guard guard(Lock());
    Window* w = Get(hWnd, false);
    return w && IsVisibleChain(w) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd)
{
    Guard guard(Lock());
    Window* w = Get(hWnd, false);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Returns whether the window was disabled before, not whether the call succeeded. When the state
// doesn't change, no WM_ENABLE is sent and the focus stays where it is.
BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    bool wasDisabled = false;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w)
            return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (wasDisabled == !bEnable)
            return wasDisabled ? TRUE : FALSE;
        if (bEnable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    if (!bEnable)
    {
        // A disabled window holds no focus.
        HWND focus = GetFocus();
        // The focus may be on a descendant, which can't be used either while its parent is
        // disabled. It is taken away before WM_ENABLE arrives.
        if (focus && (focus == hWnd || IsChild(hWnd, focus)))
            SetFocus(nullptr);
    }
    SendMessageA(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd)
{
    Guard guard(Lock());
    Window* w = Get(hWnd, false);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hWnd)
{
    Guard guard(Lock());
    Window* w = Get(hWnd, false);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL IsWindowUnicode(HWND)
{
    return FALSE;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString)
{
    // IsWindow accepts windows of other processes too, so their text is also set by message.
    if (!IsWindow(hWnd))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : "")) ? TRUE
                                                                                                 : FALSE;
}

// A window of the calling thread is asked by WM_GETTEXT, so its procedure can answer with text of
// its own. For another thread's window the stored text is copied under the lock instead, so the
// caller never waits for a thread that is busy.
int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    if (!lpString || nMaxCount <= 0)
        return 0;
    lpString[0] = '\0';
    bool same = false;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w)
            return 0;
        same = w->thread == std::this_thread::get_id();
        if (!same)
        {
            // Leaves room for the closing zero: "Notepad" with a count of 5 gives "Note" and
            // returns 4.
            const size_t n = std::min(w->text.size(), static_cast<size_t>(nMaxCount - 1));
            std::memcpy(lpString, w->text.data(), n);
            lpString[n] = '\0';
            return static_cast<int>(n);
        }
    }
    return static_cast<int>(
        SendMessageA(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

// Chooses between message and stored text by the same rule as GetWindowTextA, so a buffer sized by
// one fits the other.
int GetWindowTextLengthA(HWND hWnd)
{
    bool same = false;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w)
            return 0;
        same = w->thread == std::this_thread::get_id();
        if (!same)
            return static_cast<int>(w->text.size());
    }
    return static_cast<int>(SendMessageA(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

namespace win32
{
// Gives 0 for a child or message-only window, which MakeNative passes over.
display::NativeId NativeIdOfWindow(HWND hWnd)
{
    Guard guard(Lock());
    Window* w = Get(hWnd, false);
    return w ? w->native : 0;
}

HWND WindowFromNativeId(display::NativeId id)
{
    // A top-level window without a native one holds 0 as its id, so a search for 0 would return it
    // by mistake.
    if (!id)
        return nullptr;
    Guard guard(Lock());
    for (Window* w : Desktop()->children)
        if (w->native == id)
            return w->hwnd;
    return nullptr;
}
} // namespace win32
