/*
 * Keeps what each window still has to paint and a table of the DCs that draw into the surfaces of
 * top-level windows. Invalidation grows a window's update region, passes down to its children and
 * wakes the owning thread; BeginPaint takes that region and gives a DC limited to it. EndPaint and
 * ReleaseDC add the DC's visible region to the top-level window's dirty region, and
 * PresentThreadWindows hands the bounds of that to the display. Windows and the DC table are used
 * under Lock(), which is let go before a message is sent, so code looks a window up again by
 * handle afterwards.
 */
#include "paint.h"

#include "Png.h"
#include "error.h"
#include "raster/SurfaceOps.h"
#include "wndtree.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

using namespace win32::wnd;

namespace
{

// A DC handed out for a window. Its visible region follows the window: it is made again from
// the window's place whenever the window or its surface changes.
struct DCRecord
{
    HWND hwnd = nullptr;
    bool windowDC = false; // the whole window, not only the client area
    bool clipChildren = false;
    bool clipSiblings = false;
    bool own = false;                    // a CS_OWNDC window's lasting DC
    // A further limit taken from a caller's region or the update region when the DC is made. No
    // value means no limit; an empty region means that nothing can be drawn.
    std::optional<raster::Region> limit; // window coordinates
};

// Allocated once and never deleted, so the table can still be used while static objects are
// destroyed at exit.
std::unordered_map<HDC, DCRecord>& DCs()
{
    static auto* dcs = new std::unordered_map<HDC, DCRecord>;
    return *dcs;
}

// A one-pixel target for DCs that draw nowhere. Its address also tells ReleaseDC that an
// unrecorded DC is one of the screen.
raster::OwnedSurface& ScreenDummy()
{
    static auto* s = new raster::OwnedSurface(1, 1);
    return *s;
}

bool ReadScreenPixels(const raster::Rect& area, raster::OwnedSurface& out)
{
    return display::GetDriver().ReadScreen(display::Rect{area.left, area.top, area.right, area.bottom}, out);
}

// Stands for "no clip" where a real region is needed to subtract from, as in ExcludeUpdateRgn.
const raster::Rect kEverywhere(raster::kMinCoord, raster::kMinCoord, raster::kMaxCoord, raster::kMaxCoord);

// Where a DC's device (0, 0) lies in the top-level surface, and what it may touch there.
void Place(const DCRecord& rec, Window* w, POINT& origin, raster::Region& visible)
{
    const POINT off = OffsetInTopLevel(w);
    // With the window at (10, 20) in the surface and its client area starting at (3, 25), a window
    // DC has its origin at (10, 20) and a client DC at (13, 45).
    origin = rec.windowDC ? off : POINT{off.x + w->client.left, off.y + w->client.top};
    visible = VisibleRegion(w, !rec.windowDC, rec.clipChildren, rec.clipSiblings);
    // The limit is kept relative to the window, so it moves along with it. If the shift fails, the
    // DC draws nothing instead of losing its limit.
    if (rec.limit)
    {
        if (auto moved = rec.limit->Offsetted(off.x, off.y))
            visible &= *moved;
        else
            visible.Clear();
    }
    if (w->redrawOff)
        visible.Clear();
}

// Computes origin and visible region afresh from the window's present state. Without a top-level
// surface the visible region becomes empty, so the DC stays valid but draws nothing.
void Refresh(HDC hdc, const DCRecord& rec)
{
    Window* w = Get(rec.hwnd, false);
    if (!w)
        return;
    Window* top = TopLevelOf(w);
    if (!top || !top->surface)
    {
        win32::SetDCVisibleRegion(hdc, raster::Region());
        return;
    }
    POINT origin;
    raster::Region visible;
    Place(rec, w, origin, visible);
    win32::SetDCSurface(hdc, top->surface.get(), origin);
    win32::SetDCVisibleRegion(hdc, visible);
}

// Takes in the DCs of child windows too, since they draw into the same top-level surface.
void RefreshDCsOf(Window* top)
{
    for (auto& [hdc, rec] : DCs())
    {
        Window* w = Get(rec.hwnd, false);
        if (w && TopLevelOf(w) == top)
            Refresh(hdc, rec);
    }
}

// Makes a DC for the window; null when the window has no surface to draw into.
HDC MakeDC(Window* w, const DCRecord& rec)
{
    Window* top = TopLevelOf(w);
    raster::Surface* surface = top && top->surface ? top->surface.get() : nullptr;
    POINT origin{0, 0};
    raster::Region visible;
    if (surface)
        Place(rec, w, origin, visible);
    else
        surface = &ScreenDummy(); // message-only and hidden-parent windows draw nowhere
    HDC hdc = win32::CreateSurfaceDC(surface, origin, visible);
    // Only a recorded DC is found by Refresh, MarkDrawn, EndPaint and WindowFromDC.
    if (hdc)
        DCs()[hdc] = rec;
    return hdc;
}

// Counts the DC's whole visible region as drawn, not the pixels really touched. It must run before
// the DC is destroyed, because it reads the region from the live DC.
void MarkDrawn(HDC hdc, const DCRecord& rec)
{
    Window* w = Get(rec.hwnd, false);
    Window* top = w ? TopLevelOf(w) : nullptr;
    if (!top || !top->surface)
        return;
    if (win32::DeviceContext* dc = win32::DCOf(hdc))
        top->dirty |= dc->Visible();
}

// A waiting frame or an internal paint is enough by itself, even with an empty update region:
// BeginPaint is what sends the WM_NCPAINT for a waiting frame.
bool NeedsPaint(const Window* w)
{
    return !w->update.IsEmpty() || w->internalPaint || w->ncPaintPending;
}

// Update regions are kept in window coordinates; callers of the API get client coordinates. With
// the client area starting at (3, 25), an update of (10, 30)-(20, 40) comes out as (7, 5)-(17,
// 15).
raster::Region ClientUpdate(const Window* w)
{
    raster::Region r = w->update.Intersect(ToRect(w->client));
    r.Offset(-w->client.left, -w->client.top);
    return r;
}

// Searches depth first, a parent before its children. A hidden or redraw-locked window cuts off
// its whole subtree, while a window of another thread is passed over but its children are still
// searched.
Window* FindToPaint(Window* w, std::thread::id self)
{
    for (Window* c : w->children)
    {
        if (!(c->style & WS_VISIBLE) || c->redrawOff)
            continue;
        if (c->thread == self && NeedsPaint(c))
            return c;
        if (Window* d = FindToPaint(c, self))
            return d;
    }
    return nullptr;
}

// Adds all descendants whatever thread they belong to; SendEraseAndFrame itself skips those of
// other threads. Handles are collected, not pointers, because the list is used after the lock is
// released and windows may be gone by then.
void CollectSameThread(Window* w, std::vector<HWND>& out)
{
    for (Window* c : w->children)
    {
        out.push_back(c->hwnd);
        CollectSameThread(c, out);
    }
}

// The window, then (with children) all its descendants, parents first.
std::vector<HWND> WindowAndChildren(HWND hwnd, bool children)
{
    std::vector<HWND> list{hwnd};
    if (children)
    {
        Guard guard(Lock());
        if (Window* w = Get(hwnd, false))
            CollectSameThread(w, list);
    }
    return list;
}

// The calling thread is already running, so only another thread has to be woken to notice its new
// work.
void Wake(Window* w)
{
    if (w->thread != std::this_thread::get_id())
        win32::WakeThreadOfWindow(w->hwnd);
}

// The area of a client rectangle or region argument, in window coordinates.
std::optional<raster::Region> ClientArea(Window* w, const RECT* rect, HRGN rgn, bool wholeWindow)
{
    // The region goes before the rectangle, and both before the defaults. The whole-window case is
    // already in window coordinates and returns early; the other three are in client coordinates
    // and need the shift at the end.
    raster::Region area;
    if (rgn)
    {
        const raster::Region* r = win32::RegionOf(rgn);
        if (!r)
            return std::nullopt;
        area = *r;
    }
    else if (rect)
        area = raster::Region(raster::Rect(rect->left, rect->top, rect->right, rect->bottom).Normalized());
    else if (wholeWindow)
        return raster::Region(raster::Rect(0, 0, w->Width(), w->Height()));
    else
        area = raster::Region(
            raster::Rect(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top));
    // A failed shift gives no area, which RedrawWindow reports as FALSE.
    if (!area.Offset(w->client.left, w->client.top))
        return std::nullopt;
    return area;
}

bool ChildrenByDefault(const Window* w)
{
    return !(w->style & WS_CLIPCHILDREN);
}

// Takes the area, in this window's coordinates, out of the update region. A pending erase is
// dropped only once nothing is left to paint; a waiting frame stays.
void Validate(Window* w, const raster::Region& area, bool children)
{
    w->update -= area;
    if (w->update.IsEmpty())
        w->erasePending = false;
    if (!children)
        return;
    for (Window* c : w->children)
    {
        raster::Region part = area;
        // A child's rect is relative to the parent's client area. With client.left 3 and the
        // child's left at 10, x = 20 in the parent is x = 20 - 13 = 7 in the child.
        if (!part.Offset(-(w->client.left + c->rect.left), -(w->client.top + c->rect.top)))
            continue;
        Validate(c, part, true);
    }
}

// Works in locked steps with the messages sent between them, since a handler may call back into
// this code or destroy the window. The update region stays as it is, so WM_PAINT still follows.
void SendEraseAndFrame(HWND hwnd)
{
    bool nc = false, erase = false;
    {
        Guard guard(Lock());
        Window* w = Get(hwnd, false);
        if (!w || w->thread != std::this_thread::get_id() || !IsVisibleChain(w) || w->redrawOff)
            return;
        nc = w->ncPaintPending;
        // Cleared before WM_NCPAINT goes out, so a frame invalidated again by the handler is not
        // lost.
        w->ncPaintPending = false;
        erase = w->erasePending && !ClientUpdate(w).IsEmpty();
    }
    if (nc)
        SendMessageA(hwnd, WM_NCPAINT, 1, 0);
    if (!erase)
        return;
    HDC hdc = nullptr;
    {
        Guard guard(Lock());
        Window* w = Get(hwnd, false);
        if (!w)
            return;
        DCRecord rec;
        rec.hwnd = hwnd;
        rec.clipChildren = (w->style & WS_CLIPCHILDREN) != 0;
        // Keeps the background brush off the parts of the client area that are still valid.
        rec.limit = w->update.Intersect(ToRect(w->client));
        hdc = MakeDC(w, rec);
    }
    const LRESULT erased = hdc ? SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) : 0;
    Guard guard(Lock());
    if (hdc)
    {
        auto it = DCs().find(hdc);
        if (it != DCs().end())
        {
            MarkDrawn(hdc, it->second);
            DCs().erase(it);
        }
        win32::DestroySurfaceDC(hdc);
    }
    // A zero answer means the handler did not erase. The flag then stays set, and BeginPaint asks
    // again.
    if (erased)
        if (Window* w = Get(hwnd, false))
            w->erasePending = false;
}

