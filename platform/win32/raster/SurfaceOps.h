// The pixel operations the window system needs on 32-bit surfaces: filling and copying,
// clipped to the surfaces and, where given, to a region. Coordinates are surface pixels.
#pragma once
#include "Rect.h"
#include "Region.h"
#include "Surface.h"

#include <cstdint>

namespace raster
{

// The surface's own rectangle (0, 0, width, height).
inline Rect Bounds(const Surface& s)
{
    return s.IsEmpty() ? Rect() : Rect(0, 0, s.width, s.height);
}

// Sets every pixel of the rectangle (clipped to the surface) to `pixel`.
void FillRect(Surface& dst, const Rect& r, uint32_t pixel);
// Sets every pixel of the region (clipped to the surface) to `pixel`.
void FillRegion(Surface& dst, const Region& region, uint32_t pixel);

// Copies the pixels of `srcRect` of `src` to `dst`, with the rectangle's top-left corner landing
// on (dx, dy). Pixels outside either surface are left out. Source and destination may be the
// same surface (or share pixel memory) and may overlap: the result is as if the source had been
// copied aside first.
void CopyRect(Surface& dst, int dx, int dy, const Surface& src, const Rect& srcRect);
// Copies to each pixel (x, y) of `area` (clipped to `dst`) the source pixel (x + srcDx,
// y + srcDy), where that lies inside `src`. Overlap-safe as CopyRect.
void CopyRegion(Surface& dst, const Region& area, const Surface& src, int srcDx, int srcDy);

} // namespace raster
