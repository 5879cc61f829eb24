/*
 * Turns strokes and polygons into pixel regions and clipped point lists. StrokeRegion scans row by
 * row: CapsuleRow gives the x-range that each segment covers at the height of the row's pixel
 * centres, that range becomes a run of columns, and the merged runs go to a RegionBuilder.
 * Interval is the currency between these steps, and an empty one means the row is missed. Erode4
 * and ClipPolygon stand on their own, and nothing keeps state between calls.
 */
#include "gdigeom.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace win32
{

// Widened to 64 bits before subtracting, so points at opposite ends of the int range do not
// overflow. Equal points give 0, matching ForEachLinePixel, which then draws nothing.
int64_t LinePixelCount(raster::Point a, raster::Point b)
{
    const int64_t dx = std::llabs(int64_t(b.x) - a.x), dy = std::llabs(int64_t(b.y) - a.y);
    return std::max(dx, dy);
}

namespace
{

// An open x-range. The default is inverted (+inf to -inf), so it counts as empty and Join can
// start from it; a range of zero width is empty too.
struct Interval
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    bool Empty() const { return !(lo < hi); }
    void Join(const Interval& o)
    {
        if (o.Empty())
            return;
        lo = std::min(lo, o.lo);
        hi = std::max(hi, o.hi);
    }
};

// The chord of a disc at height yc. With r = 5 and a row 3 away from the centre, h is 4. A row
// that just touches the disc (distance equal to r) gives nothing, which keeps the edge exclusive.
Interval Disc(const DPoint& c, double r, double yc)
{
    const double dy = yc - c.y;
    if (std::fabs(dy) >= r)
        return {};
    const double h = std::sqrt(r * r - dy * dy);
    return {c.x - h, c.x + h};
}

// The x-range where lo < k * x + m < hi (strict), the whole line when k is 0 and m fits.
Interval Between(double k, double m, double lo, double hi)
{
    const double inf = std::numeric_limits<double>::infinity();
    if (k == 0)
        return (m > lo && m < hi) ? Interval{-inf, inf} : Interval{};
    double a = (lo - m) / k, b = (hi - m) / k;
    // Dividing by a negative k reverses the inequality. With k = -2, m = 0, lo = -4, hi = 6 the
    // quotients are 2 and -3, and the swap gives (-3, 2).
    if (k < 0)
        std::swap(a, b);
    return {a, b};
}

// The row yc of the capsule around segment a-b with radius r: a single interval (the capsule is
// convex), made of the two end discs and the band between them.
Interval CapsuleRow(const DPoint& a, const DPoint& b, double r, double yc)
{
    Interval out = Disc(a, r, yc);
    out.Join(Disc(b, r, yc));
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // Both ends coincide, so the disc is the whole shape; going on would give a band without a
    // direction.
    if (len2 == 0)
        return out;
    const double len = std::sqrt(len2), ry = yc - a.y;
    // Along the segment: 0 <= (x - ax) dx + ry dy <= len2 (closed; the discs cover the ends).
    Interval along = Between(dx, ry * dy - a.x * dx, -1e-9, len2 + 1e-9);
    // Across: |(x - ax) dy - ry dx| < r len.
    const Interval across = Between(dy, -ry * dx - a.x * dy, -r * len, r * len);
    // The band is where both conditions hold. If they do not meet, lo ends up at or above hi and
    // Join ignores the result.
    along.lo = std::max(along.lo, across.lo);
    along.hi = std::min(along.hi, across.hi);
    out.Join(along);
    return out;
}

} // namespace

