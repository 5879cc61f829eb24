/*
 * Scrolls by copying pixels inside a surface and works out what the copy could not fill: the
 * affected area (source plus destination) less the pixels that arrived. ScrollWindowEx does the
 * copy and the sums under the lock, then moves children, invalidates and erases after letting it
 * go. ScrollWindow only picks flags for it, while ScrollDC applies the same sums to a device
 * context's target.
 */
#include "scroll.h"

#include "dc.h"
#include "error.h"
#include "paint.h"
#include "raster/SurfaceOps.h"
#include "wndtree.h"

#include <optional>

using namespace win32::wnd;

namespace
{

raster::Rect FromRECT(const RECT* r, const raster::Rect& fallback)
{
    // Normalized, so a caller's rectangle with swapped edges still works; null means the fallback.
    return r ? raster::Rect(r->left, r->top, r->right, r->bottom).Normalized() : fallback;
}

void Report(const raster::Region& update, HRGN hrgnUpdate, LPRECT prcUpdate)
{
    // A handle that yields no region is skipped without failing the scroll.
    if (hrgnUpdate)
        if (raster::Region* target = win32::MutableRegionOf(hrgnUpdate))
            *target = update;
    if (prcUpdate)
        *prcUpdate = update.IsEmpty() ? RECT{0, 0, 0, 0} : ToRECT(update.Bounds());
}

// Moves the pixels of `source` (surface coordinates) by (dx, dy) within `allowed`, where the
// source is `readable`; returns the destination pixels that now hold moved content.
raster::Region MovePixels(raster::Surface& s, const raster::Region& source, const raster::Region& readable,
                          const raster::Region& allowed, int dx, int dy)
{
    // Three cuts in order: what can be read, shifted to where it lands, then what may be written.
    // With source x 0..100, dx -10 and 0..100 allowed, the shifted -10..90 becomes 0..90. The copy
    // takes the opposite offset because it starts from destination pixels and looks back to their
    // source.
    raster::Region valid = source.Intersect(readable);
    if (!valid.Offset(dx, dy))
        return {};
    valid &= allowed;
    raster::CopyRegion(s, valid, s, -dx, -dy);
    return valid;
}

} // namespace

