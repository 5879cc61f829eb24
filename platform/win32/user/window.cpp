#include "window.h"

#include "clock.h"
#include "error.h"
#include "gdiobj.h"
#include "handle.h"
#include "input.h"
#include "ipc.h"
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

// Set while a move or size reported by the display is applied, so it is not sent back.
thread_local bool t_fromNative = false;

std::atomic<int> g_cascade{0};

HWND HandleOf(uint32_t value)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

uint32_t ValueOf(HWND hwnd)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd));
}

bool IsSpecialInsertAfter(HWND h)
{
    return h == HWND_TOP || h == HWND_BOTTOM || h == HWND_TOPMOST || h == HWND_NOTOPMOST;
}

LRESULT IncomingFromOtherProcess(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == ipc::kMsgBringToFront)
        return CallOnWindowThread(hwnd, [hwnd] {
            if (IsIconic(hwnd))
                ShowWindow(hwnd, SW_RESTORE);
            return static_cast<LRESULT>(SetForegroundWindow(hwnd));
        });
    if (msg == ipc::kMsgShowWindow)
    {
        if (wParam > static_cast<WPARAM>(SW_FORCEMINIMIZE)) // not a show command: another program's mistake
            return 0;
        return CallOnWindowThread(hwnd, [hwnd, wParam] { return static_cast<LRESULT>(ShowWindow(hwnd, static_cast<int>(wParam))); });
    }
    if (msg > 0xFFFFu)
        return 0;
    DWORD_PTR result = 0;
    SendMessageTimeoutA(hwnd, msg, wParam, lParam, SMTO_NORMAL, INFINITE, &result);
    return static_cast<LRESULT>(result);
}

// Once per process: the desktop window and the hand-over from our other processes.
void EnsureSystem()
{
    static std::once_flag once;
    std::call_once(once, [] {
        {
            Guard guard(Lock());
            Window* d = Desktop();
            if (!d->hwnd)
                d->hwnd = HandleOf(ipc::AllocateHandleValue());
        }
        ipc::SetIncomingHandler(&IncomingFromOtherProcess);
    });
}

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

std::vector<Window*>& Siblings(Window* w)
{
    return w->parent->children;
}

void Unlink(Window* w)
{
    if (!w->parent)
        return;
    auto& list = Siblings(w);
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

bool IsTopmost(const Window* w)
{
    return (w->exStyle & WS_EX_TOPMOST) != 0;
}

// Inserts a top-level window at the front of its band (topmost windows before the others).
void InsertTopLevelFront(Window* w)
{
    auto& list = Siblings(w);
    auto it = list.begin();
    if (!IsTopmost(w))
        while (it != list.end() && IsTopmost(*it))
            ++it;
    list.insert(it, w);
}

void MoveOwnedAbove(Window* owner)
{
    if (!owner->IsTopLevel() || owner->parent->isMessageRoot)
        return;
    auto& list = Siblings(owner);
    std::vector<Window*> owned;
    for (Window* s : list)
        if (s != owner && s->owner == owner->hwnd)
            owned.push_back(s);
    for (Window* o : owned)
    {
        list.erase(std::remove(list.begin(), list.end(), o), list.end());
        auto at = std::find(list.begin(), list.end(), owner);
        // An owned window that is not topmost stays behind the topmost band.
        if (!IsTopmost(o))
        {
            auto firstPlain = list.begin();
            while (firstPlain != list.end() && IsTopmost(*firstPlain))
                ++firstPlain;
            if (firstPlain > at)
                at = firstPlain;
        }
        list.insert(at, o);
    }
    for (Window* o : owned)
        MoveOwnedAbove(o);
}

void PlaceInZOrder(Window* w, HWND after, bool ownedFollow)
{
    Unlink(w);
    auto& list = Siblings(w);
    if (w->IsTopLevel())
    {
        if (after == HWND_TOPMOST)
            w->exStyle |= WS_EX_TOPMOST;
        else if (after == HWND_NOTOPMOST || after == HWND_BOTTOM)
            w->exStyle &= ~WS_EX_TOPMOST;
        if (after == HWND_BOTTOM)
            list.push_back(w);
        else if (IsSpecialInsertAfter(after))
            InsertTopLevelFront(w);
        else
        {
            Window* a = Get(after, false);
            auto it = a ? std::find(list.begin(), list.end(), a) : list.end();
            if (it == list.end())
                InsertTopLevelFront(w);
            else
            {
                // Keep the bands: a plain window never lands among the topmost ones.
                ++it;
                if (!IsTopmost(w))
                    while (it != list.end() && IsTopmost(*it))
                        ++it;
                list.insert(it, w);
            }
        }
        if (ownedFollow)
            MoveOwnedAbove(w);
        return;
    }
    if (after == HWND_BOTTOM)
        list.push_back(w);
    else if (IsSpecialInsertAfter(after))
        list.insert(list.begin(), w);
    else
    {
        Window* a = Get(after, false);
        auto it = a ? std::find(list.begin(), list.end(), a) : list.end();
        if (it == list.end())
            list.insert(list.begin(), w);
        else
            list.insert(it + 1, w);
    }
}

void SyncNativeZOrder()
{
    if (!DisplayIsActive())
        return;
    std::vector<display::NativeId> order;
    for (Window* w : Desktop()->children)
        if (w->native)
            order.push_back(w->native);
    display::GetDriver().SetZOrder(order);
}

display::Rect NativeRect(const Window* w)
{
    return display::Rect{w->rect.left, w->rect.top, w->rect.right, w->rect.bottom};
}

// A layered window shows nothing until its layering has been set once.
bool ShowsNatively(const Window* w)
{
    return (w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE) &&
           !((w->exStyle & WS_EX_LAYERED) && !w->layeredSet);
}

void SendShapeToNative(Window* w)
{
    if (!w->native)
        return;
    std::vector<display::Rect> rects;
    if (w->hasRegion)
    {
        w->region.ForEachRect([&](const raster::Rect& r) { rects.push_back({r.left, r.top, r.right, r.bottom}); });
        if (rects.empty())
            rects.push_back({0, 0, 0, 0}); // an empty region hides every pixel
    }
    display::GetDriver().SetShape(w->native, rects);
}

void MakeNative(Window* w)
{
    if (w->native || !w->IsTopLevel() || w->parent->isMessageRoot)
        return;
    StartDisplay();
    w->native = display::GetDriver().Create(NativeRect(w), NativeStyleOf(w), w->text);
    w->surface = std::make_unique<raster::OwnedSurface>();
    SyncSurfaceSize(w);
    if (w->hasRegion)
        SendShapeToNative(w);
    if (ShowsNatively(w))
        display::GetDriver().SetVisible(w->native, true);
}

void DropNative(Window* w)
{
    if (w->native)
        display::GetDriver().Destroy(w->native);
    w->native = 0;
    w->surface.reset();
    w->dirty.Clear();
}

// Takes a window and its descendants out of every table, without messages.
void Discard(Window* w)
{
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
    if (w->cls)
        --w->cls->windows;
    const HWND hwnd = w->hwnd;
    std::shared_ptr<Window> keep = RemoveWindow(hwnd); // freed when this scope ends
    ipc::ReleaseHandleValue(ValueOf(hwnd));
}

RECT ParentClientRect(const Window* w)
{
    const Window* p = w->parent;
    if (!p || p->isMessageRoot)
        return RECT{0, 0, 0, 0};
    if (p->isDesktop)
        return CurrentScreenLayout().workArea;
    return RECT{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
}

RECT ClientInParent(const Window* w)
{
    return RECT{w->rect.left + w->client.left, w->rect.top + w->client.top, w->rect.left + w->client.right,
                w->rect.top + w->client.bottom};
}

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
            id = c ? c->id : 0;
        }
        SendMessageA(parent, WM_PARENTNOTIFY, MAKELONG(event, id), reinterpret_cast<LPARAM>(child));
        h = parent;
    }
}