// Paints now what waits in the window (and, with children, its descendants).
void UpdateNow(HWND hwnd, bool children)
{
    const std::vector<HWND> list = WindowAndChildren(hwnd, children);
    // The state is read anew for each window, because painting an earlier one may have painted,
    // hidden or destroyed a later one.
    for (HWND h : list)
    {
        bool due = false;
        {
            Guard guard(Lock());
            Window* w = Get(h, false);
            due = w && IsVisibleChain(w) && !w->redrawOff && NeedsPaint(w);
        }
        if (due)
            SendMessageA(h, WM_PAINT, 0, 0);
    }
}

// The window held by LockWindowUpdate; at most one at a time.
HWND g_locked = nullptr;

} // namespace

namespace win32::wnd
{

// The area is in window coordinates. Windows that are not visible collect nothing, so showing one
// needs a fresh invalidation.
void InvalidateWindowArea(Window* w, const raster::Region& windowArea, bool erase, bool frame, bool children)
{
    if (!w || w->isDesktop || w->isMessageRoot || !IsVisibleChain(w))
        return;
    // Cutting to the window's size and shape keeps the update region from holding parts that could
    // never be painted.
    raster::Region area = windowArea.Intersect(raster::Rect(0, 0, w->Width(), w->Height()));
    if (w->hasRegion)
        area &= w->region;
    if (area.IsEmpty())
        return;
    const raster::Rect client = ToRect(w->client);
    const raster::Region inClient = area.Intersect(client);
    if (!inClient.IsEmpty())
    {
        w->update |= inClient;
        if (erase)
            w->erasePending = true;
    }
    // The frame is repainted only if the area leaves the client area. For a client area of (3,
    // 25)-(97, 97), the area (0, 0)-(10, 10) marks the frame and (10, 30)-(20, 40) does not.
    if (frame && !area.Subtract(raster::Region(client)).IsEmpty())
        w->ncPaintPending = true;
    Wake(w);
    if (!children)
        return;
    // Children get only the part inside the client area, moved into their own coordinates. Frame
    // is passed as true because a child's frame lies within its parent's client area.
    for (Window* c : w->children)
    {
        if (!(c->style & WS_VISIBLE))
            continue;
        raster::Region part = inClient;
        if (!part.Offset(-(w->client.left + c->rect.left), -(w->client.top + c->rect.top)))
            continue;
        InvalidateWindowArea(c, part, erase, true, true);
    }
}

// DCs hold a computed origin and visible region, so this has to run after a change to the window's
// place or to redrawOff; until then they draw at the old place.
void GeometryChanged(Window* w)
{
    if (Window* top = TopLevelOf(w))
        RefreshDCsOf(top);
}

void SyncSurfaceSize(Window* top)
{
    if (!top || !top->surface)
        return;
    // A hidden window draws nowhere (its DCs see no visible region) and is never presented: its
    // surface takes the window's size when it is shown, so the sizes it passes through while
    // hidden, and the windows that are made but not shown, cost no memory.
    if (!(top->style & WS_VISIBLE))
        return;
    WindowSurface& s = *top->surface;
    // Negative sizes count as zero, so the surface is never asked for a negative extent.
    const int wNew = std::max(0, top->Width()), hNew = std::max(0, top->Height());
    if (s.width == wNew && s.height == hNew)
        return;
    // Keeps what was drawn where it still fits: the parts that stay valid need no painting.
    s.Resize(wNew, hNew);
    // Replaces the dirty region instead of adding to it: the whole new size is presented, and
    // parts beyond a shrunken edge drop out.
    top->dirty = raster::Region(raster::Rect(0, 0, wNew, hNew));
    // Runs after the resize, so that the DCs take their regions from the new size.
    RefreshDCsOf(top);
}

// Finds the next window of the calling thread that is due for WM_PAINT, or null. It changes
// nothing, so the same window is returned until its paint state is cleared.
HWND NextWindowToPaint(HWND filter)
{
    Guard guard(Lock());
    const std::thread::id self = std::this_thread::get_id();
    // A window as filter means that window first, then its descendants. The handle value -1
    // matches no window, and null searches everything below the desktop.
    if (filter && filter != reinterpret_cast<HWND>(-1))
    {
        Window* f = Get(filter, false);
        if (!f || !IsVisibleChain(f) || f->redrawOff)
            return nullptr;
        if (f->thread == self && NeedsPaint(f))
            return f->hwnd;
        Window* d = FindToPaint(f, self);
        return d ? d->hwnd : nullptr;
    }
    if (filter)
        return nullptr;
    Window* d = FindToPaint(Desktop(), self);
    return d ? d->hwnd : nullptr;
}

// Destroys all DCs of the window, lasting ones included, and forgets its pending paint work. A DC
// handle obtained earlier is of no use afterwards.
void ForgetPaintState(Window* w)
{
    for (auto it = DCs().begin(); it != DCs().end();)
    {
        if (it->second.hwnd == w->hwnd)
        {
            // The handle is read from the entry, so the DC is destroyed before the entry is
            // erased; erase returns the next position to go on from.
            win32::DestroySurfaceDC(it->first);
            it = DCs().erase(it);
        }
        else
            ++it;
    }
    w->update.Clear();
    w->erasePending = false;
    w->ncPaintPending = false;
    w->internalPaint = false;
}

void EraseNow(HWND hwnd, bool children)
{
    const std::vector<HWND> list = WindowAndChildren(hwnd, children);
    for (HWND h : list)
        SendEraseAndFrame(h);
}

void PresentThreadWindows()
{
    if (!DisplayIsActive())
        return;
    Guard guard(Lock());
    const std::thread::id self = std::this_thread::get_id();
    // A lasting DC may be drawn on without ever being released, so its visible region counts as
    // drawn at each presentation.
    for (auto& [hdc, rec] : DCs())
        if (rec.own)
            MarkDrawn(hdc, rec);
    for (Window* w : Desktop()->children)
    {
        if (w->thread != self || !w->native || !w->surface || w->dirty.IsEmpty())
            continue;
        if ((w->style & WS_VISIBLE) && !((w->style & WS_MINIMIZE) && w->iconified))
        {
            // One rectangle is presented, however scattered the changes: (0, 0)-(10, 10) and (90,
            // 90)-(100, 100) together send (0, 0)-(100, 100).
            const raster::Rect b = w->dirty.Bounds();
            // A window updated whole by UpdateLayeredWindow shows the pixels handed over.
            const raster::Surface& shown =
                w->layeredPixels ? static_cast<const raster::Surface&>(*w->layeredPixels) : *w->surface;
            display::GetDriver().Present(w->native, shown, display::Rect{b.left, b.top, b.right, b.bottom});
        }
        // Cleared for a hidden or iconified window too, although nothing was presented for it.
        w->dirty.Clear();
    }
}

void IdleFlush()
{
    PresentThreadWindows();
}

// The surface still holds the pixels, so an exposed area is only marked dirty to be presented
// again; no WM_PAINT results. The rectangle comes in screen coordinates: left 120 for a window at
// 100 becomes 20 in the surface.
void NativeExposed(display::NativeId id, const display::Rect& rect)
{
    HWND hwnd = win32::WindowFromNativeId(id);
    Guard guard(Lock());
    Window* w = Get(hwnd, false);
    if (!w || !w->surface)
        return;
    w->dirty |= raster::Region(raster::Rect(rect.left - w->rect.left, rect.top - w->rect.top,
                                            rect.right - w->rect.left, rect.bottom - w->rect.top));
    Wake(w);
}

} // namespace win32::wnd

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase)
{
    return RedrawWindow(hWnd, lpRect, nullptr, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
    return RedrawWindow(hWnd, nullptr, hRgn, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

// Unlike invalidating, validating leaves the children's update regions alone, whatever the
// window's style.
BOOL ValidateRect(HWND hWnd, const RECT* lpRect)
{
    return RedrawWindow(hWnd, lpRect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hWnd, HRGN hRgn)
{
    return RedrawWindow(hWnd, nullptr, hRgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags)
{
    // RDW_FRAME without a rectangle or region selects the whole window in each inner call, so
    // frames are redrawn along with the client areas.
    if (!hWnd)
    {
        // The whole screen: every top-level window of ours.
        for (HWND h : TopLevelWindows())
            RedrawWindow(h, nullptr, nullptr, flags | RDW_FRAME);
        return TRUE;
    }
    bool children = false;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w)
            return FALSE;
        if (w->isDesktop)
            return TRUE;
        // RDW_ALLCHILDREN wins if both child flags are given; with neither, WS_CLIPCHILDREN on the
        // window keeps its children out.
        children = (flags & RDW_ALLCHILDREN) ? true : (flags & RDW_NOCHILDREN) ? false : ChildrenByDefault(w);
        const bool wholeWindow = (flags & RDW_FRAME) && !lprcUpdate && !hrgnUpdate;
        std::optional<raster::Region> area = ClientArea(w, lprcUpdate, hrgnUpdate, wholeWindow);
        if (!area)
            return FALSE;
        // Invalidating goes before validating: with both flags set, the validate flags have no
        // effect.
        if (flags & RDW_INVALIDATE)
        {
            InvalidateWindowArea(w, *area, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0, children);
            if (flags & RDW_INTERNALPAINT)
                w->internalPaint = true;
            if (IsVisibleChain(w))
                Wake(w);
        }
        else if (flags & RDW_VALIDATE)
        {
            Validate(w, *area, children);
            if (flags & RDW_NOFRAME)
                w->ncPaintPending = false;
            if (flags & RDW_NOERASE)
                w->erasePending = false;
            if (flags & RDW_NOINTERNALPAINT)
                w->internalPaint = false;
        }
        else if (flags & RDW_INTERNALPAINT)
        {
            // Asks for a WM_PAINT without adding any area, so BeginPaint may report an empty
            // rcPaint.
            w->internalPaint = true;
            Wake(w);
        }
    }
    // Both steps send messages and therefore run outside the lock. Erasing comes first, so a
    // window whose background was erased here is not asked again by BeginPaint.
    if (flags & (RDW_ERASENOW | RDW_UPDATENOW))
        EraseNow(hWnd, children);
    if (flags & RDW_UPDATENOW)
        UpdateNow(hWnd, children);
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd)
{
    if (!IsWindow(hWnd))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    UpdateNow(hWnd, true);
    // PresentThreadWindows takes the lock once more, so Lock() has to let one thread hold it
    // twice. Presenting here shows the result without waiting for the message loop to go idle.
    Guard guard(Lock());
    PresentThreadWindows();
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase)
{
    // Sends messages, so it comes before the lock is taken. Erasing does not shrink the update
    // region that is reported below.
    if (bErase)
        SendEraseAndFrame(hWnd);
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return FALSE;
    const raster::Region r = ClientUpdate(w);
    if (lpRect)
        *lpRect = r.IsEmpty() ? RECT{0, 0, 0, 0} : ToRECT(r.Bounds());
    return r.IsEmpty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
    if (bErase)
        SendEraseAndFrame(hWnd);
    raster::Region r;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        // ERROR means a bad window or region handle; an empty update region is a success with its
        // own kind.
        if (!w)
            return ERROR;
        r = ClientUpdate(w);
    }
    raster::Region* target = win32::MutableRegionOf(hRgn);
    if (!target)
        return ERROR;
    *target = r;
    return win32::RegionKind(r);
}

int ExcludeUpdateRgn(HDC hDC, HWND hWnd)
{
    raster::Region r;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w)
            return ERROR;
        r = ClientUpdate(w);
    }
    win32::DeviceContext* dc = win32::DCOf(hDC);
    if (!dc)
        return ERROR;
    // A DC without a clip starts from the widest possible region, since there must be something to
    // cut the update region from.
    raster::Region clip = dc->Clip() ? *dc->Clip() : raster::Region(kEverywhere);
    clip -= r;
    dc->SetClip(std::move(clip));
    return win32::RegionKind(dc->Drawable());
}

