#include "SurfaceOps.h"

#include <algorithm>
#include <cstring>

namespace raster
{

namespace
{

uintptr_t Begin(const Surface& s)
{
    return reinterpret_cast<uintptr_t>(s.pixels);
}

uintptr_t End(const Surface& s)
{
    return reinterpret_cast<uintptr_t>(s.Row(s.height - 1) + s.width);
}

bool SharePixels(const Surface& a, const Surface& b)
{
    return Begin(a) < End(b) && Begin(b) < End(a);
}

void FillSpan(uint32_t* p, int n, uint32_t pixel)
{
    std::fill_n(p, n, pixel);
}

// Copies span by span; `backward` walks from the last pixel to the first, which keeps a copy
// within one pixel buffer correct when the destination lies after the source in memory.
void CopySpans(Surface& dst, const Region& area, const Surface& src, int srcDx, int srcDy, bool backward)
{
    const size_t bands = area.BandCount();
    for (size_t n = 0; n < bands; ++n)
    {
        const Region::Band band = area.BandAt(backward ? bands - 1 - n : n);
        for (int k = 0; k < band.bottom - band.top; ++k)
        {
            const int y = backward ? band.bottom - 1 - k : band.top + k;
            uint32_t* drow = dst.Row(y);
            const uint32_t* srow = src.Row(y + srcDy);
            for (size_t m = 0; m < band.spans.size(); ++m)
            {
                const Span& s = band.spans[backward ? band.spans.size() - 1 - m : m];
                std::memmove(drow + s.left, srow + s.left + srcDx,
                             sizeof(uint32_t) * size_t(s.right - s.left));
            }
        }
    }
}

} // namespace

void FillRect(Surface& dst, const Rect& r, uint32_t pixel)
{
    const Rect c = r.Intersect(Bounds(dst));
    for (int y = c.top; y < c.bottom; ++y)
        FillSpan(dst.Row(y) + c.left, c.Width(), pixel);
}

void FillRegion(Surface& dst, const Region& region, uint32_t pixel)
{
    const Region clipped = region.Intersect(Bounds(dst));
    clipped.ForEachRect(
        [&](const Rect& r)
        {
            for (int y = r.top; y < r.bottom; ++y)
                FillSpan(dst.Row(y) + r.left, r.Width(), pixel);
        });
}

void CopyRect(Surface& dst, int dx, int dy, const Surface& src, const Rect& srcRect)
{
    const Rect s = srcRect.Intersect(Bounds(src));
    if (s.IsEmpty() || dst.IsEmpty())
        return;
    const int64_t offX = int64_t(dx) - srcRect.left, offY = int64_t(dy) - srcRect.top;
    const Rect d(ClampCoord(s.left + offX), ClampCoord(s.top + offY), ClampCoord(s.right + offX),
                 ClampCoord(s.bottom + offY));
    if (d.IsEmpty())
        return;
    CopyRegion(dst, Region(d), src, s.left - d.left, s.top - d.top);
}

void CopyRegion(Surface& dst, const Region& area, const Surface& src, int srcDx, int srcDy)
{
    if (dst.IsEmpty() || src.IsEmpty())
        return;
    // Where the source exists, in destination coordinates.
    const Rect srcInDst(ClampCoord(-int64_t(srcDx)), ClampCoord(-int64_t(srcDy)),
                        ClampCoord(int64_t(src.width) - srcDx), ClampCoord(int64_t(src.height) - srcDy));
    const Region clipped = area.Intersect(Bounds(dst).Intersect(srcInDst));
    if (clipped.IsEmpty())
        return;
    if (!SharePixels(dst, src))
    {
        CopySpans(dst, clipped, src, srcDx, srcDy, false);
        return;
    }
    if (dst.stride != src.stride)
    {
        // Differently laid out views of one buffer: copy the source part aside first.
        const Rect need = clipped.Bounds().Offset(srcDx, srcDy);
        OwnedSurface aside(need.Width(), need.Height());
        CopySpans(aside, Region(Rect(0, 0, need.Width(), need.Height())), src, need.left, need.top, false);
        CopySpans(dst, clipped, aside, srcDx - need.left, srcDy - need.top, false);
        return;
    }
    // Same layout: every pixel moves by the same distance in memory, so walking against that
    // direction reads each source pixel before it is overwritten.
    const intptr_t shift = intptr_t(srcDy) * src.stride + srcDx;
    const intptr_t delta = intptr_t(Begin(dst) - Begin(src)) / intptr_t(sizeof(uint32_t)) - shift;
    CopySpans(dst, clipped, src, srcDx, srcDy, delta > 0);
}

} // namespace raster