// Sends the size of the client area and its place (WM_SIZE, WM_MOVE) as DefWindowProc does.
void SendSizeAndMove(HWND hwnd)
{
    int cw = 0, ch = 0, cx = 0, cy = 0;
    DWORD style = 0;
    {
        Guard guard(Lock());
        Window* w = Get(hwnd, false);
        if (!w)
            return;
        cw = w->client.right - w->client.left;
        ch = w->client.bottom - w->client.top;
        const RECT c = ClientInParent(w);
        cx = c.left;
        cy = c.top;
        style = w->style;
    }
    const WPARAM type = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessageA(hwnd, WM_SIZE, type, MAKELONG(cw, ch));
    SendMessageA(hwnd, WM_MOVE, 0, MAKELONG(cx, cy));
}

struct PosChange
{
    bool ok = false;
    bool visibilityChanged = false;
    bool nowVisible = false;
    bool activate = false;
    bool repaint = false;
    bool changed = false;
    HWND parent = nullptr;
};

BOOL SetWindowPosOnThread(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);

bool IsMinMaxSized(const Window* w)
{
    return (w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD));
}

} // namespace

display::NativeWindowStyle NativeStyleOf(const Window* w)
{
    display::NativeWindowStyle s;
    s.decorated = false;
    s.topmost = IsTopmost(w);
    const bool appWindow = (w->exStyle & WS_EX_APPWINDOW) != 0;
    s.toolWindow = !appWindow && ((w->exStyle & WS_EX_TOOLWINDOW) || w->owner);
    s.popup = (w->style & WS_POPUP) && (w->style & WS_CAPTION) != WS_CAPTION && (w->exStyle & WS_EX_TOOLWINDOW);
    if (w->owner)
    {
        if (Window* o = Get(w->owner, false))
            s.owner = o->native;
    }
    return s;
}

MINMAXINFO GetMinMaxInfo(HWND hwnd)
{
    MINMAXINFO mmi{};
    DWORD style = 0, exStyle = 0;
    bool top = true;
    RECT parentClient{};
    {
        Guard guard(Lock());
        Window* w = Get(hwnd, false);
        if (!w)
            return mmi;
        style = w->style;
        exStyle = w->exStyle;
        top = w->IsTopLevel();
        parentClient = ParentClientRect(w);
    }
    const RECT frame = FrameInsets(style, exStyle);
    const RECT work = top ? CurrentScreenLayout().workArea : parentClient;
    const int fw = frame.left + frame.right;
    const int fh = frame.top + frame.bottom;
    const int edgeX = (style & WS_THICKFRAME) ? frame.left : 0;
    const int edgeY = (style & WS_THICKFRAME) ? frame.top : 0;
    mmi.ptMaxSize = POINT{work.right - work.left + 2 * edgeX, work.bottom - work.top + 2 * edgeY};
    mmi.ptMaxPosition = POINT{(top ? work.left : 0) - edgeX, (top ? work.top : 0) - edgeY};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    (void)fw;
    (void)fh;
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return mmi;
}

std::vector<HWND> TopLevelWindows()
{
    Guard guard(Lock());
    std::vector<HWND> out;
    for (Window* w : Desktop()->children)
        out.push_back(w->hwnd);
    return out;
}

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

bool HandleNativeChange(HWND hwnd)
{
    bool moved = false, close = false;
    display::Rect r;
    {
        Guard guard(Lock());
        Window* w = Get(hwnd, false);
        if (!w)
            return true;
        moved = w->nativeMovedPending;
        close = w->nativeClosePending;
        r = w->pendingNativeRect;
        w->nativeMovedPending = false;
        w->nativeClosePending = false;
        if (moved && r.left == w->rect.left && r.top == w->rect.top && r.Width() == w->Width() &&
            r.Height() == w->Height())
            moved = false;
    }
    if (moved)
    {
        t_fromNative = true;
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        t_fromNative = false;
    }
    if (close)
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
}

namespace
{

BOOL SetWindowPosOnThread(HWND hWnd, HWND after, int X, int Y, int cx, int cy, UINT flags)
{
    RECT oldRect{}, oldClientInParent{};
    bool wasVisible = false;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w)
            return FALSE;
        if (w->isDesktop)
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        oldRect = w->rect;
        oldClientInParent = ClientInParent(w);
        wasVisible = (w->style & WS_VISIBLE) != 0;
        if ((flags & SWP_SHOWWINDOW) && (flags & SWP_HIDEWINDOW))
            flags &= ~SWP_HIDEWINDOW;
        if ((flags & SWP_SHOWWINDOW) && wasVisible)
            flags &= ~SWP_SHOWWINDOW;
        if ((flags & SWP_HIDEWINDOW) && !wasVisible)
            flags &= ~SWP_HIDEWINDOW;
        if (after == hWnd)
            flags |= SWP_NOZORDER;
        if (!w->IsTopLevel() && (after == HWND_TOPMOST || after == HWND_NOTOPMOST))
            after = HWND_TOP;
        if (!(flags & SWP_NOZORDER) && !IsSpecialInsertAfter(after))
        {
            Window* a = Get(after, false);
            if (!a || a->parent != w->parent)
            {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
        }
        if (!w->IsTopLevel() || (w->exStyle & WS_EX_NOACTIVATE))
            flags |= SWP_NOACTIVATE;
    }
    if (flags & SWP_NOMOVE)
    {
        X = oldRect.left;
        Y = oldRect.top;
    }
    if (flags & SWP_NOSIZE)
    {
        cx = oldRect.right - oldRect.left;
        cy = oldRect.bottom - oldRect.top;
    }
    WINDOWPOS wp{hWnd, after, X, Y, cx, cy, flags};
    if (!(flags & SWP_NOSENDCHANGING))
    {
        SendMessageA(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!IsWindow(hWnd))
            return FALSE;
    }
    flags = wp.flags;
    if (flags & SWP_NOMOVE)
    {
        wp.x = oldRect.left;
        wp.y = oldRect.top;
    }
    if (flags & SWP_NOSIZE)
    {
        wp.cx = oldRect.right - oldRect.left;
        wp.cy = oldRect.bottom - oldRect.top;
    }
    wp.cx = std::max(0, wp.cx);
    wp.cy = std::max(0, wp.cy);
    const RECT newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    const bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
    const bool sized = (newRect.right - newRect.left) != (oldRect.right - oldRect.left) ||
                       (newRect.bottom - newRect.top) != (oldRect.bottom - oldRect.top);
    if (!moved)
        flags |= SWP_NOMOVE;
    if (!sized)
        flags |= SWP_NOSIZE;