BOOL LockWindowUpdate(HWND hWndLock)
{
    Guard guard(Lock());
    // A second window is refused until the first is released with null.
    if (hWndLock && g_locked)
        return FALSE;
    if (!hWndLock)
    {
        // The locked window may have been destroyed meanwhile; the lock is released all the same.
        if (Window* w = Get(g_locked, false))
        {
            w->redrawOff = false;
            InvalidateWindowArea(w, raster::Region(raster::Rect(0, 0, w->Width(), w->Height())), true, true,
                                 true);
            // Comes after redrawOff is cleared, because Place gives an empty visible region as
            // long as it is set.
            GeometryChanged(w);
        }
        g_locked = nullptr;
        return TRUE;
    }
    Window* w = Get(hWndLock);
    if (!w)
        return FALSE;
    g_locked = hWndLock;
    w->redrawOff = true;
    // DCs already handed out for the window lose their visible region at once, not only new ones.
    GeometryChanged(w);
    return TRUE;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    if (!lpPaint)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool nc = false;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w)
            return nullptr;
        nc = w->ncPaintPending && IsVisibleChain(w);
        // Cleared before the message, so a frame invalidated by the WM_NCPAINT handler is kept for
        // the next paint.
        w->ncPaintPending = false;
    }
    if (nc)
        SendMessageA(hWnd, WM_NCPAINT, 1, 0);
    HDC hdc = nullptr;
    bool erase = false;
    raster::Region paint;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w)
            return nullptr;
        // The region is read again after WM_NCPAINT, whose handler may have changed it. It is
        // copied and cleared in one locked step, so anything invalidated while painting leads to
        // another WM_PAINT.
        paint = ClientUpdate(w);
        erase = w->erasePending;
        w->erasePending = false;
        w->update.Clear();
        w->internalPaint = false;
        DCRecord rec;
        rec.hwnd = hWnd;
        rec.clipChildren = (w->style & WS_CLIPCHILDREN) != 0;
        raster::Region limit = paint;
        // Back from client to window coordinates, as DCRecord keeps its limit: with the client
        // area at (3, 25), (7, 5) becomes (10, 30).
        limit.Offset(w->client.left, w->client.top);
        rec.limit = std::move(limit);
        hdc = MakeDC(w, rec);
    }
    *lpPaint = PAINTSTRUCT{};
    lpPaint->hdc = hdc;
    lpPaint->rcPaint = paint.IsEmpty() ? RECT{0, 0, 0, 0} : ToRECT(paint.Bounds());
    // fErase is TRUE when the handler returned zero, which tells the painter that the background
    // is still to be drawn.
    if (erase && hdc)
        lpPaint->fErase = SendMessageA(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

// The update region was already cleared by BeginPaint; this only marks the drawing for
// presentation and ends the DC. A second call with the same record finds no DC and returns FALSE.
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint)
{
    (void)hWnd;
    if (!lpPaint || !lpPaint->hdc)
        return FALSE;
    Guard guard(Lock());
    auto it = DCs().find(lpPaint->hdc);
    if (it == DCs().end())
        return FALSE;
    MarkDrawn(it->first, it->second);
    win32::DestroySurfaceDC(it->first);
    DCs().erase(it);
    return TRUE;
}

HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags)
{
    if (!hWnd)
    {
        // Drawing reaches nothing; blits read what the screen shows.
        HDC screen = win32::CreateSurfaceDC(&ScreenDummy(), POINT{0, 0}, raster::Region());
        if (win32::DeviceContext* dc = win32::DCOf(screen))
            dc->SetScreenReader(ReadScreenPixels);
        return screen;
    }
    const raster::Region* clip = nullptr;
    // The value 1 is not a real region handle and is never looked up. Without one of the two
    // region flags, hrgnClip is ignored.
    if (hrgnClip && hrgnClip != reinterpret_cast<HRGN>(1) && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN)))
        clip = win32::RegionOf(hrgnClip);
    Guard guard(Lock());
    Window* w = Get(hWnd);
    if (!w)
        return nullptr;
    // CS_CLASSDC is treated like CS_OWNDC: each window gets a lasting DC of its own, and only for
    // the client area.
    const bool own = !(flags & DCX_WINDOW) && w->cls && (w->cls->style & (CS_OWNDC | CS_CLASSDC));
    // The same handle comes back on each call, only with its place refreshed. The clip flags of
    // later calls do not change its record.
    if (own)
        for (auto& [hdc, rec] : DCs())
            if (rec.hwnd == hWnd && rec.own)
            {
                Refresh(hdc, rec);
                return hdc;
            }
    DCRecord rec;
    rec.hwnd = hWnd;
    rec.windowDC = (flags & DCX_WINDOW) != 0;
    rec.clipChildren = (flags & DCX_CLIPCHILDREN) || (w->style & WS_CLIPCHILDREN);
    rec.clipSiblings = (flags & DCX_CLIPSIBLINGS) != 0;
    rec.own = own;
    std::optional<raster::Region> limit;
    if (clip)
    {
        // The region is in screen coordinates (as WM_NCPAINT gives it).
        const POINT o = WindowOrigin(w);
        raster::Region r = *clip;
        // For a window at (100, 50) on the screen, (110, 60) becomes (10, 10). If the shift fails
        // the region is empty: intersecting then leaves nothing to draw on, and excluding takes
        // nothing away.
        if (!r.Offset(-o.x, -o.y))
            r.Clear();
        if (flags & DCX_INTERSECTRGN)
            limit = std::move(r);
        else
            limit = raster::Region(raster::Rect(0, 0, w->Width(), w->Height())).Subtract(r);
    }
    if (flags & (DCX_INTERSECTUPDATE | DCX_EXCLUDEUPDATE))
    {
        raster::Region u = w->update;
        // Intersecting wins if both update flags are given. Both narrow a limit already set by the
        // region argument.
        if (flags & DCX_INTERSECTUPDATE)
            limit = limit ? limit->Intersect(u) : u;
        else
            limit =
                (limit ? *limit : raster::Region(raster::Rect(0, 0, w->Width(), w->Height()))).Subtract(u);
    }
    // Has to follow the step above, which would otherwise find an empty update region.
    if (flags & DCX_VALIDATE)
    {
        w->update.Clear();
        w->erasePending = false;
    }
    rec.limit = std::move(limit);
    return MakeDC(w, rec);
}

