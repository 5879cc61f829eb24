/*
 * Works out which pixels a pen covers along a path or curve, and paints them. Thin paths are
 * walked pixel by pixel and sorted into dash and gap lists, while wide strokes and solid curves
 * become a region. The tracing functions only compute an Outline and draw nothing; PaintOutline
 * puts it on the surface, and Covered merges the same parts into one region.
 */
#include "outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace win32
{

raster::Region RegionFromPixels(std::vector<raster::Point> pixels)
{
    // Row order, then column order, brings duplicates next to each other for std::unique and lets
    // the loop below build each row's spans in a single pass.
    std::sort(pixels.begin(), pixels.end(),
              [](const raster::Point& a, const raster::Point& b)
              { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    raster::RegionBuilder builder;
    std::vector<raster::Span> spans;
    for (size_t i = 0; i < pixels.size();)
    {
        const int y = pixels[i].y;
        spans.clear();
        for (; i < pixels.size() && pixels[i].y == y; ++i)
        {
            // The right edge is exclusive, so a pixel at that x extends the span. Pixels 3, 4 and
            // 6 of a row give the spans 3 to 5 and 6 to 7.
            if (!spans.empty() && spans.back().right == pixels[i].x)
                ++spans.back().right;
            else
                spans.push_back({pixels[i].x, pixels[i].x + 1});
        }
        builder.Add(y, y + 1, spans);
    }
    return builder.Finish();
}

raster::Region Outline::Covered(bool opaque) const
{
    raster::Region out = region;
    if (!on.empty())
        out |= RegionFromPixels(on);
    if (opaque && !off.empty())
        out |= RegionFromPixels(off);
    return out;
}

raster::Point ToSurface(const DeviceContext& dc, POINT logical)
{
    const POINT p = dc.DeviceToSurface(dc.LogicalToDevice(logical));
    return raster::Point{p.x, p.y};
}

raster::Rect DrawBounds(const Painter& painter)
{
    return painter.Drawable().Bounds();
}

Outline TracePath(const PenDraw& pen, std::span<const raster::Point> points, bool closed,
                  const raster::Rect& clip)
{
    Outline out;
    if (pen.null || points.empty())
        return out;
    if (pen.wide)
    {
        // Odd widths centre on pixel centres, even ones on the corners above and left of them.
        const double shift = pen.width % 2 ? 0.5 : 0.0;
        std::vector<DPoint> path;
        path.reserve(points.size());
        for (const raster::Point& p : points)
            path.push_back({p.x + shift, p.y + shift});
        return StrokeOutline(pen, path, closed, clip);
    }
    DashState dash(pen.dashes);
    const size_t n = points.size();
    // A closed path has one more segment, which the modulo below leads back to the first point:
    // three points give three segments closed, two open. The early return for an empty path keeps
    // n - 1 from wrapping.
    const size_t segments = closed ? n : n - 1;
    for (size_t s = 0; s < segments; ++s)
    {
        const raster::Point a = points[s], b = points[(s + 1) % n];
        int64_t at = 0;
        ForEachLinePixel(a, b, clip,
                         [&](int x, int y, int64_t i)
                         {
                             // The index i counts along the unclipped line, so the pattern first
                             // advances over pixels the clip left out. If the first visible pixel
                             // has i = 5, five steps are skipped and at becomes 6; the next pixel
                             // then skips none.
                             dash.Skip(i - at);
                             at = i + 1;
                             (dash.Next() ? out.on : out.off).push_back({x, y});
                         });
        // Steps over the clipped tail too, or over the whole segment if none of it was visible, so
        // the next segment's dashes do not depend on the clip.
        dash.Skip(LinePixelCount(a, b) - at);
    }
    return out;
}

Outline StrokeOutline(const PenDraw& pen, std::span<const DPoint> path, bool closed, const raster::Rect& clip)
{
    Outline out;
    // StrokeRegion is given half the width, divided as a double so that odd widths keep their
    // half: 3 gives 1.5.
    if (!pen.null && !path.empty())
        out.region = StrokeRegion(path, closed, pen.width / 2.0, clip);
    return out;
}

double ScreenAngle(DPoint centre, DPoint p)
{
    // The y difference is negated because surface rows grow downwards. A point straight below the
    // centre gives -pi/2, which the next step turns into 3 pi/2.
    double a = std::atan2(-(p.y - centre.y), p.x - centre.x);
    if (a < 0)
        a += 2 * std::numbers::pi;
    // Adding a full turn to a tiny negative angle can round to exactly 2 pi; returning 0 then
    // keeps the range half open.
    return a >= 2 * std::numbers::pi ? 0 : a;
}

Outline TraceCurve(const PenDraw& pen, const raster::Region& pixels, DPoint centre, double startAngle,
                   bool clockwise)
{
    Outline out;
    if (pen.null)
        return out;
    // Without dashes the order of the pixels does not matter, so the region is kept whole and the
    // sort is avoided.
    if (pen.dashes.empty())
    {
        out.region = pixels;
        return out;
    }
    struct Item
    {
        double angle;
        raster::Point p;
    };
    std::vector<Item> items;
    pixels.ForEachRect(
        [&](const raster::Rect& r)
        {
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                {
                    // How far along the curve from the start, going the curve's way.
                    double a = ScreenAngle(centre, {x + 0.5, y + 0.5}) - startAngle;
                    if (clockwise)
                        a = -a;
                    // fmod keeps the sign, so a negative distance gets a full turn added below.
                    // With the start at 3 pi/2 and a pixel at angle 0, counter-clockwise gives -3
                    // pi/2 and then pi/2.
                    a = std::fmod(a, 2 * std::numbers::pi);
                    items.push_back({a < 0 ? a + 2 * std::numbers::pi : a, {x, y}});
                }
        });
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.angle < b.angle; });
    // Each pixel takes one step of the pattern, so dash lengths count pixels of the set and not
    // distance along the curve.
    DashState dash(pen.dashes);
    for (const Item& item : items)
        (dash.Next() ? out.on : out.off).push_back(item.p);
    return out;
}

void PaintOutline(Painter& painter, const DCState& state, const PenDraw& pen, const Outline& outline)
{
    if (pen.null)
        return;
    if (!outline.region.IsEmpty())
        painter.Area(outline.region, pen.colour);
    for (const raster::Point& p : outline.on)
        painter.Pixel(p.x, p.y, pen.colour);
    // In transparent mode the gaps are left alone and keep what was on the surface.
    if (state.bkMode == OPAQUE)
        for (const raster::Point& p : outline.off)
            painter.Pixel(p.x, p.y, state.bkColor);
}

} // namespace win32