    RECT newClient{oldClientInParent.left + (newRect.left - oldRect.left),
                   oldClientInParent.top + (newRect.top - oldRect.top),
                   oldClientInParent.right + (newRect.left - oldRect.left),
                   oldClientInParent.bottom + (newRect.top - oldRect.top)};
    if (sized || (flags & SWP_FRAMECHANGED))
    {
        NCCALCSIZE_PARAMS p{};
        p.rgrc[0] = newRect;
        p.rgrc[1] = oldRect;
        p.rgrc[2] = oldClientInParent;
        p.lppos = &wp;
        SendMessageA(hWnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
        newClient = p.rgrc[0];
    }
    // The client area stays inside the window.
    newClient.left = std::clamp(newClient.left, newRect.left, newRect.right);
    newClient.right = std::clamp(newClient.right, newClient.left, newRect.right);
    newClient.top = std::clamp(newClient.top, newRect.top, newRect.bottom);
    newClient.bottom = std::clamp(newClient.bottom, newClient.top, newRect.bottom);

    PosChange change;
    bool clientMoved = false, clientSized = false;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd, false);
        if (!w)
            return FALSE;
        const RECT oldClient = w->client;
        const UINT classStyle = w->cls ? w->cls->style : 0;
        w->rect = newRect;
        w->client = RECT{newClient.left - newRect.left, newClient.top - newRect.top, newClient.right - newRect.left,
                         newClient.bottom - newRect.top};
        clientMoved = newClient.left != oldClientInParent.left || newClient.top != oldClientInParent.top;
        clientSized = (newClient.right - newClient.left) != (oldClientInParent.right - oldClientInParent.left) ||
                      (newClient.bottom - newClient.top) != (oldClientInParent.bottom - oldClientInParent.top);
        bool zChanged = false;
        if (!(flags & SWP_NOZORDER))
        {
            const std::vector<Window*> before = w->parent->children;
            const DWORD exBefore = w->exStyle;
            PlaceInZOrder(w, after, !(flags & SWP_NOOWNERZORDER));
            zChanged = before != w->parent->children || exBefore != w->exStyle;
        }
        if (flags & SWP_SHOWWINDOW)
            w->style |= WS_VISIBLE;
        if (flags & SWP_HIDEWINDOW)
            w->style &= ~WS_VISIBLE;
        const bool nowVisible = (w->style & WS_VISIBLE) != 0;
        change.visibilityChanged = nowVisible != wasVisible;
        change.nowVisible = nowVisible;
        change.parent = w->parent ? w->parent->hwnd : nullptr;
        change.changed = moved || sized || change.visibilityChanged || zChanged || clientMoved || clientSized ||
                         (flags & SWP_FRAMECHANGED);

        if (w->IsTopLevel() && w->native)
        {
            display::Driver& d = display::GetDriver();
            if ((moved || sized) && !t_fromNative)
                d.SetRect(w->native, NativeRect(w));
            if (sized)
                SyncSurfaceSize(w);
            if (zChanged)
            {
                d.SetStyle(w->native, NativeStyleOf(w));
                SyncNativeZOrder();
            }
            if (change.visibilityChanged)
                d.SetVisible(w->native, ShowsNatively(w));
        }

        if (!(flags & SWP_NOREDRAW) && change.changed)
        {
            const raster::Rect whole(0, 0, w->Width(), w->Height());
            if (w->IsTopLevel())
            {
                if (change.visibilityChanged && nowVisible)
                    InvalidateWindowArea(w, raster::Region(whole), true, true, true);
                else if (nowVisible && (sized || (flags & SWP_FRAMECHANGED)))
                {
                    const bool redrawAll = (flags & SWP_NOCOPYBITS) ||
                                           ((classStyle & CS_HREDRAW) && (newRect.right - newRect.left) != (oldRect.right - oldRect.left)) ||
                                           ((classStyle & CS_VREDRAW) && (newRect.bottom - newRect.top) != (oldRect.bottom - oldRect.top)) ||
                                           w->client.left != oldClient.left || w->client.top != oldClient.top;
                    raster::Region area(ToRect(w->client));
                    if (!redrawAll)
                        area -= raster::Region(ToRect(oldClient));
                    InvalidateWindowArea(w, area, true, true, true);
                }
            }
            else if (w->parent && !w->parent->isMessageRoot)
            {
                if (wasVisible && IsVisibleChain(w->parent))
                {
                    // What the window covered is the parent's (and its other children's) again.
                    Window* p = w->parent;
                    raster::Region old(raster::Rect(oldRect.left + p->client.left, oldRect.top + p->client.top,
                                                    oldRect.right + p->client.left, oldRect.bottom + p->client.top));
                    InvalidateWindowArea(p, old, true, false, true);
                }
                if (nowVisible)
                    InvalidateWindowArea(w, raster::Region(whole), true, true, true);
            }
            // The frame is drawn again whenever the window appears or changes its size or frame,
            // even a window without one (its procedure may draw one of its own).
            if (nowVisible && (change.visibilityChanged || sized || (flags & SWP_FRAMECHANGED)))
                w->ncPaintPending = true;
            // What this call uncovered is erased at once; a window that only changed its place
            // in the Z order on its own surface has nothing new to show.
            change.repaint = !w->IsTopLevel() || change.visibilityChanged || sized || (flags & SWP_FRAMECHANGED);
        }
        change.activate = !(flags & SWP_NOACTIVATE) && nowVisible && w->IsTopLevel() && !w->parent->isMessageRoot;
        GeometryChanged(w);
    }

    if (change.visibilityChanged)
        input::OnWindowVisibilityChanged(hWnd, change.nowVisible);
    if (change.activate)
        SetActiveWindow(hWnd);
    if (!change.changed)
        return TRUE; // nothing changed: no WM_WINDOWPOSCHANGED, as on Windows
    if (change.repaint && change.nowVisible && !(flags & SWP_DEFERERASE))
        EraseNow(hWnd, true);
    if (change.repaint && change.parent && !(flags & SWP_DEFERERASE))
    {
        bool parentOurs = false;
        {
            Guard guard(Lock());
            Window* p = Get(change.parent, false);
            parentOurs = p && !p->isDesktop && p->thread == std::this_thread::get_id();
        }
        if (parentOurs)
            EraseNow(change.parent, true);
    }

    wp.x = newRect.left;
    wp.y = newRect.top;
    wp.cx = newRect.right - newRect.left;
    wp.cy = newRect.bottom - newRect.top;
    wp.flags = flags;
    if (!clientMoved)
        wp.flags |= SWP_NOCLIENTMOVE;
    if (!clientSized)
        wp.flags |= SWP_NOCLIENTSIZE;
    SendMessageA(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return TRUE;
}

// The rectangle a minimised, maximised or restored window takes.
RECT MinimizedRect(const Window* w)
{
    const int cw = GetSystemMetrics(SM_CXMINIMIZED);
    const int ch = GetSystemMetrics(SM_CYMINIMIZED);
    if (w->minPos.x != -1 || w->minPos.y != -1)
        return RECT{w->minPos.x, w->minPos.y, w->minPos.x + cw, w->minPos.y + ch};
    if (w->IsTopLevel())
        return RECT{-32000, -32000, -32000 + cw, -32000 + ch};
    const RECT pc = ParentClientRect(w);
    return RECT{0, pc.bottom - ch, cw, pc.bottom};
}