HDC GetDC(HWND hWnd)
{
    return GetDCEx(hWnd, nullptr, DCX_CACHE);
}

HDC GetWindowDC(HWND hWnd)
{
    return GetDCEx(hWnd, nullptr, DCX_WINDOW | DCX_CACHE);
}

int ReleaseDC(HWND hWnd, HDC hDC)
{
    (void)hWnd;
    Guard guard(Lock());
    auto it = DCs().find(hDC);
    // DCs of windows without a surface also target the dummy but are in the table, so they do not
    // come this way.
    if (it == DCs().end())
    {
        // The screen's DC is not recorded: it drew nowhere.
        if (win32::DeviceContext* dc = win32::DCOf(hDC);
            dc && dc->GetKind() == win32::DeviceContext::Kind::Surface && dc->Target() == &ScreenDummy())
        {
            win32::DestroySurfaceDC(hDC);
            return 1;
        }
        return 0;
    }
    MarkDrawn(it->first, it->second);
    // A lasting DC is marked as drawn but lives on until ForgetPaintState.
    if (it->second.own)
        return 1;
    win32::DestroySurfaceDC(it->first);
    DCs().erase(it);
    return 1;
}

// Gives null for a DC of the screen, which is never recorded.
HWND WindowFromDC(HDC hDC)
{
    Guard guard(Lock());
    auto it = DCs().find(hDC);
    return it == DCs().end() ? nullptr : it->second.hwnd;
}

