// Rectangles, regions and pixels (declared in draw.h).
#include "draw.h"

#include "error.h"
#include "gdipaint.h"

#include <algorithm>
#include <new>
#include <vector>

using win32::DCOf;
using win32::DeviceContext;

namespace
{

// The region's pixels that lie less than w columns or h rows from a pixel outside it.
raster::Region Border(const raster::Region& r, int w, int h)
{
    // Wears the region down from its sides and returns what was lost. A pixel stays inside only if
    // its neighbours k columns to the left and right, and k rows above and below, belong to the
    // region for each k; testing the largest k alone would miss gaps narrower than the frame. In a
    // span from 0 to 10 with w = 2, columns 2 to 7 stay inside and 0, 1, 8 and 9 are border.
    const raster::Rect b = r.Bounds();
    // At the full width nothing is left inside, so a larger value would only add steps to the
    // loop.
    w = std::clamp(w, 0, b.Width());
    h = std::clamp(h, 0, b.Height());
    raster::Region inner = r;
    // A shift that yields no region counts as empty, which leaves no inside and makes the whole
    // region border.
    for (int k = 1; k <= w && !inner.IsEmpty(); ++k)
        inner &= r.Offsetted(k, 0)
                     .value_or(raster::Region())
                     .Intersect(r.Offsetted(-k, 0).value_or(raster::Region()));
    for (int k = 1; k <= h && !inner.IsEmpty(); ++k)
        inner &= r.Offsetted(0, k)
                     .value_or(raster::Region())
                     .Intersect(r.Offsetted(0, -k).value_or(raster::Region()));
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
    // Nothing to draw counts as success. The test uses the logical edges, because Normalized below
    // would turn crossed edges into a real rectangle.
    if (r.right <= r.left || r.bottom <= r.top)
        return 1;
    return win32::Guarded(
        [&]
        {
            win32::Painter painter(*dc);
            // A mapping with a reversed axis swaps the edges; Normalized puts them back in order,
            // which the insets below depend on.
            const raster::Rect s = dc->LogicalToSurface(r).Normalized();
            // One logical unit wide, so the frame scales with the mapping.
            const int w = std::max(1, dc->LengthToDeviceX(1)), h = std::max(1, dc->LengthToDeviceY(1));
            raster::Region frame(s);
            frame = frame.Subtract(
                raster::Region(raster::Rect(s.left + w, s.top + h, s.right - w, s.bottom - h)));
            // Drawn with R2_COPYPEN, whatever drawing mode the DC has.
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
            if (s.IsEmpty() || !painter.Ready())
                return true;
            // One surface pixel wide under any mapping, unlike the frame of FrameRect.
            const raster::Region frame = raster::Region(s).Subtract(
                raster::Region(raster::Rect(s.left + 1, s.top + 1, s.right - 1, s.bottom - 1)));
            // Every second pixel, in a checkerboard fixed to the device, as a 50% pattern does.
            const POINT o = dc->Origin();
            std::vector<raster::Point> dots;
            // Only drawable pixels are visited, so the list stays short when most of the outline
            // is cut off.
            frame.Intersect(painter.Drawable())
                .ForEachRect(
                    [&](const raster::Rect& r)
                    {
                        // The parity is taken relative to the DC's origin, not to the surface's
                        // corner. With the origin at (0, 0), the pixels (0, 0), (2, 0) and (1, 1)
                        // are chosen and (1, 0) is not. The 64-bit sum cannot overflow.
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

BOOL FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h)
{
    DeviceContext* dc = DCOf(hdc);
    const raster::Region* r = win32::RegionOf(hrgn);
    if (!dc || !r)
        return FALSE;
    const win32::BrushFill brush = win32::ResolveBrush(hbr, hdc);
    // Negative sizes are refused, but 0 passes and becomes one pixel below.
    if (!brush.valid || w < 0 || h < 0)
        return FALSE;
    return win32::Guarded(
        [&]
        {
            win32::Painter painter(*dc);
            // At least one pixel, so a mapping that scales down does not make the frame vanish.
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
            // No margin is asked for as in FrameRgn: only a frame depends on where the region's
            // edges lie.
            painter.Invert(dc->LogicalRegionToSurface(*r));
            return true;
        });
}

namespace
{

// The surface pixel of a logical point when the DC may draw there.
uint32_t* PixelAt(DeviceContext& dc, int x, int y)
{
    raster::Surface* s = dc.Target();
    const POINT p = dc.DeviceToSurface(dc.LogicalToDevice(POINT{x, y}));
    // The bounds test has to come before the row pointer is formed, and the surface test before
    // its size is read. Null makes both SetPixel and GetPixel answer CLR_INVALID.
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
    // Returns the colour asked for, not one read back from the surface. Clearing the high byte
    // keeps any colour apart from CLR_INVALID, 0xFFFFFFFF, on which SetPixelV relies to tell
    // success from failure.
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
    const uint32_t* p = PixelAt(*dc, x, y);
    // A pixel outside the drawable area reads as CLR_INVALID even where the surface holds a value
    // for it.
    return p ? win32::ColorOfPixel(*p) : CLR_INVALID;
}