// Minimises, maximises or restores; returns the flags for the SetWindowPos that follows.
bool ChangeState(HWND hwnd, int cmd, RECT& target)
{
    enum
    {
        Min,
        Max,
        Restore
    } want;
    if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE || cmd == SW_FORCEMINIMIZE)
        want = Min;
    else if (cmd == SW_SHOWMAXIMIZED)
        want = Max;
    else
        want = Restore;

    bool fromMinimized = false;
    {
        Guard guard(Lock());
        Window* w = Get(hwnd, false);
        if (!w)
            return false;
        fromMinimized = (w->style & WS_MINIMIZE) != 0;
        if (want == Min && fromMinimized)
            return false;
        if (want == Max && (w->style & WS_MAXIMIZE))
            return false;
        if (want == Restore && !(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
            return false;
    }
    if (want == Restore && fromMinimized && !SendMessageA(hwnd, WM_QUERYOPEN, 0, 0))
        return false;
    MINMAXINFO mmi{};
    bool needMax = want == Max;
    {
        Guard guard(Lock());
        Window* w = Get(hwnd, false);
        if (w && want == Restore && fromMinimized && w->restoreMaximized)
            needMax = true;
    }
    if (needMax)
        mmi = GetMinMaxInfo(hwnd);
    Guard guard(Lock());
    Window* w = Get(hwnd, false);
    if (!w)
        return false;
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
        w->normalRect = w->rect;
    switch (want)
    {
    case Min:
        w->restoreMaximized = (w->style & WS_MAXIMIZE) != 0;
        w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        target = MinimizedRect(w);
        break;
    case Max:
        w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        target = RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                      mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
        break;
    case Restore:
        if (needMax)
        {
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            target = RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                          mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
        }
        else
        {
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            target = w->normalRect;
        }
        w->restoreMaximized = false;
        break;
    }
    if (w->native)
        display::GetDriver().SetVisible(w->native, ShowsNatively(w));
    return true;
}

BOOL ShowWindowOnThread(HWND hWnd, int nCmdShow)
{
    bool wasVisible = false, child = false, iconic = false;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w || w->isDesktop)
            return FALSE;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        child = !w->IsTopLevel();
        iconic = (w->style & WS_MINIMIZE) != 0;
    }
    const BOOL result = wasVisible ? TRUE : FALSE;
    bool activate = !child;
    bool stateChange = false;
    UINT flags = SWP_NOZORDER;
    switch (nCmdShow)
    {
    case SW_HIDE:
        if (!wasVisible)
            return FALSE;
        SendMessageA(hWnd, WM_SHOWWINDOW, FALSE, 0);
        if (IsWindow(hWnd))
            SetWindowPosOnThread(hWnd, nullptr, 0, 0, 0, 0,
                                 flags | SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        return result;
    case SW_SHOWNA:
        activate = false;
        break;
    case SW_SHOWNOACTIVATE:
        // Shown in its most recent size and position: a minimised window comes back.
        activate = false;
        stateChange = iconic;
        break;
    case SW_SHOW:
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        activate = false;
        stateChange = true;
        break;
    default: // SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED, SW_SHOWNORMAL, SW_RESTORE, SW_SHOWDEFAULT
        stateChange = true;
        break;
    }
    flags |= SWP_SHOWWINDOW;
    if (!activate)
        flags |= SWP_NOACTIVATE;
    RECT r{};
    if (stateChange && ChangeState(hWnd, nCmdShow == SW_SHOWNOACTIVATE ? SW_RESTORE : nCmdShow, r))
    {
        if (!wasVisible)
            SendMessageA(hWnd, WM_SHOWWINDOW, TRUE, 0);
        if (IsWindow(hWnd))
            SetWindowPosOnThread(hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 flags | SWP_FRAMECHANGED | SWP_NOCOPYBITS);
        return result;
    }
    if (wasVisible && !activate)
        return result; // nothing to change
    if (!wasVisible)
        SendMessageA(hWnd, WM_SHOWWINDOW, TRUE, 0);
    if (IsWindow(hWnd))
        SetWindowPosOnThread(hWnd, nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE);
    return result;
}

Window* ChildAt(Window* parent, POINT clientPt, UINT cwpFlags, bool sameThreadHitTest)
{
    for (Window* c : parent->children)
    {
        if ((cwpFlags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE))
            continue;
        if ((cwpFlags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED))
            continue;
        if ((cwpFlags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT))
            continue;
        const RECT& r = c->rect;
        if (clientPt.x < r.left || clientPt.x >= r.right || clientPt.y < r.top || clientPt.y >= r.bottom)
            continue;
        if (c->hasRegion && !c->region.Contains(clientPt.x - r.left, clientPt.y - r.top))
            continue;
        (void)sameThreadHitTest;
        return c;
    }
    return nullptr;
}

bool ContainsScreenPoint(const Window* w, POINT pt)
{
    const POINT o = WindowOrigin(w);
    const int x = pt.x - o.x, y = pt.y - o.y;
    if (x < 0 || y < 0 || x >= w->Width() || y >= w->Height())
        return false;
    return !w->hasRegion || w->region.Contains(x, y);
}

bool ClassMatches(const Window* w, LPCSTR cls)
{
    if (!cls)
        return true;
    if (!w->cls)
        return false;
    if (IS_INTRESOURCE(cls))
        return w->cls->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(cls));
    return NameEquals(w->cls->name, cls);
}

void CollectDescendants(const Window* w, std::vector<HWND>& out)
{
    for (const Window* c : w->children)
    {
        out.push_back(c->hwnd);
        CollectDescendants(c, out);
    }
}

Prop* FindProp(Window* w, LPCSTR name)
{
    for (Prop& p : w->props)
    {
        if (IS_INTRESOURCE(name))
        {
            if (p.name.empty() && p.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name)))
                return &p;
        }
        else if (!p.name.empty() && NameEquals(p.name, name))
            return &p;
    }
    return nullptr;
}

bool ReadExtra(const Window* w, int index, LONG_PTR& out)
{
    const size_t at = static_cast<size_t>(index);
    if (at + sizeof(LONG_PTR) <= w->extra.size())
    {
        std::memcpy(&out, w->extra.data() + at, sizeof out);
        return true;
    }
    if (at + sizeof(LONG) <= w->extra.size())
    {
        LONG v;
        std::memcpy(&v, w->extra.data() + at, sizeof v);
        out = v;
        return true;
    }
    return false;
}

bool WriteExtra(Window* w, int index, LONG_PTR value, LONG_PTR& old)
{
    const size_t at = static_cast<size_t>(index);
    if (at + sizeof(LONG_PTR) <= w->extra.size())
    {
        std::memcpy(&old, w->extra.data() + at, sizeof old);
        std::memcpy(w->extra.data() + at, &value, sizeof value);
        return true;
    }
    if (at + sizeof(LONG) <= w->extra.size())
    {
        LONG o;
        const LONG v = static_cast<LONG>(value);
        std::memcpy(&o, w->extra.data() + at, sizeof o);
        std::memcpy(w->extra.data() + at, &v, sizeof v);
        old = o;
        return true;
    }
    return false;
}

struct DeferList
{
    std::vector<WINDOWPOS> items;
};

// Sets ERROR_INVALID_PARAMETER where a required pointer argument is missing.
bool MissingArg(const void* p)
{
    if (p)
        return false;
    SetLastError(ERROR_INVALID_PARAMETER);
    return true;
}

// The WORD at nIndex lies wholly within the window's extra bytes; else ERROR_INVALID_INDEX.
bool ExtraWordFits(const Window* w, int nIndex)
{
    if (nIndex >= 0 && static_cast<size_t>(nIndex) + sizeof(WORD) <= w->extra.size())
        return true;
    SetLastError(ERROR_INVALID_INDEX);
    return false;
}

// Moves a point by the client area's screen origin: client to screen, or back.
BOOL ShiftByClientOrigin(HWND hWnd, LPPOINT lpPoint, bool toScreen)
{
    if (!lpPoint)
        return FALSE;
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return FALSE;
    const POINT o = ClientOrigin(w);
    if (toScreen)
    {
        lpPoint->x += o.x;
        lpPoint->y += o.y;
    }
    else
    {
        lpPoint->x -= o.x;
        lpPoint->y -= o.y;
    }
    return TRUE;
}

bool IsForeign(HWND hwnd)
{
    const auto v = reinterpret_cast<uintptr_t>(hwnd);
    return v != 0 && v <= 0xFFFFFFFFu && ipc::IsForeignHandle(static_cast<uint32_t>(v));
}

} // namespace

} // namespace win32::wnd

// ---------------------------------------------------------------------------------------------

HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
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
                nWidth = (work.right - work.left) * 3 / 4;
                nHeight = (work.bottom - work.top) * 3 / 4;
            }
            else
                nWidth = nHeight = 0;
        }
        nWidth = std::max(0, nWidth);
        nHeight = std::max(0, nHeight);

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
        w->client = RECT{0, 0, nWidth, nHeight};
        w->normalRect = w->rect;
        w->id = reinterpret_cast<UINT_PTR>(hMenu);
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
        MakeNative(w.get());
        if (parent->isDesktop)
            SyncNativeZOrder();
    }
    const HWND hwnd = w->hwnd;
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
        const MINMAXINFO mmi = GetMinMaxInfo(hwnd);
        Guard guard(Lock());
        if (Window* win = Get(hwnd, false))
        {
            const int cw = std::clamp<int>(cs.cx, std::min(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x), mmi.ptMaxTrackSize.x);
            const int ch = std::clamp<int>(cs.cy, std::min(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y), mmi.ptMaxTrackSize.y);
            if (cw != cs.cx || ch != cs.cy)
            {
                cs.cx = cw;
                cs.cy = ch;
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

    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)))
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
        if (Window* win = Get(hwnd, false))
            nc = win->rect;
    }
    const RECT windowRect = nc;
    SendMessageA(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&nc));
    {
        Guard guard(Lock());
        Window* win = Get(hwnd, false);
        if (!win)
            return nullptr;
        nc.left = std::clamp(nc.left, windowRect.left, windowRect.right);
        nc.right = std::clamp(nc.right, nc.left, windowRect.right);
        nc.top = std::clamp(nc.top, windowRect.top, windowRect.bottom);
        nc.bottom = std::clamp(nc.bottom, nc.top, windowRect.bottom);
        win->client = RECT{nc.left - windowRect.left, nc.top - windowRect.top, nc.right - windowRect.left,
                           nc.bottom - windowRect.top};
    }
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
    {
        DestroyWindow(hwnd);
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    SendSizeAndMove(hwnd);
    if (dwStyle & WS_CHILD)
        SendParentNotify(hwnd, WM_CREATE);
    if (!IsWindow(hwnd))
        return nullptr;
    if (wantVisible)
    {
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
        if (w->destroying)
            return TRUE;
        w->destroying = true;
        visible = (w->style & WS_VISIBLE) != 0;
        for (Window* s : AllWindows())
            if (s->owner == hWnd && s->IsTopLevel())
                owned.push_back(s->hwnd);
    }
    std::vector<HWND> subtree{hWnd};
    {
        Guard guard(Lock());
        CollectDescendants(Get(hWnd, false), subtree);
    }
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
            ours = ow && ow->thread == std::this_thread::get_id();
            if (ow && !ours)
                ow->owner = nullptr;
        }
        if (ours)
            DestroyWindow(o);
    }
    // WM_DESTROY parents first, WM_NCDESTROY children first.
    {
        Guard guard(Lock());
        subtree.clear();
        subtree.push_back(hWnd);
        if (Window* w = Get(hWnd, false))
            CollectDescendants(w, subtree);
    }
    for (HWND h : subtree)
    {
        KillWindowTimers(h);
        if (IsWindow(h))
            SendMessageA(h, WM_DESTROY, 0, 0);
    }
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        if (IsWindow(*it))
            SendMessageA(*it, WM_NCDESTROY, 0, 0);
    {
        Guard guard(Lock());
        if (Window* w = Get(hWnd, false))
        {
            Window* parent = w->parent;
            Discard(w);
            if (parent && parent->isDesktop)
                SyncNativeZOrder();
        }
    }
    return TRUE;
}

BOOL IsWindow(HWND hWnd)
{
    {
        Guard guard(Lock());
        if (Get(hWnd, false))
            return TRUE;
    }
    return IsForeign(hWnd) ? TRUE : FALSE;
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

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    if (IsForeign(hWnd))
    {
        bool ok = false;
        return ipc::SendToForeignWindow(hWnd, ipc::kMsgShowWindow, static_cast<WPARAM>(nCmdShow), 0, 5000, &ok) != 0
                   ? TRUE
                   : FALSE;
    }
    bool ok = false;
    const LRESULT r = win32::CallOnWindowThread(
        hWnd, [&] { return static_cast<LRESULT>(ShowWindowOnThread(hWnd, nCmdShow)); }, &ok);
    return ok && r ? TRUE : FALSE;
}

