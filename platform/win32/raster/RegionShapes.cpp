// Regions of polygons, ellipses and rounded rectangles, by the pixel-centre rule: pixel (x, y)
// belongs to the shape when (x + 0.5, y + 0.5) lies inside its outline. All tests are done in
// exact integer arithmetic, so shapes are symmetric where their outlines are.
#include "Region.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace raster
{

namespace
{

// Upper bounds that keep a shape's cost in time and memory reasonable: the rows of an ellipse or
// of a corner ellipse, and the row crossings a polygon's edges make together.
constexpr int64_t kMaxShapeRows = int64_t(1) << 22;
constexpr int64_t kMaxPolygonCrossings = int64_t(1) << 26;

int64_t FloorDiv(int64_t num, int64_t den) // den > 0
{
    return num >= 0 ? num / den : -((-num + den - 1) / den);
}

int64_t CeilDiv(int64_t num, int64_t den) // den > 0
{
    return -FloorDiv(-num, den);
}

struct Edge
{
    int64_t x0, y0, x1, y1; // y0 < y1
    int dir;                // +1 when the outline runs downwards here, -1 upwards
    bool Vertical() const { return x0 == x1; }
    // The first pixel column whose centre lies right of (or on) the edge in row y: the column p
    // with p + 0.5 >= the edge's x at y + 0.5, for y0 <= y < y1.
    int64_t Crossing(int64_t y) const
    {
        const int64_t dy = y1 - y0;
        const int64_t num = 2 * x0 * dy + (x1 - x0) * (2 * (y - y0) + 1) - dy;
        return CeilDiv(num, 2 * dy);
    }
};

struct Crossing
{
    int64_t x;
    int dir;
};

// The spans of one row from its crossings under the fill rule. A pixel x is inside when the
// crossings at or left of it wind around it (winding) or are odd in number (alternate).
void RowSpans(std::vector<Crossing>& crossings, FillRule rule, std::vector<Span>& out)
{
    out.clear();
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    int winding = 0;
    bool inside = false;
    int64_t start = 0;
    size_t i = 0;
    while (i < crossings.size())
    {
        const int64_t x = crossings[i].x;
        while (i < crossings.size() && crossings[i].x == x)
            winding += crossings[i++].dir;
        const bool now = rule == FillRule::Winding ? winding != 0 : (winding & 1) != 0;
        if (now != inside)
        {
            if (now)
                start = x;
            else if (x > start)
                out.push_back({static_cast<int>(start), static_cast<int>(x)});
            inside = now;
        }
    }
}

// The first column of row y of the ellipse inscribed in r (non-empty); the row's run is
// [start, left + right - start). Nothing when no pixel centre of the row lies inside.
std::optional<int> EllipseRowStart(const Rect& r, int y)
{
    // With X = 2x + 1 - (left + right) and Y = 2y + 1 - (top + bottom), the centre lies strictly
    // inside when X²·H² + Y²·W² < W²·H² (W, H the rectangle's width and height).
    const __int128 w = r.Width(), h = r.Height();
    const __int128 sum = int64_t(r.left) + r.right;
    const __int128 ry = 2 * __int128(y) + 1 - (__int128(r.top) + r.bottom);
    const __int128 limit = w * w * (h * h - ry * ry);
    auto inside = [&](int64_t x)
    {
        const __int128 rx = 2 * __int128(x) + 1 - sum;
        return rx * rx * h * h < limit;
    };
    // The columns left of the centre line get closer to it as x grows.
    int64_t lo = r.left;
    int64_t hi = FloorDiv(int64_t(sum) - 1, 2); // the column nearest the centre line from the left
    if (hi < lo || !inside(hi))
        return std::nullopt;
    while (lo < hi)
    {
        const int64_t mid = lo + (hi - lo) / 2;
        if (inside(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return static_cast<int>(lo);
}

} // namespace

std::optional<Region> Region::FromPolygon(std::span<const Point> points, FillRule rule)
{
    const int count = static_cast<int>(std::min<size_t>(points.size(), INT_MAX));
    return FromPolygons(points, std::span<const int>(&count, 1), rule);
}

std::optional<Region> Region::FromPolygons(std::span<const Point> points, std::span<const int> counts,
                                           FillRule rule)
{
    std::vector<Edge> edges;
    size_t at = 0;
    for (int n : counts)
    {
        if (n < 0 || size_t(n) > points.size() - at)
            return std::nullopt;
        for (int k = 0; n >= 2 && k < n; ++k)
        {
            const Point& p = points[at + k];
            const Point& q = points[at + (k + 1) % n];
            Edge e{ClampCoord(p.x), ClampCoord(p.y), ClampCoord(q.x), ClampCoord(q.y), 1};
            if (e.y0 == e.y1)
                continue; // horizontal edges cross no row centre
            if (e.y0 > e.y1)
            {
                std::swap(e.x0, e.x1);
                std::swap(e.y0, e.y1);
                e.dir = -1;
            }
            edges.push_back(e);
        }
        at += size_t(n);
    }
    RegionBuilder builder;
    if (edges.empty())
        return builder.Finish();

    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    // Rows between two consecutive edge ends meet the same edges.
    std::vector<int64_t> stops;
    for (const Edge& e : edges)
    {
        stops.push_back(e.y0);
        stops.push_back(e.y1);
    }
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());

    std::vector<const Edge*> active;
    std::vector<Crossing> row;
    std::vector<Span> spans;
    size_t next = 0;
    int64_t crossings = 0; // work done and about to be done
    for (size_t s = 0; s + 1 < stops.size(); ++s)
    {
        const int64_t top = stops[s], bottom = stops[s + 1];
        std::erase_if(active, [&](const Edge* e) { return e->y1 <= top; });
        while (next < edges.size() && edges[next].y0 == top)
            active.push_back(&edges[next++]);
        if (active.empty())
            continue;
        const bool allVertical =
            std::all_of(active.begin(), active.end(), [](const Edge* e) { return e->Vertical(); });
        // With only vertical edges every row of the stretch is the same.
        const int64_t step = allVertical ? bottom - top : 1;
        crossings += (bottom - top) / step * int64_t(active.size());
        if (crossings > kMaxPolygonCrossings)
            return std::nullopt;
        for (int64_t y = top; y < bottom; y += step)
        {
            row.clear();
            for (const Edge* e : active)
                row.push_back({e->Crossing(y), e->dir});
            RowSpans(row, rule, spans);
            builder.Add(static_cast<int>(y), static_cast<int>(y + step), spans);
        }
    }
    return builder.Finish();
}

std::optional<Region> Region::FromEllipse(const Rect& rect)
{
    const Rect r = rect.Clamped().Normalized();
    RegionBuilder builder;
    if (r.IsEmpty())
        return builder.Finish();
    if (r.Height() > kMaxShapeRows)
        return std::nullopt;
    for (int y = r.top; y < r.bottom; ++y)
    {
        const std::optional<int> start = EllipseRowStart(r, y);
        if (!start)
            continue;
        const Span span{*start, r.left + r.right - *start};
        builder.Add(y, y + 1, std::span<const Span>(&span, 1));
    }
    return builder.Finish();
}

std::optional<Region> Region::FromRoundRect(const Rect& rect, int ellipseWidth, int ellipseHeight)
{
    const Rect r = rect.Clamped().Normalized();
    RegionBuilder builder;
    if (r.IsEmpty())
        return builder.Finish();
    const int ew = static_cast<int>(std::min<int64_t>(std::llabs(ellipseWidth), r.Width()));
    const int eh = static_cast<int>(std::min<int64_t>(std::llabs(ellipseHeight), r.Height()));
    if (ew < 1 || eh < 1)
        return Region(r);
    if (eh > kMaxShapeRows)
        return std::nullopt;

    // The corner ellipse at the top left; the other corners mirror it.
    const Rect corner(r.left, r.top, r.left + ew, r.top + eh);
    // Rows strictly above the corner ellipse's centre line are cut; the rest are whole.
    auto inset = [&](int y) -> int64_t
    {
        const int d = std::min(y - r.top, r.bottom - 1 - y); // distance from the nearer edge
        const int cy = r.top + d;
        if (2 * int64_t(cy) + 1 >= 2 * int64_t(r.top) + eh)
            return 0;
        const std::optional<int> start = EllipseRowStart(corner, cy);
        return start ? *start - r.left : r.Width();
    };
    auto addRow = [&](int top, int bottom, int64_t in)
    {
        if (2 * in >= r.Width())
            return;
        const Span span{static_cast<int>(r.left + in), static_cast<int>(r.right - in)};
        builder.Add(top, bottom, std::span<const Span>(&span, 1));
    };
    // Only the rows of the corners need the ellipse; the middle is one band.
    const int cut = (eh + 1) / 2; // rows at each end that may be cut
    const int topEnd = std::min<int64_t>(int64_t(r.top) + cut, r.bottom);
    const int bottomStart = std::max<int64_t>(int64_t(r.bottom) - cut, topEnd);
    for (int y = r.top; y < topEnd; ++y)
        addRow(y, y + 1, inset(y));
    if (bottomStart > topEnd)
        addRow(topEnd, bottomStart, 0);
    for (int y = bottomStart; y < r.bottom; ++y)
        addRow(y, y + 1, inset(y));
    return builder.Finish();
}

} // namespace raster
