// Windows: the tree (parents, owners, ancestors), enumeration, finding windows by name and by
// point, and coordinates between windows.
#include "screenwindow.h"
#include "window.h"
#include "windowimpl.h"

#include "error.h"
#include "ipc.h"
#include "layered.h"
#include "wndtree.h"

#include <algorithm>

using namespace win32::wnd;
namespace ipc = win32::ipc;

namespace win32::wnd
{
namespace
{
// Answers questions about the window tree, finds windows by name or point, converts coordinates
// and, in SetParent, moves a window within the tree. A children list runs front to back, so the
// first match is the one on top. A child's rect counts from its parent's client area, while its
// region counts from its own corner. ChildAt, ContainsScreenPoint and ClassMatches rely on their
// caller holding the lock. Functions that call out to the program gather handles first, call
// without the lock and check each handle again, because a callback may destroy windows.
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

// Works in window coordinates, frame included, with right and bottom edges outside: for an origin
// x of 100 and a width of 200, 299 is in and 300 is not. A point cut away by the window's region
// doesn't count.
bool ContainsScreenPoint(const Window* w, POINT pt)
{
    const POINT o = WindowOrigin(w);
    const int x = pt.x - o.x, y = pt.y - o.y;
    if (x < 0 || y < 0 || x >= w->Width() || y >= w->Height())
        return false;
    return !w->hasRegion || w->region.Contains(x, y);
}

// A null class matches every window. Otherwise the key is an atom or a name, and a window without
// a class matches neither.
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

// Moves a point by the client area's screen origin: client to screen, or back.
// Where the client area of another program's window begins on the screen.
bool ScreenWindowClientOrigin(HWND hWnd, POINT& origin)
{
    display::Driver::ScreenWindow other;
    if (!win32::screenwindow::Describe(hWnd, other))
        return false;
    origin = POINT{other.client.left, other.client.top};
    return true;
}

// Windows of other programs are sorted out first, as their origin comes from the display and not
// from a Window. With a client origin of (100, 50), client point (5, 5) becomes (105, 55) on the
// screen, and the way back subtracts. On failure the point is left unchanged.
BOOL ShiftByClientOrigin(HWND hWnd, LPPOINT lpPoint, bool toScreen)
{
    if (!lpPoint)
        return FALSE;
    POINT o{};
    if (win32::screenwindow::IsScreenWindow(hWnd))
    {
        if (!ScreenWindowClientOrigin(hWnd, o))
            return FALSE;
    }
    else
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w)
            return FALSE;
        o = ClientOrigin(w);
    }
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
} // namespace
} // namespace win32::wnd