BOOL ShowWindowAsync(HWND hWnd, int nCmdShow)
{
    bool same = false;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w)
            return FALSE;
        same = w->thread == std::this_thread::get_id();
    }
    if (same)
        return ShowWindow(hWnd, nCmdShow);
    std::thread([hWnd, nCmdShow] { ShowWindow(hWnd, nCmdShow); }).detach();
    return TRUE;
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    bool ok = false;
    const LRESULT r = win32::CallOnWindowThread(
        hWnd, [&] { return static_cast<LRESULT>(SetWindowPosOnThread(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags)); },
        &ok);
    return ok && r ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hWnd)
{
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL CloseWindow(HWND hWnd)
{
    if (!IsWindow(hWnd))
        return FALSE;
    ShowWindow(hWnd, SW_MINIMIZE);
    return TRUE;
}

BOOL OpenIcon(HWND hWnd)
{
    if (!IsWindow(hWnd))
        return FALSE;
    ShowWindow(hWnd, SW_RESTORE);
    return TRUE;
}

HDWP BeginDeferWindowPos(int nNumWindows)
{
    if (nNumWindows < 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return new DeferList;
}

HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags)
{
    if (!hWinPosInfo || !IsWindow(hWnd))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    static_cast<DeferList*>(hWinPosInfo)->items.push_back(WINDOWPOS{hWnd, hWndInsertAfter, x, y, cx, cy, uFlags});
    return hWinPosInfo;
}

BOOL EndDeferWindowPos(HDWP hWinPosInfo)
{
    if (!hWinPosInfo)
        return FALSE;
    std::unique_ptr<DeferList> list(static_cast<DeferList*>(hWinPosInfo));
    BOOL ok = TRUE;
    for (const WINDOWPOS& p : list->items)
        if (!SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags))
            ok = FALSE;
    return ok;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    if (MissingArg(lpRect))
        return FALSE;
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return FALSE;
    if (w->isDesktop)
    {
        *lpRect = CurrentScreenLayout().primary;
        return TRUE;
    }
    const POINT o = WindowOrigin(w);
    *lpRect = RECT{o.x, o.y, o.x + w->Width(), o.y + w->Height()};
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    if (MissingArg(lpRect))
        return FALSE;
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return FALSE;
    if (w->isDesktop)
    {
        const RECT s = CurrentScreenLayout().primary;
        *lpRect = RECT{0, 0, s.right - s.left, s.bottom - s.top};
        return TRUE;
    }
    *lpRect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle)
{
    if (MissingArg(lpRect))
        return FALSE;
    const RECT f = FrameInsets(dwStyle, dwExStyle);
    lpRect->left -= f.left;
    lpRect->top -= f.top + (bMenu ? GetSystemMetrics(SM_CYMENU) : 0);
    lpRect->right += f.right;
    lpRect->bottom += f.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu)
{
    return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* lpwndpl)
{
    if (MissingArg(lpwndpl))
        return FALSE;
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return FALSE;
    lpwndpl->length = sizeof(WINDOWPLACEMENT);
    lpwndpl->flags = w->restoreMaximized ? WPF_RESTORETOMAXIMIZED : 0;
    if (w->style & WS_MINIMIZE)
        lpwndpl->showCmd = SW_SHOWMINIMIZED;
    else if (w->style & WS_MAXIMIZE)
        lpwndpl->showCmd = SW_SHOWMAXIMIZED;
    else
        lpwndpl->showCmd = SW_SHOWNORMAL;
    lpwndpl->ptMinPosition = w->minPos;
    lpwndpl->ptMaxPosition = w->maxPos;
    lpwndpl->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normalRect : w->rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* lpwndpl)
{
    if (MissingArg(lpwndpl))
        return FALSE;
    bool restored = false;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w)
            return FALSE;
        w->normalRect = lpwndpl->rcNormalPosition;
        if (lpwndpl->flags & WPF_SETMINPOSITION)
            w->minPos = lpwndpl->ptMinPosition;
        w->maxPos = lpwndpl->ptMaxPosition;
        restored = !(w->style & (WS_MINIMIZE | WS_MAXIMIZE));
    }
    if (restored)
    {
        const RECT& r = lpwndpl->rcNormalPosition;
        SetWindowPos(hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hWnd, static_cast<int>(lpwndpl->showCmd));
    if (lpwndpl->flags & WPF_RESTORETOMAXIMIZED)
    {
        Guard guard(Lock());
        if (Window* w = Get(hWnd, false))
            if (w->style & WS_MINIMIZE)
                w->restoreMaximized = true;
    }
    return TRUE;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString)
{
    if (!IsWindow(hWnd))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageA(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : "")) ? TRUE : FALSE;
}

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
            const size_t n = std::min(w->text.size(), static_cast<size_t>(nMaxCount - 1));
            std::memcpy(lpString, w->text.data(), n);
            lpString[n] = '\0';
            return static_cast<int>(n);
        }
    }
    return static_cast<int>(SendMessageA(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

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

HWND GetParent(HWND hWnd)
{
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return nullptr;
    if (w->IsChild())
        return w->parent->hwnd;
    if ((w->style & WS_POPUP) && w->owner)
        return w->owner;
    return nullptr;
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent)
{
    EnsureSystem();
    HWND oldParent = nullptr;
    {
        Guard guard(Lock());
        Window* w = Get(hWndChild);
        if (!w || w->isDesktop)
            return nullptr;
        Window* np = hWndNewParent == HWND_MESSAGE ? MessageRoot() : hWndNewParent ? Get(hWndNewParent) : Desktop();
        if (!np)
            return nullptr;
        if (np == w || IsAncestor(w, np))
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        oldParent = w->parent ? w->parent->hwnd : nullptr;
        if (!oldParent && w->parent && w->parent->isDesktop)
            oldParent = Desktop()->hwnd;
        if (w->parent == np)
            return oldParent;
        const bool visible = IsVisibleChain(w);
        if (visible && w->parent && !w->parent->isDesktop && !w->parent->isMessageRoot)
        {
            Window* p = w->parent;
            raster::Region old(raster::Rect(w->rect.left + p->client.left, w->rect.top + p->client.top,
                                            w->rect.right + p->client.left, w->rect.bottom + p->client.top));
            InvalidateWindowArea(p, old, true, false, true);
        }
        ForgetPaintState(w);
        const bool wasTop = w->IsTopLevel() && w->native;
        Unlink(w);
        w->parent = np;
        if (np->isDesktop)
            InsertTopLevelFront(w);
        else
            np->children.insert(np->children.begin(), w);
        if (wasTop && !w->IsTopLevel())
            DropNative(w);
        if (w->IsTopLevel() && !w->native && np->isDesktop)
            MakeNative(w);
        if (np->isDesktop)
            SyncNativeZOrder();
        if (IsVisibleChain(w))
            InvalidateWindowArea(w, raster::Region(raster::Rect(0, 0, w->Width(), w->Height())), true, true, true);
        // Descendants of a window that changed its top-level window draw into another surface.
        std::vector<HWND> moved;
        CollectDescendants(w, moved);
        for (HWND h : moved)
            if (Window* d = Get(h, false))
                ForgetPaintState(d);
        GeometryChanged(w);
    }
    return oldParent;
}

HWND GetAncestor(HWND hwnd, UINT gaFlags)
{
    Guard guard(Lock());
    Window* w = Get(hwnd);
    if (!w || w->isDesktop)
        return nullptr;
    switch (gaFlags)
    {
    case GA_PARENT:
        if (w->parent && w->parent->isDesktop)
            return Desktop()->hwnd;
        return w->parent ? w->parent->hwnd : nullptr;
    case GA_ROOT:
    case GA_ROOTOWNER: {
        while (w->parent && !w->IsTopLevel())
            w = w->parent;
        if (gaFlags == GA_ROOTOWNER)
            while (w->owner)
            {
                Window* o = Get(w->owner, false);
                if (!o)
                    break;
                w = o;
            }
        return w->hwnd;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetWindow(HWND hWnd, UINT uCmd)
{
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return nullptr;
    switch (uCmd)
    {
    case GW_CHILD:
        return w->children.empty() ? nullptr : w->children.front()->hwnd;
    case GW_OWNER:
        return w->owner;
    case GW_HWNDFIRST:
    case GW_HWNDLAST:
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        if (!w->parent)
            return nullptr;
        const auto& list = w->parent->children;
        if (list.empty())
            return nullptr;
        if (uCmd == GW_HWNDFIRST)
            return list.front()->hwnd;
        if (uCmd == GW_HWNDLAST)
            return list.back()->hwnd;
        auto it = std::find(list.begin(), list.end(), w);
        if (it == list.end())
            return nullptr;
        if (uCmd == GW_HWNDNEXT)
            return it + 1 == list.end() ? nullptr : (*(it + 1))->hwnd;
        return it == list.begin() ? nullptr : (*(it - 1))->hwnd;
    }
    case GW_ENABLEDPOPUP:
        for (Window* s : Desktop()->children)
            if (s->owner == hWnd && (s->style & WS_VISIBLE) && !(s->style & WS_DISABLED))
                return s->hwnd;
        return nullptr;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetTopWindow(HWND hWnd)
{
    if (!hWnd)
    {
        Guard guard(Lock());
        return Desktop()->children.empty() ? nullptr : Desktop()->children.front()->hwnd;
    }
    return GetWindow(hWnd, GW_CHILD);
}

HWND GetDesktopWindow()
{
    EnsureSystem();
    Guard guard(Lock());
    return Desktop()->hwnd;
}

HWND GetLastActivePopup(HWND hWnd)
{
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return nullptr;
    if (w->lastActivePopup)
        if (Window* p = Get(w->lastActivePopup, false))
            if ((p->style & WS_VISIBLE) && !(p->style & WS_DISABLED) && p->owner == hWnd)
                return p->hwnd;
    return hWnd;
}

BOOL IsChild(HWND hWndParent, HWND hWnd)
{
    Guard guard(Lock());
    Window* parent = Get(hWndParent, false);
    Window* w = Get(hWnd, false);
    if (!parent || !w)
        return FALSE;
    while (w->IsChild())
    {
        w = w->parent;
        if (w == parent)
            return TRUE;
    }
    return FALSE;
}

HWND FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow)
{
    Guard guard(Lock());
    Window* parent = !hWndParent ? Desktop() : hWndParent == HWND_MESSAGE ? MessageRoot() : Get(hWndParent);
    if (!parent)
        return nullptr;
    bool started = hWndChildAfter == nullptr;
    for (Window* c : parent->children)
    {
        if (!started)
        {
            started = c->hwnd == hWndChildAfter;
            continue;
        }
        if (!ClassMatches(c, lpszClass))
            continue;
        if (lpszWindow && !NameEquals(c->text, lpszWindow))
            continue;
        return c->hwnd;
    }
    return nullptr;
}

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName)
{
    return FindWindowExA(nullptr, nullptr, lpClassName, lpWindowName);
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (!lpEnumFunc)
        return FALSE;
    for (HWND h : TopLevelWindows())
        if (IsWindow(h) && !lpEnumFunc(h, lParam))
            return FALSE;
    return TRUE;
}

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (!lpEnumFunc)
        return FALSE;
    std::vector<HWND> list;
    {
        Guard guard(Lock());
        Window* parent = hWndParent ? Get(hWndParent) : Desktop();
        if (!parent)
            return FALSE;
        CollectDescendants(parent, list);
    }
    for (HWND h : list)
        if (IsWindow(h) && !lpEnumFunc(h, lParam))
            return FALSE;
    return TRUE;
}

BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam)
{
    if (!lpfn)
        return FALSE;
    std::vector<HWND> list;
    {
        Guard guard(Lock());
        for (Window* w : Desktop()->children)
            if (w->threadId == dwThreadId)
                list.push_back(w->hwnd);
    }
    for (HWND h : list)
        if (IsWindow(h) && !lpfn(h, lParam))
            return FALSE;
    return list.empty() ? FALSE : TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    return ShiftByClientOrigin(hWnd, lpPoint, true);
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    return ShiftByClientOrigin(hWnd, lpPoint, false);
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    Guard guard(Lock());
    POINT from{0, 0}, to{0, 0};
    if (hWndFrom)
    {
        Window* w = Get(hWndFrom);
        if (!w)
            return 0;
        from = ClientOrigin(w);
    }
    if (hWndTo)
    {
        Window* w = Get(hWndTo);
        if (!w)
            return 0;
        to = ClientOrigin(w);
    }
    const LONG dx = from.x - to.x, dy = from.y - to.y;
    if (lpPoints)
        for (UINT i = 0; i < cPoints; ++i)
        {
            lpPoints[i].x += dx;
            lpPoints[i].y += dy;
        }
    SetLastError(ERROR_SUCCESS);
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

HWND WindowFromPoint(POINT Point)
{
    // Candidates front to back; a window of this thread that answers HTTRANSPARENT lets the
    // point through to what lies below it.
    std::vector<HWND> tops;
    {
        Guard guard(Lock());
        for (Window* w : Desktop()->children)
            if ((w->style & WS_VISIBLE) && !(w->style & WS_MINIMIZE) && ContainsScreenPoint(w, Point))
                tops.push_back(w->hwnd);
    }
    for (HWND top : tops)
    {
        HWND found = nullptr;
        std::vector<HWND> skipped;
        for (int guardCount = 0; guardCount < 64; ++guardCount)
        {
            HWND candidate = nullptr;
            bool sameThread = false;
            {
                Guard guard(Lock());
                Window* w = Get(top, false);
                if (!w || !ContainsScreenPoint(w, Point))
                    break;
                // Descend through visible, enabled children that hold the point.
                for (;;)
                {
                    const POINT co = ClientOrigin(w);
                    const POINT local{Point.x - co.x, Point.y - co.y};
                    const bool inClient = local.x >= 0 && local.y >= 0 &&
                                          local.x < w->client.right - w->client.left &&
                                          local.y < w->client.bottom - w->client.top;
                    if (!inClient)
                        break;
                    Window* next = nullptr;
                    for (Window* c : w->children)
                    {
                        if (!(c->style & WS_VISIBLE))
                            continue;
                        if (std::find(skipped.begin(), skipped.end(), c->hwnd) != skipped.end())
                            continue;
                        if (!ContainsScreenPoint(c, Point))
                            continue;
                        next = c;
                        break;
                    }
                    if (!next || (next->style & WS_DISABLED))
                        break; // a disabled child leaves the point to its parent
                    w = next;
                }
                candidate = w->hwnd;
                sameThread = w->thread == std::this_thread::get_id();
            }
            if (sameThread && candidate != top &&
                SendMessageA(candidate, WM_NCHITTEST, 0, MAKELONG(Point.x, Point.y)) == HTTRANSPARENT)
            {
                skipped.push_back(candidate);
                continue;
            }
            found = candidate;
            break;
        }
        if (found)
            return found;
    }
    return nullptr;
}

HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags)
{
    Guard guard(Lock());
    Window* w = Get(hwnd);
    if (!w)
        return nullptr;
    if (!w->isDesktop)
    {
        const POINT co = ClientOrigin(w);
        const POINT wo = WindowOrigin(w);
        const int x = pt.x + co.x - wo.x, y = pt.y + co.y - wo.y;
        if (x < 0 || y < 0 || x >= w->Width() || y >= w->Height())
            return nullptr;
    }
    Window* c = ChildAt(w, pt, flags, false);
    return c ? c->hwnd : hwnd;
}

HWND ChildWindowFromPoint(HWND hWndParent, POINT Point)
{
    return ChildWindowFromPointEx(hWndParent, Point, CWP_ALL);
}

HWND RealChildWindowFromPoint(HWND hwndParent, POINT ptParentClientCoords)
{
    std::vector<HWND> children;
    POINT screen = ptParentClientCoords;
    {
        Guard guard(Lock());
        Window* w = Get(hwndParent);
        if (!w)
            return nullptr;
        const POINT co = ClientOrigin(w);
        screen.x += co.x;
        screen.y += co.y;
        for (Window* c : w->children)
            if ((c->style & WS_VISIBLE) && ContainsScreenPoint(c, screen))
                children.push_back(c->hwnd);
    }
    for (HWND c : children)
    {
        bool same = false;
        {
            Guard guard(Lock());
            Window* cw = Get(c, false);
            same = cw && cw->thread == std::this_thread::get_id();
        }
        if (same && SendMessageA(c, WM_NCHITTEST, 0, MAKELONG(screen.x, screen.y)) == HTTRANSPARENT)
            continue;
        return c;
    }
    return hwndParent;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    {
        Guard guard(Lock());
        if (Window* w = Get(hWnd, false))
        {
            if (lpdwProcessId)
                *lpdwProcessId = static_cast<DWORD>(getpid());
            return w->isDesktop ? 0 : w->threadId;
        }
    }
    if (IsForeign(hWnd))
    {
        const uint32_t pid = ipc::OwnerProcessOfHandle(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hWnd)));
        if (lpdwProcessId)
            *lpdwProcessId = pid;
        return pid; // the main thread of a process has the process's id
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex)
{
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return 0;
    if (nIndex >= 0)
    {
        LONG_PTR v = 0;
        if (!ReadExtra(w, nIndex, v))
            SetLastError(ERROR_INVALID_INDEX);
        return v;
    }
    switch (nIndex)
    {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        if (w->IsChild())
            return reinterpret_cast<LONG_PTR>(w->parent->hwnd);
        return reinterpret_cast<LONG_PTR>(w->owner);
    case GWLP_ID:
        return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA:
        return w->userData;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    if (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE)
    {
        STYLESTRUCT ss{};
        {
            Guard guard(Lock());
            Window* w = Get(hWnd);
            if (!w)
                return 0;
            ss.styleOld = nIndex == GWL_STYLE ? w->style : w->exStyle;
        }
        ss.styleNew = static_cast<DWORD>(dwNewLong);
        SendMessageA(hWnd, WM_STYLECHANGING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&ss));
        bool visibilityChanged = false, nowVisible = false;
        {
            Guard guard(Lock());
            Window* w = Get(hWnd);
            if (!w)
                return 0;
            if (nIndex == GWL_STYLE)
            {
                visibilityChanged = ((w->style ^ ss.styleNew) & WS_VISIBLE) != 0;
                w->style = ss.styleNew;
                nowVisible = (w->style & WS_VISIBLE) != 0;
                if (w->native && visibilityChanged)
                    display::GetDriver().SetVisible(w->native, ShowsNatively(w));
                GeometryChanged(w);
            }
            else
            {
                w->exStyle = ss.styleNew;
                if (w->native)
                {
                    display::GetDriver().SetStyle(w->native, NativeStyleOf(w));
                    display::GetDriver().SetVisible(w->native, ShowsNatively(w));
                }
            }
        }
        if (visibilityChanged)
            input::OnWindowVisibilityChanged(hWnd, nowVisible);
        SendMessageA(hWnd, WM_STYLECHANGED, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&ss));
        return static_cast<LONG_PTR>(static_cast<LONG>(ss.styleOld));
    }
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return 0;
    LONG_PTR old = 0;
    if (nIndex >= 0)
    {
        if (!WriteExtra(w, nIndex, dwNewLong, old))
            SetLastError(ERROR_INVALID_INDEX);
        return old;
    }
    switch (nIndex)
    {
    case GWLP_WNDPROC:
        if (!dwNewLong)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
        return old;
    case GWLP_HWNDPARENT:
        if (w->IsChild())
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        old = reinterpret_cast<LONG_PTR>(w->owner);
        w->owner = reinterpret_cast<HWND>(dwNewLong);
        if (w->native)
            display::GetDriver().SetStyle(w->native, NativeStyleOf(w));
        return old;
    case GWLP_ID:
        old = static_cast<LONG_PTR>(w->id);
        w->id = static_cast<UINT_PTR>(dwNewLong);
        return old;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = dwNewLong;
        return old;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

WORD GetWindowWord(HWND hWnd, int nIndex)
{
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return 0;
    if (!ExtraWordFits(w, nIndex))
        return 0;
    WORD v;
    std::memcpy(&v, w->extra.data() + nIndex, sizeof v);
    return v;
}

WORD SetWindowWord(HWND hWnd, int nIndex, WORD wNewWord)
{
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return 0;
    if (!ExtraWordFits(w, nIndex))
        return 0;
    WORD v;
    std::memcpy(&v, w->extra.data() + nIndex, sizeof v);
    std::memcpy(w->extra.data() + nIndex, &wNewWord, sizeof wNewWord);
    return v;
}

BOOL SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData)
{
    if (MissingArg(lpString))
        return FALSE;
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return FALSE;
    if (Prop* p = FindProp(w, lpString))
    {
        p->data = hData;
        return TRUE;
    }
    Prop p;
    if (IS_INTRESOURCE(lpString))
        p.atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(lpString));
    else
        p.name = lpString;
    p.data = hData;
    w->props.push_back(std::move(p));
    return TRUE;
}