namespace win32
{

raster::OwnedSurface ReadWindowPixels(HWND hWnd)
{
    bool same = false;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd, false);
        if (!w)
            return {};
        // Only the window's own thread may run its paint procedures here; another thread gets the
        // surface as it stands.
        same = w->thread == std::this_thread::get_id();
    }
    if (same)
    {
        // What is waiting to be painted is painted first, as the loop would.
        for (int i = 0; i < 1000; ++i)
        {
            HWND h = NextWindowToPaint(nullptr);
            if (!h)
                break;
            SendMessageA(h, WM_PAINT, 0, 0);
            Guard guard(Lock());
            if (Window* w = Get(h, false); w && NeedsPaint(w))
            {
                // A procedure that does not validate would be asked forever.
                w->update.Clear();
                w->ncPaintPending = false;
                w->internalPaint = false;
            }
        }
    }
    Guard guard(Lock());
    Window* w = Get(hWnd, false);
    if (!w)
        return {};
    Window* top = TopLevelOf(w);
    if (!top || !top->surface)
        return {};
    const POINT off = OffsetInTopLevel(w);
    raster::OwnedSurface out(std::max(0, w->Width()), std::max(0, w->Height()));
    // Copies from the shared surface, so children, and whatever else was drawn at that place, are
    // in the picture.
    raster::CopyRect(out, 0, 0, *top->surface,
                     raster::Rect(off.x, off.y, off.x + w->Width(), off.y + w->Height()));
    return out;
}