int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN hrgnUpdate,
                   LPRECT prcUpdate, UINT flags)
{
    std::vector<std::pair<HWND, POINT>> moveChildren;
    raster::Region invalid; // client coordinates
    bool clipsChildren = false;
    {
        Guard guard(Lock());
        Window* w = Get(hWnd);
        if (!w || w->isDesktop)
            return ERROR;
        const raster::Rect client(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
        const raster::Rect scroll = FromRECT(prcScroll, client).Intersect(client);
        const raster::Rect clip = FromRECT(prcClip, client).Intersect(client);
        const raster::Rect affectedSrc = scroll.Intersect(clip);
        // For a client 50 high scrolled by dy -10, the source is 0..50 and the destination 0..40.
        // If all of it is visible, 0..40 arrives and 40..50 is left as uncovered.
        raster::Region affected(affectedSrc);
        affected |= raster::Region(affectedSrc.Offset(dx, dy).Intersect(clip));

        raster::Region valid; // client coordinates
        Window* top = TopLevelOf(w);
        // When this test fails no pixels move, valid stays empty and the whole affected area
        // counts as uncovered.
        if (top && top->surface && !w->redrawOff && IsVisibleChain(w))
        {
            const POINT off = OffsetInTopLevel(w);
            // Client coordinates plus (ox, oy) give surface coordinates.
            const int ox = off.x + w->client.left, oy = off.y + w->client.top;
            const raster::Region visible = VisibleRegion(w, true, (w->style & WS_CLIPCHILDREN) != 0, false);
            raster::Region allowed(clip.Offset(ox, oy));
            allowed &= visible;
            valid = MovePixels(*top->surface, raster::Region(affectedSrc.Offset(ox, oy)), visible, allowed,
                               dx, dy);
            // The dirty region takes surface coordinates, so it is updated before valid is shifted
            // back to client ones.
            top->dirty |= valid;
            valid.Offset(-ox, -oy);
        }
        invalid = affected.Subtract(valid);

        // A pending update inside the scrolled part moves with the content.
        raster::Region pending = w->update.Intersect(scroll.Offset(w->client.left, w->client.top));
        if (!pending.IsEmpty())
        {
            // Taken out at the old place before being added at the new one; what lands outside the
            // clip is dropped. The update region is offset from client coordinates by the client
            // origin, hence the shifts of scroll and clip.
            w->update -= pending;
            if (pending.Offset(dx, dy))
                w->update |= pending.Intersect(clip.Offset(w->client.left, w->client.top));
        }

        if (flags & SW_SCROLLCHILDREN)
        {
            for (Window* c : w->children)
            {
                const raster::Rect r = ToRect(c->rect);
                // Without a scroll rectangle every child moves; with one, only those touching it.
                // They are just collected here, since SetWindowPos is called once the guard is
                // gone.
                if (prcScroll && !r.Intersects(scroll))
                    continue;
                moveChildren.push_back({c->hwnd, POINT{c->rect.left + dx, c->rect.top + dy}});
            }
        }
        clipsChildren = (w->style & WS_CLIPCHILDREN) != 0;
    }
    // Children of a window that does not clip them moved with its pixels: they only change
    // place. Otherwise their pixels stayed behind and they paint again.
    for (const auto& [child, pos] : moveChildren)
        SetWindowPos(child, nullptr, pos.x, pos.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (clipsChildren ? 0 : SWP_NOREDRAW));
    if (flags & SW_INVALIDATE)
    {
        Guard guard(Lock());
        // Looked up again because the lock was free during the child moves, and the window may be
        // gone by now.
        if (Window* w = Get(hWnd, false))
        {
            raster::Region area = invalid;
            if (area.Offset(w->client.left, w->client.top))
                InvalidateWindowArea(w, area, (flags & SW_ERASE) != 0, false, !clipsChildren);
        }
    }
    // Erasing needs both flags, as it works on what was just invalidated.
    if ((flags & SW_INVALIDATE) && (flags & SW_ERASE))
        EraseNow(hWnd, false);
    Report(invalid, hrgnUpdate, prcUpdate);
    return win32::RegionKind(invalid);
}

BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect, const RECT* lpClipRect)
{
    const UINT flags = SW_INVALIDATE | SW_ERASE | (lpRect ? 0 : SW_SCROLLCHILDREN);
    // An empty uncovered region is still a success; only ERROR gives FALSE.
    return ScrollWindowEx(hWnd, XAmount, YAmount, lpRect, lpClipRect, nullptr, nullptr, flags) != ERROR
               ? TRUE
               : FALSE;
}

BOOL ScrollDC(HDC hDC, int dx, int dy, const RECT* lprcScroll, const RECT* lprcClip, HRGN hrgnUpdate,
              LPRECT lprcUpdate)
{
    Guard guard(Lock());
    win32::DeviceContext* dc = win32::DCOf(hDC);
    if (!dc || !dc->Target())
        return FALSE;
    raster::Surface& s = *dc->Target();
    const POINT toSurface = dc->LogicalToSurfaceOffset();
    const raster::Region& drawable = dc->Drawable();
    // Stands in for a missing rectangle. Half the coordinate limits leaves room for the shifts
    // below.
    const raster::Rect everywhere(raster::kMinCoord / 2, raster::kMinCoord / 2, raster::kMaxCoord / 2,
                                  raster::kMaxCoord / 2);
    const raster::Rect scroll = FromRECT(lprcScroll, everywhere);
    const raster::Rect clip = FromRECT(lprcClip, everywhere);
    const raster::Rect src = scroll.Intersect(clip);
    raster::Region affected(src);
    affected |= raster::Region(src.Offset(dx, dy).Intersect(clip));
    // The drawable region is brought into logical coordinates here; if that shift fails, nothing
    // counts as affected.
    affected &= raster::Region(drawable).Offsetted(-toSurface.x, -toSurface.y).value_or(raster::Region());

    raster::Region allowed(clip.Offset(toSurface.x, toSurface.y));
    allowed &= drawable;
    raster::Region valid =
        MovePixels(s, raster::Region(src.Offset(toSurface.x, toSurface.y)), drawable, allowed, dx, dy);
    // Only a DC that draws straight into its window's top-level surface marks that surface dirty.
    if (HWND hwnd = WindowFromDC(hDC))
        if (Window* w = Get(hwnd, false))
            if (Window* top = TopLevelOf(w); top && top->surface.get() == &s)
                top->dirty |= valid;
    // Back to logical coordinates, the ones affected is in, before the two are compared.
    valid.Offset(-toSurface.x, -toSurface.y);
    Report(affected.Subtract(valid), hrgnUpdate, lprcUpdate);
    return TRUE;
}
