// Rectangles, regions, edges and pixels (declared in draw.h).
#include "draw.h"

#include "error.h"
#include "gdipaint.h"
#include "sysmetrics.h"

#include <algorithm>
#include <new>
#include <vector>

using win32::DCOf;
using win32::DeviceContext;

namespace
{

// Copies the brush into the logical rectangle (a solid colour when `colour` is given).
void FillLogical(DeviceContext& dc, win32::Painter& painter, const RECT& r, const win32::BrushFill& brush)
{
    // The edges are put in order before the empty test, and a rectangle that covers no surface
    // pixel paints nothing.
    const raster::Rect s = dc.LogicalToSurface(r).Normalized();
    if (!s.IsEmpty())
        painter.Brush(raster::Region(s), brush, R2_COPYPEN);
}

win32::BrushFill Solid(COLORREF colour)
{
    win32::BrushFill fill;
    fill.valid = true;
    // The high byte of a COLORREF is no part of the colour, so it is cleared.
    fill.colour = colour & 0x00FFFFFF;
    return fill;
}

// The region's pixels that lie less than w columns or h rows from a pixel outside it.
raster::Region Border(const raster::Region& r, int w, int h)
{
    // Shifting further than the region's own size changes nothing, since by then no pixel still
    // overlaps its shifted copy. The clamp thus bounds the number of passes by the region and not
    // by the caller's width.
    const raster::Rect b = r.Bounds();
    w = std::clamp(w, 0, b.Width());
    h = std::clamp(h, 0, b.Height());
    raster::Region inner = r;
    // A pixel stays in `inner` only if its neighbours 1 to w columns away on both sides belong to
    // r. For columns 0 to 9 and w = 2, the first pass leaves 1 to 8 and the second 2 to 7, so the
    // border is columns 0, 1, 8 and 9. A shift without a result counts as empty, which makes the
    // whole region border.
    for (int k = 1; k <= w && !inner.IsEmpty(); ++k)
        inner &= r.Offsetted(k, 0).value_or(raster::Region()).Intersect(r.Offsetted(-k, 0).value_or(raster::Region()));
    // The rows are tested against r as well, not against the already narrowed `inner`, so the two
    // widths do not add up. Diagonal neighbours are not looked at.
    for (int k = 1; k <= h && !inner.IsEmpty(); ++k)
        inner &= r.Offsetted(0, k).value_or(raster::Region()).Intersect(r.Offsetted(0, -k).value_or(raster::Region()));
    return r.Subtract(inner);
}

} // namespace

int FrameRect(HDC hdc, const RECT* lprc, HBRUSH hbr)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc || !lprc)
        return 0;
    const win32::BrushFill brush = win32::ResolveBrush(hbr, hdc);
    if (!brush.valid)
        return 0;
    const RECT& r = *lprc;
    // An empty or reversed rectangle counts as success with nothing drawn, but only after the
    // brush has proved valid.
    if (r.right <= r.left || r.bottom <= r.top)
        return 1;
    return win32::Guarded(
        [&]
        {
            win32::Painter painter(*dc);
            const raster::Rect s = dc->LogicalToSurface(r).Normalized();
            // One logical unit wide, so the frame scales with the mapping.
            const int w = std::max(1, dc->LengthToDeviceX(1)), h = std::max(1, dc->LengthToDeviceY(1));
            // The frame is what remains after cutting out the inset rectangle: 10 by 6 pixels with
            // w = h = 1 lose the 8 by 4 middle and keep 28. Widths of at least 1 keep the frame
            // visible when the mapping shrinks a logical unit to nothing.
            raster::Region frame(s);
            frame = frame.Subtract(raster::Region(raster::Rect(s.left + w, s.top + h, s.right - w, s.bottom - h)));
            painter.Brush(frame, brush, R2_COPYPEN);
            return true;
        });
}

BOOL InvertRect(HDC hdc, const RECT* lprc)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc || !lprc)
        return FALSE;
    return win32::Guarded(
        [&]
        {
            win32::Painter painter(*dc);
            painter.Invert(raster::Region(dc->LogicalToSurface(*lprc)));
            return true;
        });
}

