// Windows: positions and sizes, Z order, show states and placement (SetWindowPos and what
// rides on it).
#include "screenwindow.h"
#include "window.h"
#include "windowimpl.h"

#include "error.h"
#include "input.h"
#include "inputstate.h"
#include "ipc.h"
#include "paint.h"
#include "sysinfo.h"
#include "sysmetrics.h"
#include "wndtree.h"

#include <algorithm>
#include <thread>

using namespace win32::wnd;
using win32::CurrentScreenLayout;
namespace ipc = win32::ipc;
namespace input = win32::input;

namespace win32::wnd
{
namespace
{
// Set while a move or size reported by the display is applied, so it is not sent back.
thread_local bool t_fromNative = false;

// HWND_TOP is the null handle, so a caller that passes nullptr as the insert-after window lands
// here and not in a lookup by handle.
bool IsSpecialInsertAfter(HWND h)
{
    return h == HWND_TOP || h == HWND_BOTTOM || h == HWND_TOPMOST || h == HWND_NOTOPMOST;
}

// Returns the live child list of the parent, so edits through the reference change the real Z
// order; the front of the list is the top. The window must have a parent, because the pointer is
// followed without a check.
std::vector<Window*>& Siblings(Window* w)
{
    return w->parent->children;
}

// Moves the windows owned by this one to just in front of it in the sibling list, then does the
// same for each of those, so a whole chain of owners is carried along. Children and message-only
// windows have no such order and are left alone.
void MoveOwnedAbove(Window* owner)
{
    if (!owner->IsTopLevel() || owner->parent->isMessageRoot)
        return;
    auto& list = Siblings(owner);
    // The owned windows are collected first because the loop below erases from and inserts into
    // the same list, which would upset a walk over it.
    std::vector<Window*> owned;
    for (Window* s : list)
        if (s != owner && s->owner == owner->hwnd)
            owned.push_back(s);
    for (Window* o : owned)
    {
        list.erase(std::remove(list.begin(), list.end(), o), list.end());
        // The owner is looked up again for each window, since the erase above invalidates
        // iterators. Each insert goes directly before the owner, so with owned windows A and B in
        // that order the list becomes A, B, owner and their relative order survives.
        auto at = std::find(list.begin(), list.end(), owner);
        // An owned window that is not topmost stays behind the topmost band.
        if (!IsTopmost(o))
        {
            auto firstPlain = list.begin();
            while (firstPlain != list.end() && IsTopmost(*firstPlain))
                ++firstPlain;
            // This applies when the owner itself is topmost: the place before it lies inside the
            // topmost band, so the owned plain window goes to the first place after the band
            // instead.
            if (firstPlain > at)
                at = firstPlain;
        }
        list.insert(at, o);
    }
    for (Window* o : owned)
        MoveOwnedAbove(o);
}

// Takes the window out of its parent's list and puts it back at the place that "after" asks for.
// For top-level windows it also updates WS_EX_TOPMOST, so the style and the place in the list
// change together. It runs with the lock held by SetWindowPosOnThread.
void PlaceInZOrder(Window* w, HWND after, bool ownedFollow)
{
    // Unlinking comes first so that the window can't be listed twice. Unlink leaves the parent
    // pointer in place, which the next line depends on.
    Unlink(w);
    auto& list = Siblings(w);
    if (w->IsTopLevel())
    {
        // The style must be settled before the insertion below, because InsertTopLevelFront reads
        // it to choose the band. HWND_TOP leaves the bit as it was, so a topmost window stays
        // topmost.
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
            // A handle that no longer names a sibling is no error at this stage: the window just
            // goes to the front of its band.
            if (it == list.end())
                InsertTopLevelFront(w);
            else
            {
                // Keep the bands: a plain window never lands among the topmost ones.
                ++it;
                // With the list T1, T2, P1, where T1 and T2 are topmost, a plain window placed
                // after T1 first points at T2, steps over it and ends up before P1: T1, T2, w, P1.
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
    // Child windows have no topmost band, so the bottom is the end of the list and every other
    // special value means the very front.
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

// Gives the area in which a window is laid out. For a top-level window that is the work area in
// screen coordinates; for a child it is the parent's client size with its origin at 0,0. Without a
// real parent the result is empty.
RECT ParentClientRect(const Window* w)
{
    const Window* p = w->parent;
    if (!p || p->isMessageRoot)
        return RECT{0, 0, 0, 0};
    if (p->isDesktop)
        return CurrentScreenLayout().workArea;
    return RECT{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
}

// The client rectangle is stored relative to the window's own top left corner, while the window's
// rectangle is relative to the parent. Adding the two gives parent coordinates: a window at left
// 100 with a client left of 8 yields 108.
RECT ClientInParent(const Window* w)
{
    return RECT{w->rect.left + w->client.left, w->rect.top + w->client.top, w->rect.left + w->client.right,
                w->rect.top + w->client.bottom};
}

// Carries the decisions made under the lock out to the steps that must run after it is released,
// such as activation and erasing, which can send messages.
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
} // namespace

// Leaves the parent pointer untouched, so the window can be inserted again among the same
// siblings. A window without a parent, or one not in the list, is left as it is.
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
    // The window must not be in the list already, as nothing here removes an earlier entry. A
    // topmost window goes to the very front, a plain one to the first place after the topmost
    // band.
    auto& list = Siblings(w);
    auto it = list.begin();
    if (!IsTopmost(w))
        while (it != list.end() && IsTopmost(*it))
            ++it;
    list.insert(it, w);
}

// Hands the driver the whole order of the desktop's children, from front to back, and not just the
// one that moved. Children without a native window are skipped.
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

// Sends the size of the client area and its place (WM_SIZE, WM_MOVE) as DefWindowProc does.
void SendSizeAndMove(HWND hwnd)
{
    int cw = 0, ch = 0, cx = 0, cy = 0;
    DWORD style = 0;
    {
        // The numbers are copied under the lock and the messages sent after it is released, since
        // the window procedure may call back into this code or destroy the window.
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
    // WS_MINIMIZE is tested first, so it wins if both state bits are set.
    const WPARAM type = (style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                        : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                : SIZE_RESTORED;
    SendMessageA(hwnd, WM_SIZE, type, MAKELONG(cw, ch));
    SendMessageA(hwnd, WM_MOVE, 0, MAKELONG(cx, cy));
}

// Works out the default maximised size, position and tracking limits, then lets the window
// procedure change them through WM_GETMINMAXINFO. The answer is used as it comes back. If the
// window is gone, the structure is all zero. It sends a message, so call it without the lock.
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
    // The frame lies outside the work area, but only the border: the caption stays on the screen.
    // A top-level pop-up without a caption covers the whole monitor, panels and all (full-screen
    // windows are made so).
    const RECT frame = FrameInsets(style, exStyle);
    // WS_CAPTION consists of two bits, so the whole mask is compared: a pop-up with only WS_BORDER
    // still counts as having no caption.
    const bool fullMonitor = top && (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
    const RECT work = !top          ? parentClient
                      : fullMonitor ? CurrentScreenLayout().primary
                                    : CurrentScreenLayout().workArea;
    // The bottom inset serves for the vertical edge as well, because the top inset may include the
    // caption, which has to stay visible.
    const int edgeX = frame.left;
    const int edgeY = frame.bottom;
    // With a work area from 0,0 to 1920,1040 and edges of 8, the size is 1936 by 1056 and the
    // position -8,-8, so just the border hangs over on each side.
    mmi.ptMaxSize = POINT{work.right - work.left + 2 * edgeX, work.bottom - work.top + 2 * edgeY};
    // For a child the position is relative to the parent's client area, so it starts from 0 and
    // not from the edges of the work area.
    mmi.ptMaxPosition = POINT{(top ? work.left : 0) - edgeX, (top ? work.top : 0) - edgeY};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return mmi;
}

// Applies a move, resize or close request that the display left pending on the window. The pending
// fields are copied and cleared under one lock, so a request that arrives while the messages below
// are handled is kept for the next call.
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
        // A report that matches the rectangle already stored is dropped, so it sets off no
        // position messages.
        if (moved && r.left == w->rect.left && r.top == w->rect.top && r.Width() == w->Width() &&
            r.Height() == w->Height())
            moved = false;
    }
    if (moved)
    {
        // While this is set, SetWindowPosOnThread skips the driver's SetRect. The flag is
        // thread-local, so it works only if the position change runs on this same thread.
        t_fromNative = true;
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        t_fromNative = false;
    }
    // The close goes through WM_SYSCOMMAND and not straight to destruction, so the window
    // procedure can ask the user or refuse.
    if (close)
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
}

namespace
{
// Does the work of SetWindowPos in stages: check and tidy the request under the lock, let the
// window procedure adjust it without the lock, then store the result under the lock again and tell
// the display. Activation, erasing and WM_WINDOWPOSCHANGED follow with the lock released. After
// the messages the window is checked again by handle, because its procedure may have destroyed it.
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
        // Showing wins if both are asked for. The next two tests drop a show or hide that would
        // change nothing, so the flags passed on describe a real change.
        if ((flags & SWP_SHOWWINDOW) && (flags & SWP_HIDEWINDOW))
            flags &= ~SWP_HIDEWINDOW;
        if ((flags & SWP_SHOWWINDOW) && wasVisible)
            flags &= ~SWP_SHOWWINDOW;
        if ((flags & SWP_HIDEWINDOW) && !wasVisible)
            flags &= ~SWP_HIDEWINDOW;
        if (after == hWnd)
            flags |= SWP_NOZORDER;
        // The topmost values mean nothing to a child, so they become a plain request for the
        // front.
        if (!w->IsTopLevel() && (after == HWND_TOPMOST || after == HWND_NOTOPMOST))
            after = HWND_TOP;
        if (!(flags & SWP_NOZORDER) && !IsSpecialInsertAfter(after))
        {
            Window* a = Get(after, false);
            // A window can be ordered only relative to one of its own siblings; any other handle
            // fails the call before a message is sent or anything is changed.
            if (!a || a->parent != w->parent)
            {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
        }
        // Children and WS_EX_NOACTIVATE windows are marked here, ahead of WM_WINDOWPOSCHANGING, so
        // the procedure sees the flag.
        if (!w->IsTopLevel() || (w->exStyle & WS_EX_NOACTIVATE))
            flags |= SWP_NOACTIVATE;
    }
    // The ignored coordinates are replaced by the current ones, so the window procedure finds real
    // numbers in WINDOWPOS and not whatever the caller passed.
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
    // The procedure may have edited the structure, so flags, place and size are read back from it.
    // If the no-move or no-size flag is set now, the old values are put back over any edits.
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
    // A negative size becomes zero. This keeps right and bottom from falling below left and top,
    // which the std::clamp calls further down require of their limits.
    wp.cx = std::max(0, wp.cx);
    wp.cy = std::max(0, wp.cy);
    const RECT newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    const bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
    const bool sized = (newRect.right - newRect.left) != (oldRect.right - oldRect.left) ||
                       (newRect.bottom - newRect.top) != (oldRect.bottom - oldRect.top);
    // From here on the flags tell what really happens: a move to the same place counts as no move.
    // They go out in this form with WM_WINDOWPOSCHANGED.
    if (!moved)
        flags |= SWP_NOMOVE;
    if (!sized)
        flags |= SWP_NOSIZE;

    // By default the client area just travels with the window: if the window's left goes from 100
    // to 150, a client left of 108 becomes 158. This result stands when WM_NCCALCSIZE isn't sent.
    RECT newClient{oldClientInParent.left + (newRect.left - oldRect.left),
                   oldClientInParent.top + (newRect.top - oldRect.top),
                   oldClientInParent.right + (newRect.left - oldRect.left),
                   oldClientInParent.bottom + (newRect.top - oldRect.top)};
    // On the way in, the three rectangles are the new window, the old window and the old client
    // area, all in parent coordinates. The procedure replaces the first one with the new client
    // area.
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
    // Left and top are limited first, and right and bottom then against the results, so the client
    // area can shrink to nothing but never turn inside out.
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
        // Back from parent coordinates to the window's own corner, the form in which the client
        // rectangle is stored.
        w->client = RECT{newClient.left - newRect.left, newClient.top - newRect.top,
                         newClient.right - newRect.left, newClient.bottom - newRect.top};
        // Compared in parent coordinates, so a plain move of the window counts as a move of its
        // client area too.
        clientMoved = newClient.left != oldClientInParent.left || newClient.top != oldClientInParent.top;
        clientSized =
            (newClient.right - newClient.left) != (oldClientInParent.right - oldClientInParent.left) ||
            (newClient.bottom - newClient.top) != (oldClientInParent.bottom - oldClientInParent.top);
        bool zChanged = false;
        if (!(flags & SWP_NOZORDER))
        {
            // The list is copied to find out whether the order really changed. The extended style
            // is compared as well, since a window can gain or lose WS_EX_TOPMOST without changing
            // its place in the list.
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
        change.changed = moved || sized || change.visibilityChanged || zChanged || clientMoved ||
                         clientSized || (flags & SWP_FRAMECHANGED);

        if (w->IsTopLevel() && w->native)
        {
            display::Driver& d = display::GetDriver();
            if ((moved || sized) && !t_fromNative)
                d.SetRect(w->native, NativeRect(w));
            // The surface is also matched to the window when it appears, not just when its size
            // changes.
            if (sized || (change.visibilityChanged && nowVisible))
                SyncSurfaceSize(w);
            if (zChanged)
            {
                // The style is sent along with the order because PlaceInZOrder may have switched
                // the topmost bit.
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
                    // Decides between the whole client area and just the newly uncovered part.
                    // Everything is redrawn if the caller wants no old content kept, if the class
                    // asks for it on a change of width or height, or if the client area starts at
                    // another offset within the window.
                    const bool redrawAll =
                        (flags & SWP_NOCOPYBITS) ||
                        ((classStyle & CS_HREDRAW) &&
                         (newRect.right - newRect.left) != (oldRect.right - oldRect.left)) ||
                        ((classStyle & CS_VREDRAW) &&
                         (newRect.bottom - newRect.top) != (oldRect.bottom - oldRect.top)) ||
                        w->client.left != oldClient.left || w->client.top != oldClient.top;
                    raster::Region area(ToRect(w->client));
                    // If a client area grows from 200 to 250 wide at the same height, only the
                    // strip 50 wide on the right is left to redraw. If it shrinks, nothing
                    // remains.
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
                    // The old rectangle is relative to the parent's client area, so the client
                    // offset is added to get coordinates within the parent's window.
                    raster::Region old(
                        raster::Rect(oldRect.left + p->client.left, oldRect.top + p->client.top,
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
            change.repaint =
                !w->IsTopLevel() || change.visibilityChanged || sized || (flags & SWP_FRAMECHANGED);
        }
        // Only decided here; SetActiveWindow is called once the lock is released. The flags are
        // those the window procedure left behind, so top-level status is tested again.
        change.activate =
            !(flags & SWP_NOACTIVATE) && nowVisible && w->IsTopLevel() && !w->parent->isMessageRoot;
        GeometryChanged(w);
    }

    if (change.visibilityChanged)
        input::OnWindowVisibilityChanged(hWnd, change.nowVisible);
    // This stands before the early return below, so a call that changes nothing else can still
    // activate a visible window.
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
            // The parent is erased at once only if it belongs to this thread and isn't the
            // desktop.
            parentOurs = p && !p->isDesktop && p->thread == std::this_thread::get_id();
        }
        if (parentOurs)
            EraseNow(change.parent, true);
    }

    // The structure is filled again with the final numbers, since the earlier messages had access
    // to it and the flags have been adjusted. The two client flags tell the receiver what stayed
    // the same.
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
    // -1,-1 stands for no stored position; if either number differs, the stored position is used.
    if (w->minPos.x != -1 || w->minPos.y != -1)
        return RECT{w->minPos.x, w->minPos.y, w->minPos.x + cw, w->minPos.y + ch};
    // ChangeState sets iconified from the driver's answer before it calls this, and the choice
    // here depends on that order.
    if (w->IsTopLevel() && w->native && !w->iconified)
    {
        // No window manager keeps it: it waits at the bottom left of the work area.
        const RECT work = CurrentScreenLayout().workArea;
        return RECT{work.left, work.bottom - ch, work.left + cw, work.bottom};
    }
    // A window that the display keeps as an icon, or that has no native window, is parked far
    // outside the screen.
    if (w->IsTopLevel())
        return RECT{-32000, -32000, -32000 + cw, -32000 + ch};
    const RECT pc = ParentClientRect(w);
    // A minimised child sits at the bottom left of its parent: with a client height of 400 and an
    // icon height of 30 it spans 370 to 400.
    return RECT{0, pc.bottom - ch, cw, pc.bottom};
}

// Minimises, maximises or restores; returns the flags for the SetWindowPos that follows.
bool ChangeState(HWND hwnd, int cmd, RECT& target)
{
    // Returns true if the state changed, and only then is target filled in for the caller to
    // apply. It returns false if the window is gone, is already in the wanted state, or refuses to
    // open.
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
    // A minimised window may refuse to be opened by answering WM_QUERYOPEN with zero; nothing has
    // been changed by then.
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
    // The limits are fetched before the lock is taken for the change itself, because GetMinMaxInfo
    // sends a message. That is also why the window is looked up again afterwards.
    if (needMax)
        mmi = GetMinMaxInfo(hwnd);
    Guard guard(Lock());
    Window* w = Get(hwnd, false);
    if (!w)
        return false;
    // The normal rectangle is saved only when leaving the normal state. If a window is maximised,
    // minimised and then restored twice, the first restore brings back the maximised state and the
    // second this rectangle, which the steps between have not overwritten.
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
        w->normalRect = w->rect;
    switch (want)
    {
    case Min:
        // Must be read before the next line clears WS_MAXIMIZE; it is how a later restore knows to
        // go back to the maximised state.
        w->restoreMaximized = (w->style & WS_MAXIMIZE) != 0;
        w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        if (w->native && w->IsTopLevel())
            w->iconified = display::GetDriver().SetIconic(w->native, true);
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
    // Leaving the minimised state has to undo the icon state at the display too, but only if the
    // driver had accepted it.
    if (want != Min && w->iconified)
    {
        w->iconified = false;
        if (w->native)
            display::GetDriver().SetIconic(w->native, false);
    }
    if (w->native)
        display::GetDriver().SetVisible(w->native, ShowsNatively(w));
    return true;
}

// Turns a show command into an optional change of state followed by SetWindowPosOnThread. The
// result tells whether the window was visible before, not whether the call succeeded.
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
        // The handle is checked again after WM_SHOWWINDOW, as the procedure may have destroyed the
        // window while handling it.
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
    // If ChangeState declines, for example because the window is already maximised, control falls
    // through to the plain show below.
    if (stateChange && ChangeState(hWnd, nCmdShow == SW_SHOWNOACTIVATE ? SW_RESTORE : nCmdShow, r))
    {
        if (!wasVisible)
            SendMessageA(hWnd, WM_SHOWWINDOW, TRUE, 0);
        // SWP_FRAMECHANGED makes the client area be calculated anew even if the size happens to
        // stay the same, since the state bits in the style have changed.
        if (IsWindow(hWnd))
            SetWindowPosOnThread(hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 flags | SWP_FRAMECHANGED | SWP_NOCOPYBITS);
        // SW_MINIMIZE hands the activation on to the next window.
        if ((nCmdShow == SW_MINIMIZE || nCmdShow == SW_FORCEMINIMIZE) && !child && IsWindow(hWnd) &&
            IsIconic(hWnd) && GetActiveWindow() == hWnd)
            win32::focus::detail::WindowGone(hWnd, false);
        return result;
    }
    if (wasVisible && !activate)
        return result; // nothing to change
    if (!wasVisible)
        SendMessageA(hWnd, WM_SHOWWINDOW, TRUE, 0);
    // For a window that is already visible this call serves to activate it: the show flag is
    // dropped inside, and place, size and order stay as they are.
    if (IsWindow(hWnd))
        SetWindowPosOnThread(hWnd, nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE);
    return result;
}

// The object behind an HDWP. BeginDeferWindowPos allocates it, DeferWindowPos appends to it, and
// EndDeferWindowPos applies and frees it, so the handle must not be used after that.
struct DeferList
{
    std::vector<WINDOWPOS> items;
};
} // namespace
} // namespace win32::wnd

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    if (IsForeign(hWnd))
    {
        bool ok = false;
        return ipc::SendToForeignWindow(hWnd, ipc::kMsgShowWindow, static_cast<WPARAM>(nCmdShow), 0, 5000,
                                        &ok) != 0
                   ? TRUE
                   : FALSE;
    }
    // FALSE can mean either that the window was hidden before or that the call never ran on its
    // thread; the two can't be told apart.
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
    // The helper thread does the waiting in place of the caller. The arguments are captured by
    // value because the thread may outlive this call. TRUE means only that the request was
    // started.
    std::thread([hWnd, nCmdShow] { ShowWindow(hWnd, nCmdShow); }).detach();
    return TRUE;
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    bool ok = false;
    const LRESULT r = win32::CallOnWindowThread(
        hWnd,
        [&]
        { return static_cast<LRESULT>(SetWindowPosOnThread(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags)); },
        &ok);
    return ok && r ? TRUE : FALSE;
}

// Keeps the Z order and the activation as they are; without bRepaint the invalidation is skipped
// as well.
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

// SWP_NOACTIVATE is left out, so a visible top-level window is activated as well as raised.
BOOL BringWindowToTop(HWND hWnd)
{
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Minimises the window and does not destroy it. The result of ShowWindow is ignored because it
// reports the earlier visibility, not success.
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
    // The count is only checked for being negative; the list grows as needed.
    if (nNumWindows < 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return new DeferList;
}

HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy,
                    UINT uFlags)
{
    if (!hWinPosInfo || !IsWindow(hWnd))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    static_cast<DeferList*>(hWinPosInfo)
        ->items.push_back(WINDOWPOS{hWnd, hWndInsertAfter, x, y, cx, cy, uFlags});
    return hWinPosInfo;
}

BOOL EndDeferWindowPos(HDWP hWinPosInfo)
{
    if (!hWinPosInfo)
        return FALSE;
    // Takes ownership, so the list is freed on return whatever the single calls report.
    std::unique_ptr<DeferList> list(static_cast<DeferList*>(hWinPosInfo));
    BOOL ok = TRUE;
    // The entries are applied one after another in the order they were added. A failure makes the
    // result FALSE but does not stop the rest.
    for (const WINDOWPOS& p : list->items)
        if (!SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags))
            ok = FALSE;
    return ok;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    if (MissingArg(lpRect))
        return FALSE;
    // A handle that stands for a window known through the display is answered from the driver's
    // description, without a lookup in our own window tree.
    if (display::Driver::ScreenWindow other; win32::screenwindow::IsScreenWindow(hWnd))
    {
        if (!win32::screenwindow::Describe(hWnd, other))
            return FALSE;
        *lpRect = RECT{other.frame.left, other.frame.top, other.frame.right, other.frame.bottom};
        return TRUE;
    }
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return FALSE;
    if (w->isDesktop)
    {
        *lpRect = CurrentScreenLayout().primary;
        return TRUE;
    }
    // A child's rectangle is stored relative to its parent, so the origin is worked out separately
    // and only the size is taken from the window.
    const POINT o = WindowOrigin(w);
    *lpRect = RECT{o.x, o.y, o.x + w->Width(), o.y + w->Height()};
    return TRUE;
}

// The result always starts at 0,0, so right and bottom are the width and height of the client
// area.
BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    if (MissingArg(lpRect))
        return FALSE;
    if (display::Driver::ScreenWindow other; win32::screenwindow::IsScreenWindow(hWnd))
    {
        if (!win32::screenwindow::Describe(hWnd, other))
            return FALSE;
        *lpRect = RECT{0, 0, other.client.Width(), other.client.Height()};
        return TRUE;
    }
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

// Grows a wanted client rectangle to the window rectangle around it. With insets of 8 on the sides
// and bottom and 31 on top, 0,0,640,480 becomes -8,-31,648,488; a menu bar raises the top further
// by its height.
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
    // The saved rectangle is valid only while the window is minimised or maximised; in the normal
    // state the current one is the right answer.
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
        // Stored before ShowWindow runs, so a minimised or maximised window that is restored below
        // takes the new rectangle.
        w->normalRect = lpwndpl->rcNormalPosition;
        if (lpwndpl->flags & WPF_SETMINPOSITION)
            w->minPos = lpwndpl->ptMinPosition;
        w->maxPos = lpwndpl->ptMaxPosition;
        restored = !(w->style & (WS_MINIMIZE | WS_MAXIMIZE));
    }
    // A window in the normal state has to be moved at once, because ChangeState saves its current
    // rectangle over normalRect when it leaves that state.
    if (restored)
    {
        const RECT& r = lpwndpl->rcNormalPosition;
        SetWindowPos(hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hWnd, static_cast<int>(lpwndpl->showCmd));
    // This comes after ShowWindow because minimising sets restoreMaximized from the style at that
    // moment and would overwrite an earlier value. It applies only if the window really ended up
    // minimised.
    if (lpwndpl->flags & WPF_RESTORETOMAXIMIZED)
    {
        Guard guard(Lock());
        if (Window* w = Get(hWnd, false))
            if (w->style & WS_MINIMIZE)
                w->restoreMaximized = true;
    }
    return TRUE;
}
