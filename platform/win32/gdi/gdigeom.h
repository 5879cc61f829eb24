// Geometry of GDI's aliased primitives, in surface pixels.
//
// Thin lines follow grid intersection quantisation: a line between integer points lights, for
// each step along its major axis, the pixel nearest to it across; a line passing exactly half
// way between two pixels lights the one with the smaller coordinate. The first point is drawn,
// the last is not, so polylines draw each shared vertex once, and a line drawn backwards lights
// the same pixels between its ends.
//
// Wide strokes are the pixels whose centres lie closer than half the width to the path (round
// ends and joins). Odd widths are centred on the pixel centres the path runs through, even
// widths on the pixel corners above and left of them, so a stroke is exactly `width` pixels
// across along the axes.
#pragma once
#include "raster/Rect.h"
#include "raster/Region.h"

#include <cstdint>
#include <span>
#include <vector>

namespace win32
{

struct DPoint
{
    double x = 0;
    double y = 0;
};

// The pixels of the thin line from a to b (end excluded) that lie in `clip`, in order from a;
// f(x, y, i) gets the pixel and its index i along the line (0 for a), so styles can follow.
template <class F> void ForEachLinePixel(raster::Point a, raster::Point b, const raster::Rect& clip, F&& f);
// The number of pixels the line lights (clipped or not): max(|dx|, |dy|).
int64_t LinePixelCount(raster::Point a, raster::Point b);

// The pixels within halfWidth of the path through the points (closed: back to the first), only
// those inside `clip`. One point gives a disc.
raster::Region StrokeRegion(std::span<const DPoint> points, bool closed, double halfWidth,
                            const raster::Rect& clip);

// The pixels of the region whose four neighbours all belong to it; the rest is its one-pixel
// outline.
raster::Region Erode4(const raster::Region& r);

// The polygon clipped to the rectangle (Sutherland-Hodgman), for polygons reaching far outside
// what can be drawn. Inside the rectangle the winding of every pixel is kept.
std::vector<raster::Point> ClipPolygon(std::span<const raster::Point> points, const raster::Rect& r);

// --- implementation ---

namespace detail
{
// n / d rounded to nearest, a half going to the smaller value; d > 0.
inline int64_t RoundHalfDown(__int128 n, __int128 d)
{
    // ceil((2n - d) / 2d)
    const __int128 num = 2 * n - d, den = 2 * d;
    __int128 q = num / den;
    if (num % den != 0 && num > 0)
        ++q;
    return static_cast<int64_t>(q);
}
} // namespace detail

template <class F> void ForEachLinePixel(raster::Point a, raster::Point b, const raster::Rect& clip, F&& f)
{
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    if (adx == 0 && ady == 0)
        return;
    const bool xMajor = adx >= ady;
    const int64_t n = xMajor ? adx : ady;
    const int64_t major0 = xMajor ? a.x : a.y;
    const int64_t step = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int64_t minorDelta = xMajor ? dy : dx;
    const int64_t minor0 = xMajor ? a.y : a.x;
    const int64_t lo = xMajor ? clip.left : clip.top, hi = xMajor ? clip.right : clip.bottom; // [lo, hi)
    const int64_t mlo = xMajor ? clip.top : clip.left, mhi = xMajor ? clip.bottom : clip.right;
    // Steps whose major coordinate lies in [lo, hi).
    int64_t first, last; // inclusive
    if (step > 0)
    {
        first = lo - major0;
        last = hi - 1 - major0;
    }
    else
    {
        first = major0 - (hi - 1);
        last = major0 - lo;
    }
    first = first < 0 ? 0 : first;
    last = last > n - 1 ? n - 1 : last;
    for (int64_t i = first; i <= last; ++i)
    {
        const int64_t minor = minor0 + detail::RoundHalfDown(__int128(i) * minorDelta, n);
        if (minor < mlo || minor >= mhi)
            continue;
        const int64_t major = major0 + step * i;
        if (xMajor)
            f(static_cast<int>(major), static_cast<int>(minor), i);
        else
            f(static_cast<int>(minor), static_cast<int>(major), i);
    }
}

} // namespace win32