BOOL DrawFocusRect(HDC hdc, const RECT* lprc)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc || !lprc)
        return FALSE;
    return win32::Guarded(
        [&]
        {
            win32::Painter painter(*dc);
            const raster::Rect s = dc->LogicalToSurface(*lprc);
            // Having nothing to draw on is not an error here.
            if (s.IsEmpty() || !painter.Ready())
                return true;
            const raster::Region frame =
                raster::Region(s).Subtract(raster::Region(raster::Rect(s.left + 1, s.top + 1, s.right - 1, s.bottom - 1)));
            // Every second pixel, in a checkerboard fixed to the device, as a 50% pattern does.
            const POINT o = dc->Origin();
            std::vector<raster::Point> dots;
            // Clipping comes before the walk, so only pixels that can be drawn are visited and
            // stored.
            frame.Intersect(painter.Drawable()).ForEachRect(
                [&](const raster::Rect& r)
                {
                    // With the origin at (10, 20), pixels (10, 20) and (11, 21) are taken and (11,
                    // 20) is skipped. The choice depends on the position alone, so a second call
                    // with the same rectangle and origin picks the same dots. The sum is 64-bit so
                    // that extreme coordinates cannot overflow.
                    for (int y = r.top; y < r.bottom; ++y)
                        for (int x = r.left; x < r.right; ++x)
                            if (((int64_t(x) - o.x + int64_t(y) - o.y) & 1) == 0)
                                dots.push_back({x, y});
                });
            std::vector<raster::Rect> rects;
            rects.reserve(dots.size());
            for (const raster::Point& p : dots)
                rects.push_back(raster::Rect(p.x, p.y, p.x + 1, p.y + 1));
            painter.Invert(raster::Region::FromRects(rects));
            return true;
        });
}