HANDLE GetPropA(HWND hWnd, LPCSTR lpString)
{
    if (!lpString)
        return nullptr;
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return nullptr;
    Prop* p = FindProp(w, lpString);
    return p ? p->data : nullptr;
}

HANDLE RemovePropA(HWND hWnd, LPCSTR lpString)
{
    if (!lpString)
        return nullptr;
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return nullptr;
    for (auto it = w->props.begin(); it != w->props.end(); ++it)
    {
        if (&*it == FindProp(w, lpString))
        {
            HANDLE data = it->data;
            w->props.erase(it);
            return data;
        }
    }
    return nullptr;
}

int EnumPropsExA(HWND hWnd, PROPENUMPROCEXA lpEnumFunc, LPARAM lParam)
{
    if (!lpEnumFunc)
        return -1;
    std::vector<Prop> props;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w)
            return -1;
        props = w->props;
    }
    int last = -1;
    for (Prop& p : props)
    {
        LPSTR name = p.name.empty() ? reinterpret_cast<LPSTR>(static_cast<uintptr_t>(p.atom)) : p.name.data();
        last = lpEnumFunc(hWnd, name, p.data, static_cast<ULONG_PTR>(lParam));
        if (!last)
            break;
    }
    return last;
}

int SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw)
{
    raster::Region copy;
    if (hRgn)
    {
        const raster::Region* r = win32::RegionOf(hRgn);
        if (!r)
            return 0;
        copy = *r;
    }
    HRGN oldHandle = nullptr;
    bool visible = false;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w || w->isDesktop)
            return 0;
        visible = IsVisibleChain(w);
        if (visible && bRedraw && w->parent && !w->parent->isDesktop && !w->parent->isMessageRoot)
        {
            // What the old shape covered may show the parent now.
            Window* p = w->parent;
            raster::Region old(raster::Rect(w->rect.left + p->client.left, w->rect.top + p->client.top,
                                            w->rect.right + p->client.left, w->rect.bottom + p->client.top));
            InvalidateWindowArea(p, old, true, false, true);
        }
        oldHandle = w->regionHandle;
        w->regionHandle = hRgn;
        w->hasRegion = hRgn != nullptr;
        w->region = std::move(copy);
        SendShapeToNative(w);
        GeometryChanged(w);
        if (visible && bRedraw)
            InvalidateWindowArea(w, raster::Region(raster::Rect(0, 0, w->Width(), w->Height())), true, true, true);
    }
    if (oldHandle && oldHandle != hRgn)
        DeleteObject(oldHandle);
    if (visible && bRedraw)
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOREDRAW);
    return 1;
}