HWND GetParent(HWND hWnd)
{
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return nullptr;
    if (w->IsChild())
        return w->parent->hwnd;
    // An owner is reported only for WS_POPUP windows; GetWindow with GW_OWNER gives it without
    // that condition.
    if ((w->style & WS_POPUP) && w->owner)
        return w->owner;
    return nullptr;
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent)
{
    // Runs before the lock is taken, as this helper is not meant to be called with it held.
    EnsureSystem();
    HWND oldParent = nullptr;
    {
        Guard guard(Lock());
        Window* w = Get(hWndChild);
        if (!w || w->isDesktop)
            return nullptr;
        // HWND_MESSAGE puts the window under the message root, null under the desktop.
        Window* np = hWndNewParent == HWND_MESSAGE ? MessageRoot()
                     : hWndNewParent               ? Get(hWndNewParent)
                                                   : Desktop();
        if (!np)
            return nullptr;
        // Placing a window under itself or one of its descendants would close a loop in the tree,
        // and walks up the parent links, like the one in GetAncestor, would not end.
        if (np == w || IsAncestor(w, np))
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        oldParent = w->parent ? w->parent->hwnd : nullptr;
        if (!oldParent && w->parent && w->parent->isDesktop)
            oldParent = Desktop()->hwnd;
        // Nothing is relinked when the parent stays the same, so the window keeps its place in the
        // Z order.
        if (w->parent == np)
            return oldParent;
        const bool visible = IsVisibleChain(w);
        if (visible && w->parent && !w->parent->isDesktop && !w->parent->isMessageRoot)
        {
            Window* p = w->parent;
            raster::Region old(raster::Rect(w->rect.left + p->client.left, w->rect.top + p->client.top,
                                            w->rect.right + p->client.left, w->rect.bottom + p->client.top));
            // Must precede Unlink and the new parent: the uncovered area is worked out from the
            // old parent and the window's place in it.
            InvalidateWindowArea(p, old, true, false, true);
        }
        ForgetPaintState(w);
        // Noted before the parent changes, to be compared with the state afterwards.
        const bool wasTop = w->IsTopLevel() && w->native;
        Unlink(w);
        w->parent = np;
        // Under the desktop the window goes to the front of its band, behind topmost windows if it
        // isn't one itself; under any other parent it simply becomes the first child.
        if (np->isDesktop)
            InsertTopLevelFront(w);
        else
            np->children.insert(np->children.begin(), w);
        // A top-level window that moves under another loses its native window, and a child that
        // moves to the desktop gains one. The message root is left out by the isDesktop test.
        if (wasTop && !w->IsTopLevel())
            DropNative(w);
        if (w->IsTopLevel() && !w->native && np->isDesktop)
            MakeNative(w);
        // Comes after MakeNative so that a newly made native window is part of the order.
        if (np->isDesktop)
            SyncNativeZOrder();
        if (IsVisibleChain(w))
            InvalidateWindowArea(w, raster::Region(raster::Rect(0, 0, w->Width(), w->Height())), true, true,
                                 true);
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

// GA_PARENT gives the real parent and, unlike GetParent, never an owner. The root is found by
// climbing to the top-level window, and GA_ROOTOWNER then goes on along the owners from there.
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
    case GA_ROOTOWNER:
    {
        while (w->parent && !w->IsTopLevel())
            w = w->parent;
        if (gaFlags == GA_ROOTOWNER)
            while (w->owner)
            {
                Window* o = Get(w->owner, false);
                // An owner handle may outlive its window; the walk then ends at the last window
                // that still exists.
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
    case GW_HWNDPREV:
    {
        // A window without a parent has no list of siblings to search.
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
        // Next means towards the back. For children A, B, C, the next of B is C and the previous
        // is A; the next of C and the previous of A are null.
        if (uCmd == GW_HWNDNEXT)
            return it + 1 == list.end() ? nullptr : (*(it + 1))->hwnd;
        return it == list.begin() ? nullptr : (*(it - 1))->hwnd;
    }
    case GW_ENABLEDPOPUP:
        // Takes the frontmost top-level window that hWnd owns directly and that is both visible
        // and enabled.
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
    // The remembered handle may be stale, so the popup must still exist, be visible and enabled,
    // and have hWnd as its owner. Otherwise the window itself is the answer.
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
    // Climbs only through child windows, so ownership doesn't count. The step up comes before the
    // comparison, so a window is not its own child.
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
    // With children A, B, C and a start after B, only C is tested. If hWndChildAfter is not a
    // direct child of the parent, the search never starts and the result is null.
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
    // The list is fetched once, so windows created by a callback are not visited, and those
    // destroyed meanwhile are skipped by IsWindow.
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
        // Takes in the whole subtree, not just direct children; with a null parent that is
        // everything under the desktop.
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
    // FALSE also when the thread has no top-level window, so the result alone doesn't tell this
    // from a callback that stopped the walk.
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

// A null handle stands for the screen, with origin (0, 0). Both handles are resolved before a
// point is changed, so a failure leaves the points as they were.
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
    // One offset serves all points. From client origin (100, 50) to (30, 20) it is (70, 30), so
    // (5, 5) becomes (75, 35).
    const LONG dx = from.x - to.x, dy = from.y - to.y;
    if (lpPoints)
        for (UINT i = 0; i < cPoints; ++i)
        {
            lpPoints[i].x += dx;
            lpPoints[i].y += dy;
        }
    // Two windows with the same origin give a result of 0, just like a failure. The cleared error
    // code lets the caller tell them apart.
    SetLastError(ERROR_SUCCESS);
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

HWND WindowFromPoint(POINT Point)
{
    if (HWND own = win32::OwnWindowFromPoint(Point))
        return own;
    display::Driver::ScreenWindow other;
    // If the display names one of our own windows here, the own search above has already passed it
    // over, so it must not come back as another program's window.
    if (!display::GetDriver().ScreenWindowAt(Point.x, Point.y, other) || win32::WindowFromNativeId(other.id))
        return nullptr;
    return win32::screenwindow::HandleOf(other.id);
}

HWND win32::OwnWindowFromPoint(POINT Point)
{
    // Candidates front to back; a window of this thread that answers HTTRANSPARENT lets the
    // point through to what lies below it.
    std::vector<HWND> tops;
    {
        Guard guard(Lock());
        for (Window* w : Desktop()->children)
            if ((w->style & WS_VISIBLE) && !((w->style & WS_MINIMIZE) && w->iconified) &&
                !layered::LetsMouseThrough(w) && ContainsScreenPoint(w, Point))
                tops.push_back(w->hwnd);
    }
    for (HWND top : tops)
    {
        HWND found = nullptr;
        std::vector<HWND> skipped;
        // Each HTTRANSPARENT answer adds a window to skipped and starts the descent again from the
        // top-level window. If A lies over B and answers so, the second round reaches B. The limit
        // of 64 rounds ends the search in this top-level window and goes on to the next.
        for (int guardCount = 0; guardCount < 64; ++guardCount)
        {
            HWND candidate = nullptr;
            bool sameThread = false;
            {
                Guard guard(Lock());
                Window* w = Get(top, false);
                // The window may have been destroyed or moved while the lock was free; found stays
                // null and the next top-level window is tried.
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
                    // A point on the frame belongs to the window itself, so its children are not
                    // searched.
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
            // Asked without the lock, as the window procedure runs. Windows of other threads are
            // taken without asking, and so is the top-level window itself, which also ends the
            // rounds once its children are skipped.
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
        // Shifts the client point into window coordinates, so the frame counts as inside. With
        // client origin (104, 130) and window origin (100, 100), (-2, -10) becomes (2, 20).
        // Outside the window the answer is null; inside it but on no child, the window itself.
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

// Looks at direct children only and, unlike OwnWindowFromPoint, takes disabled ones too. Children
// of this thread that answer HTTRANSPARENT are passed over; if no child is left, the parent is
// returned, without a test that it holds the point.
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
            // The child may have been destroyed by an earlier WM_NCHITTEST handler, so it is
            // looked up again before its thread is compared.
            Window* cw = Get(c, false);
            same = cw && cw->thread == std::this_thread::get_id();
        }
        if (same && SendMessageA(c, WM_NCHITTEST, 0, MAKELONG(screen.x, screen.y)) == HTTRANSPARENT)
            continue;
        return c;
    }
    return hwndParent;
}

// Tries our own windows first, then those of other programs, then those of our other processes. If
// none knows the handle, the result is 0 and the process id is not written.
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    {
        Guard guard(Lock());
        if (Window* w = Get(hWnd, false))
        {
            if (lpdwProcessId)
                *lpdwProcessId = static_cast<DWORD>(getpid());
            // The desktop reports thread 0, though the process id has been filled in.
            return w->isDesktop ? 0 : w->threadId;
        }
    }
    display::Driver::ScreenWindow other;
    if (win32::screenwindow::Describe(hWnd, other))
    {
        if (lpdwProcessId)
            *lpdwProcessId = other.processId;
        // One fixed thread id stands for every window of another program; only the process id
        // tells them apart.
        return win32::screenwindow::kThreadId;
    }
    if (IsForeign(hWnd))
    {
        const uint32_t pid =
            ipc::OwnerProcessOfHandle(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hWnd)));
        if (lpdwProcessId)
            *lpdwProcessId = pid;
        return pid; // the main thread of a process has the process's id
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}