// Works from the outside in: picks the colours of both borders, draws the outer one, shrinks the
// rectangle, draws the inner one, and fills what is left if asked. Lines and shrinking are in
// logical units, and FillLogical maps each piece to the surface.
BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc || !qrc)
        return FALSE;
    // Diagonal edges are refused before anything is drawn or *qrc is changed.
    if (grfFlags & BF_DIAGONAL)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return win32::Guarded(
        [&]
        {
            win32::Painter painter(*dc);
            // Shrinks a copy; the caller's rectangle is written only at the end, under BF_ADJUST.
            RECT r = *qrc;
            const bool soft = grfFlags & BF_SOFT;
            const bool flat = grfFlags & BF_FLAT, mono = grfFlags & BF_MONO;
            // Colours of the two borders: top-left and bottom-right; -1 where a border is absent.
            struct Pair
            {
                int topLeft = -1, bottomRight = -1;
            };
            Pair outer, inner;
            // Mono takes precedence over flat, and both ignore BF_SOFT and the difference between
            // raised and sunken.
            if (mono)
            {
                if (edge & BDR_OUTER)
                    outer = {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
                if (edge & BDR_INNER)
                    inner = {COLOR_WINDOW, COLOR_WINDOW};
            }
            else if (flat)
            {
                if (edge & BDR_OUTER)
                    outer = {COLOR_BTNSHADOW, COLOR_BTNSHADOW};
                if (edge & BDR_INNER)
                    inner = {COLOR_BTNFACE, COLOR_BTNFACE};
            }
            else
            {
                // If both the raised and the sunken bit of a border are set, raised wins.
                if (edge & BDR_RAISEDOUTER)
                    outer = {soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
                else if (edge & BDR_SUNKENOUTER)
                    outer = {soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
                if (edge & BDR_RAISEDINNER)
                    inner = {soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
                else if (edge & BDR_SUNKENINNER)
                    inner = {soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT};
            }
            // The outer border must come first, because the inner one is drawn in the rectangle it
            // leaves behind.
            for (const Pair& p : {outer, inner})
            {
                // An absent border is skipped whole, so it takes no space either.
                if (p.topLeft < 0 || r.right <= r.left || r.bottom <= r.top)
                    continue;
                const win32::BrushFill tl = Solid(GetSysColor(p.topLeft)), br = Solid(GetSysColor(p.bottomRight));
                // Light lines first; the dark ones then take the top-right and bottom-left corners.
                if (grfFlags & BF_TOP)
                    FillLogical(*dc, painter, RECT{r.left, r.top, r.right, r.top + 1}, tl);
                if (grfFlags & BF_LEFT)
                    FillLogical(*dc, painter, RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
                if (grfFlags & BF_BOTTOM)
                    FillLogical(*dc, painter, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
                if (grfFlags & BF_RIGHT)
                    FillLogical(*dc, painter, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
                // Only the sides that were asked for move in. With all four, (0, 0, 20, 10)
                // becomes (1, 1, 19, 9) after one border and (2, 2, 18, 8) after two; with BF_TOP
                // alone, one border gives (0, 1, 20, 10).
                r.left += (grfFlags & BF_LEFT) ? 1 : 0;
                r.top += (grfFlags & BF_TOP) ? 1 : 0;
                r.right -= (grfFlags & BF_RIGHT) ? 1 : 0;
                r.bottom -= (grfFlags & BF_BOTTOM) ? 1 : 0;
            }
            if ((grfFlags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
                FillLogical(*dc, painter, r, Solid(GetSysColor((flat || mono) ? COLOR_WINDOW : COLOR_BTNFACE)));
            if (grfFlags & BF_ADJUST)
                *qrc = r;
            return true;
        });
}

BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h)
{
    DeviceContext* dc = DCOf(hdc);
    const raster::Region* r = win32::RegionOf(hrgn);
    if (!dc || !r)
        return FALSE;
    const win32::BrushFill brush = win32::ResolveBrush(hbr, hdc);
    // Negative widths fail, while a width of 0 passes and is raised to one pixel below.
    if (!brush.valid || w < 0 || h < 0)
        return FALSE;
    return win32::Guarded(
        [&]
        {
            win32::Painter painter(*dc);
            const int fw = std::max(1, dc->LengthToDeviceX(w)), fh = std::max(1, dc->LengthToDeviceY(h));
            // The region is cut near what can be drawn; the cut lies beyond the frame's width, so
            // the frame it makes along the cut is never drawn.
            const raster::Region area = dc->LogicalRegionToSurface(*r, std::max(fw, fh) + 1);
            const raster::Region frame = Border(area, fw, fh);
            painter.Brush(frame, brush, R2_COPYPEN);
            return true;
        });
}

BOOL InvertRgn(HDC hdc, HRGN hrgn)
{
    DeviceContext* dc = DCOf(hdc);
    const raster::Region* r = win32::RegionOf(hrgn);
    if (!dc || !r)
        return FALSE;
    return win32::Guarded(
        [&]
        {
            win32::Painter painter(*dc);
            // No margin is passed, unlike in FrameRgn: inverting treats each pixel by itself, so
            // an edge made by cutting the region does not show.
            painter.Invert(dc->LogicalRegionToSurface(*r));
            return true;
        });
}

namespace
{

// The surface pixel of a logical point when the DC may draw there.
uint32_t* PixelAt(DeviceContext& dc, int x, int y)
{
    // The surface bounds are checked besides the drawable region, so the pointer returned lies
    // inside the pixel rows. Null covers a DC without a target as well as a clipped point.
    raster::Surface* s = dc.Target();
    const POINT p = dc.DeviceToSurface(dc.LogicalToDevice(POINT{x, y}));
    if (!s || p.x < 0 || p.y < 0 || p.x >= s->width || p.y >= s->height || !dc.Drawable().Contains(p.x, p.y))
        return nullptr;
    return s->Row(p.y) + p.x;
}

} // namespace

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return CLR_INVALID;
    uint32_t* p = PixelAt(*dc, x, y);
    if (!p)
        return CLR_INVALID;
    *p = win32::PixelOf(color);
    // Returns the colour asked for, not one read back. With the high byte cleared it cannot equal
    // CLR_INVALID, which SetPixelV relies on to recognise failure.
    return color & 0x00FFFFFF;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color)
{
    return SetPixel(hdc, x, y, color) != CLR_INVALID ? TRUE : FALSE;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    DeviceContext* dc = DCOf(hdc);
    if (!dc)
        return CLR_INVALID;
    // Reading obeys the same limits as drawing: a point outside the drawable region gives
    // CLR_INVALID even if the surface has a pixel there.
    const uint32_t* p = PixelAt(*dc, x, y);
    return p ? win32::ColorOfPixel(*p) : CLR_INVALID;
}