int GetWindowRgn(HWND hWnd, HRGN hRgn)
{
    raster::Region copy;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w || !w->hasRegion)
            return ERROR;
        copy = w->region;
    }
    raster::Region* target = win32::MutableRegionOf(hRgn);
    if (!target)
        return ERROR;
    *target = copy;
    return win32::RegionKind(copy);
}

int GetWindowRgnBox(HWND hWnd, LPRECT lprc)
{
    if (!lprc)
        return ERROR;
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w || !w->hasRegion)
        return ERROR;
    *lprc = ToRECT(w->region.Bounds());
    return win32::RegionKind(w->region);
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags)
{
    Guard guard(Lock());
    Window* w = Get(hwnd);
    if (!w)
        return FALSE;
    if (!(w->exStyle & WS_EX_LAYERED))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    w->layeredKey = crKey;
    w->layeredAlpha = bAlpha;
    w->layeredFlags = dwFlags & (LWA_ALPHA | LWA_COLORKEY);
    w->layeredSet = true;
    if (w->native)
        display::GetDriver().SetVisible(w->native, ShowsNatively(w));
    if (IsVisibleChain(w))
        InvalidateWindowArea(w, raster::Region(raster::Rect(0, 0, w->Width(), w->Height())), true, true, true);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags)
{
    Guard guard(Lock());
    Window* w = Get(hwnd);
    if (!w)
        return FALSE;
    if (!(w->exStyle & WS_EX_LAYERED) || !w->layeredSet)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pcrKey)
        *pcrKey = w->layeredKey;
    if (pbAlpha)
        *pbAlpha = w->layeredAlpha;
    if (pdwFlags)
        *pdwFlags = w->layeredFlags;
    return TRUE;
}

BOOL FlashWindow(HWND hWnd, BOOL bInvert)
{
    (void)bInvert;
    Guard guard(Lock());
    Window* w = Get(hWnd);
    return w && w->ncActive ? TRUE : FALSE;
}

namespace win32
{

display::NativeId NativeIdOfWindow(HWND hWnd)
{
    Guard guard(Lock());
    Window* w = Get(hWnd, false);
    return w ? w->native : 0;
}

HWND WindowFromNativeId(display::NativeId id)
{
    if (!id)
        return nullptr;
    Guard guard(Lock());
    for (Window* w : Desktop()->children)
        if (w->native == id)
            return w->hwnd;
    return nullptr;
}

} // namespace win32