// An empty path, an empty clip or a half width that is not positive (NaN included) gives the empty
// region.
raster::Region StrokeRegion(std::span<const DPoint> points, bool closed, double halfWidth,
                            const raster::Rect& clip)
{
    raster::RegionBuilder builder;
    if (points.empty() || clip.IsEmpty() || !(halfWidth > 0))
        return builder.Finish();
    struct Seg
    {
        DPoint a, b;
        double top, bottom;
    };
    std::vector<Seg> segs;
    const size_t n = points.size();
    // A single point becomes one segment from the point to itself, which CapsuleRow treats as a
    // disc. An open path has one segment fewer than it has points.
    const size_t count = n == 1 ? 1 : (closed ? n : n - 1);
    double minY = std::numeric_limits<double>::infinity(), maxY = -minY;
    for (size_t i = 0; i < count; ++i)
    {
        const DPoint& a = points[i];
        const DPoint& b = points[(i + 1) % n];
        const double top = std::min(a.y, b.y) - halfWidth, bottom = std::max(a.y, b.y) + halfWidth;
        segs.push_back({a, b, top, bottom});
        minY = std::min(minY, top);
        maxY = std::max(maxY, bottom);
    }
    // Rows are cut to the clip first, so a huge shape costs no more rows than the clip has. The
    // extra row at the bottom does no harm, since each segment tests the row centre again.
    const int64_t y0 = std::max<int64_t>(clip.top, int64_t(std::floor(std::max(minY, -1e12))));
    const int64_t y1 = std::min<int64_t>(clip.bottom, int64_t(std::ceil(std::min(maxY, 1e12))) + 1);
    std::vector<std::pair<int64_t, int64_t>> runs; // [first, last] columns
    std::vector<raster::Span> spans;
    for (int64_t y = y0; y < y1; ++y)
    {
        const double yc = double(y) + 0.5;
        runs.clear();
        for (const Seg& s : segs)
        {
            if (yc <= s.top || yc >= s.bottom)
                continue;
            const Interval iv = CapsuleRow(s.a, s.b, halfWidth, yc);
            if (iv.Empty())
                continue;
            // Columns whose centre lies strictly inside.
            const double lo = std::max(iv.lo, double(clip.left) - 1),
                         hi = std::min(iv.hi, double(clip.right) + 1);
            // Column c has its centre at c + 0.5, and centres on the edge do not count. The range
            // 3 to 6 gives columns 3, 4 and 5; the range 2.5 to 5.5 gives only 3 and 4.
            const int64_t first = int64_t(std::floor(lo - 0.5)) + 1;
            const int64_t last = int64_t(std::ceil(hi - 0.5)) - 1;
            const int64_t f = std::max<int64_t>(first, clip.left),
                          l = std::min<int64_t>(last, clip.right - 1);
            if (f <= l)
                runs.emplace_back(f, l);
        }
        if (runs.empty())
            continue;
        // Sorting by first column lets one pass merge the runs. Since right is exclusive, touching
        // runs join as well: [2, 4] and [5, 7] become the single span 2 to 8. The builder thus
        // gets separate spans from left to right.
        std::sort(runs.begin(), runs.end());
        spans.clear();
        for (const auto& [f, l] : runs)
        {
            if (!spans.empty() && f <= spans.back().right)
                spans.back().right = std::max<int>(spans.back().right, int(l + 1));
            else
                spans.push_back({int(f), int(l + 1)});
        }
        builder.Add(int(y), int(y + 1), spans);
    }
    return builder.Finish();
}

// A pixel is in the copy moved by (1, 0) only if its left neighbour is in r, so intersecting all
// four copies keeps the pixels with four neighbours. A 3 by 3 square shrinks to its centre pixel.
raster::Region Erode4(const raster::Region& r)
{
    raster::Region out = r;
    const int moves[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& m : moves)
    {
        std::optional<raster::Region> moved = r.Offsetted(m[0], m[1]);
        // A move that yields no region counts as empty, which empties the whole result.
        out &= moved ? *moved : raster::Region();
    }
    return out;
}

std::vector<raster::Point> ClipPolygon(std::span<const raster::Point> points, const raster::Rect& r)
{
    std::vector<DPoint> poly;
    for (const raster::Point& p : points)
        poly.push_back({double(p.x), double(p.y)});
    // Each side of the rectangle as: inside when k(p) >= 0, k linear.
    struct Side
    {
        double nx, ny, c; // inside: nx x + ny y + c >= 0
    };
    const Side sides[4] = {
        {1, 0, -double(r.left)}, {-1, 0, double(r.right)}, {0, 1, -double(r.top)}, {0, -1, double(r.bottom)}};
    std::vector<DPoint> next;
    // Each side cuts what the previous one left, so poly is both the result so far and the next
    // input.
    for (const Side& s : sides)
    {
        next.clear();
        const size_t n = poly.size();
        for (size_t i = 0; i < n; ++i)
        {
            const DPoint& p = poly[i];
            const DPoint& q = poly[(i + 1) % n];
            const double kp = s.nx * p.x + s.ny * p.y + s.c, kq = s.nx * q.x + s.ny * q.y + s.c;
            if (kp >= 0)
                next.push_back(p);
            // Exactly one end is inside, so kp and kq differ and the division is defined. For a
            // right side at 10 and an edge from x = 4 to x = 16, kp = 6, kq = -6 and t = 0.5,
            // which puts the new corner at x = 10.
            if ((kp >= 0) != (kq >= 0))
            {
                const double t = kp / (kp - kq);
                next.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
            }
        }
        poly.swap(next);
    }
    std::vector<raster::Point> out;
    out.reserve(poly.size());
    // Rounding waits until all four sides are done, so that later cuts work on exact crossings
    // rather than rounded ones.
    for (const DPoint& p : poly)
        out.push_back({int(std::lround(p.x)), int(std::lround(p.y))});
    return out;
}

} // namespace win32
