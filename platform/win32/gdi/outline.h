// The pixels a pen puts along a path: thin pens pixel by pixel (dashes and gaps apart, a pixel
// crossed twice drawn twice, as the ROP2 modes need), wide pens as one stroke region.
#pragma once
#include "gdigeom.h"
#include "gdipaint.h"

#include <span>
#include <vector>

namespace win32
{

struct Outline
{
    raster::Region region;          // wide strokes and solid outlines given as regions
    std::vector<raster::Point> on;  // thin pixels in a dash (all of them for solid pens)
    std::vector<raster::Point> off; // thin pixels in a gap: the background colour when opaque

    // The pixels the outline paints (gaps only when they are filled), so fills can leave them.
    raster::Region Covered(bool opaque) const;
};

// A logical point of the DC in surface pixels.
raster::Point ToSurface(const DeviceContext& dc, POINT logical);
// The area worth computing shapes in: what the DC may draw, in surface pixels.
raster::Rect DrawBounds(const Painter& painter);

// The path through the surface points (closed: back to the first) with the pen. Styles run on
// along the whole path.
Outline TracePath(const PenDraw& pen, std::span<const raster::Point> points, bool closed,
                  const raster::Rect& clip);
// A wide stroke along a path given in continuous surface coordinates (pixel (x, y) spans x to
// x + 1), for shapes whose path does not run through pixel centres.
Outline StrokeOutline(const PenDraw& pen, std::span<const DPoint> path, bool closed,
                      const raster::Rect& clip);
// A thin outline given as a pixel set (ellipse curves): solid pens paint it as it is; styled pens
// take the pixels in order of their angle around `centre` (radians, counter-clockwise on the
// screen from the right), starting at `startAngle` and going the given way, so dashes run along
// the curve.
Outline TraceCurve(const PenDraw& pen, const raster::Region& pixels, DPoint centre, double startAngle = 0,
                   bool clockwise = false);
// The angle of the surface point around the centre: radians in [0, 2 pi), counter-clockwise on
// the screen (y grows downwards) from the right.
double ScreenAngle(DPoint centre, DPoint p);

void PaintOutline(Painter& painter, const DCState& state, const PenDraw& pen, const Outline& outline);

// The pixels as a region.
raster::Region RegionFromPixels(std::vector<raster::Point> pixels);

} // namespace win32