// Puts the pixels at the window's top left corner, cut to its visible region. Children are not
// clipped out, so their pixels are overwritten until they paint again.
bool WriteWindowPixels(HWND hWnd, const raster::Surface& pixels)
{
    Guard guard(Lock());
    Window* w = Get(hWnd, false);
    if (!w)
        return false;
    Window* top = TopLevelOf(w);
    if (!top || !top->surface)
        return false;
    const POINT off = OffsetInTopLevel(w);
    raster::Region area = VisibleRegion(w, false, false, false);
    area = area.Intersect(raster::Rect(off.x, off.y, off.x + pixels.width, off.y + pixels.height));
    // The negative offset leads from the surface back to the source: with the window at (10, 20),
    // surface point (30, 40) takes pixel (20, 20).
    raster::CopyRegion(*top->surface, area, pixels, -off.x, -off.y);
    top->dirty |= area;
    // PresentThreadWindows handles only windows of the calling thread, so another owner is woken
    // to present its own.
    if (top->thread == std::this_thread::get_id())
        PresentThreadWindows();
    else
        WakeThreadOfWindow(top->hwnd);
    return true;
}

bool SaveWindowPng(HWND hWnd, const std::string& path)
{
    raster::OwnedSurface pixels = ReadWindowPixels(hWnd);
    // Empty for an unknown window, a missing surface or a zero size; no file is written then.
    if (pixels.IsEmpty())
        return false;
    return display::SavePng(pixels, path, display::PngAlpha::Opaque);
}

} // namespace win32
