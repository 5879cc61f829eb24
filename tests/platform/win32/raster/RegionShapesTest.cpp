// Polygon, ellipse and rounded-rectangle regions: the pixel-centre rule, fill rules, symmetry
// and the excluded right and bottom edges.
#include "RegionTestUtil.h"

#include <cmath>

using raster::FillRule;
using raster::Point;
using raster::Rect;
using raster::Region;
using rastertest::ExpectCanonical;
using rastertest::Mask;

namespace
{

Region Polygon(const std::vector<Point>& pts, FillRule rule)
{
    std::optional<Region> r = Region::FromPolygon(pts, rule);
    EXPECT_TRUE(r.has_value());
    return r.value_or(Region());
}

// An independent model: the winding number of the outline around the point, by summing the
// signed crossings of a ray to the right in floating point (centres are never on a vertex row).
int WindingAt(const std::vector<Point>& pts, double px, double py)
{
    int w = 0;
    for (size_t i = 0; i < pts.size(); ++i)
    {
        const Point a = pts[i], b = pts[(i + 1) % pts.size()];
        if ((a.y <= py) == (b.y <= py))
            continue;
        const double x = a.x + (b.x - a.x) * (py - a.y) / double(b.y - a.y);
        if (x > px)
            w += b.y > a.y ? 1 : -1;
    }
    return w;
}

Mask ModelPolygon(const std::vector<Point>& pts, FillRule rule)
{
    Mask m;
    for (int y = Mask::kMin; y < Mask::kMax; ++y)
        for (int x = Mask::kMin; x < Mask::kMax; ++x)
        {
            const int w = WindingAt(pts, x + 0.5, y + 0.5);
            m.Set(x, y, rule == FillRule::Winding ? w != 0 : (w & 1) != 0);
        }
    return m;
}

Mask Mirror(const Mask& m, const Rect& box, bool horizontal)
{
    Mask out;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
        {
            const int sx = horizontal ? box.left + box.right - 1 - x : x;
            const int sy = horizontal ? y : box.top + box.bottom - 1 - y;
            out.Set(x, y, m.Get(sx, sy));
        }
    return out;
}

// A five-pointed star drawn by joining every second corner of a pentagon.
const std::vector<Point> kStar = {{20, 2}, {31, 36}, {2, 15}, {38, 15}, {9, 36}};

} // namespace

TEST(RasterShapes, AxisAlignedPolygonIsTheRectangle)
{
    for (FillRule rule : {FillRule::Alternate, FillRule::Winding})
    {
        const Region r = Polygon({{2, 3}, {9, 3}, {9, 7}, {2, 7}}, rule);
        ExpectCanonical(r);
        EXPECT_EQ(r, Region(Rect(2, 3, 9, 7)));
        // Either direction of travel.
        EXPECT_EQ(Polygon({{2, 3}, {2, 7}, {9, 7}, {9, 3}}, rule), Region(Rect(2, 3, 9, 7)));
    }
}

TEST(RasterShapes, TrianglesByTheirPixelCentres)
{
    // x + y < 4 at the pixel centre; centres on the slanted edge (x + y = 3) lie on its right
    // side and stay out.
    const Region upper = Polygon({{0, 0}, {4, 0}, {0, 4}}, FillRule::Alternate);
    ExpectCanonical(upper);
    EXPECT_EQ(Mask::Of(upper), Mask::FromPicture(0, 0, {"###.", "##..", "#...", "...."}));
    // The other half of the square: centres on the same edge are its left side and count.
    const Region lower = Polygon({{4, 0}, {4, 4}, {0, 4}}, FillRule::Alternate);
    EXPECT_EQ(Mask::Of(lower), Mask::FromPicture(0, 0, {"...#", "..##", ".###", "####"}));
    // Together they tile the square exactly: no gap and no pixel twice.
    EXPECT_TRUE(upper.Intersect(lower).IsEmpty());
    EXPECT_EQ(upper.Union(lower), Region(Rect(0, 0, 4, 4)));
}

TEST(RasterShapes, StarUnderBothFillRules)
{
    const Region alternate = Polygon(kStar, FillRule::Alternate);
    const Region winding = Polygon(kStar, FillRule::Winding);
    ExpectCanonical(alternate);
    ExpectCanonical(winding);
    EXPECT_EQ(Mask::Of(alternate), ModelPolygon(kStar, FillRule::Alternate)) << Mask::Of(alternate).Picture();
    EXPECT_EQ(Mask::Of(winding), ModelPolygon(kStar, FillRule::Winding)) << Mask::Of(winding).Picture();
    // The inner pentagon is a hole under the alternate rule and filled under winding; the tips
    // are in both.
    EXPECT_FALSE(alternate.Contains(20, 20));
    EXPECT_TRUE(winding.Contains(20, 20));
    EXPECT_TRUE(alternate.Contains(20, 4));
    EXPECT_TRUE(winding.Contains(20, 4));
    const Region hole = winding.Subtract(alternate);
    EXPECT_FALSE(hole.IsEmpty());
    EXPECT_TRUE(alternate.Subtract(winding).IsEmpty());
    // The same star, reversed, gives the same pixels.
    std::vector<Point> reversed(kStar.rbegin(), kStar.rend());
    EXPECT_EQ(Polygon(reversed, FillRule::Winding), winding);
}

TEST(RasterShapes, PolyPolygonFillsAllOutlinesTogether)
{
    // Two nested squares: alternate leaves the inner one out, winding in the same direction
    // fills it, winding in opposite directions cuts it out again.
    const std::vector<Point> same = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 3}, {7, 3}, {7, 7}, {3, 7}};
    const std::vector<Point> opposite = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 3}, {3, 7}, {7, 7}, {7, 3}};
    const int counts[] = {4, 4};
    const Region ring = Region(Rect(0, 0, 10, 10)).Subtract(Region(Rect(3, 3, 7, 7)));
    EXPECT_EQ(Region::FromPolygons(same, counts, FillRule::Alternate).value(), ring);
    EXPECT_EQ(Region::FromPolygons(same, counts, FillRule::Winding).value(), Region(Rect(0, 0, 10, 10)));
    EXPECT_EQ(Region::FromPolygons(opposite, counts, FillRule::Winding).value(), ring);
    // Counts that need more points than given are refused.
    const int tooMany[] = {4, 5};
    EXPECT_FALSE(Region::FromPolygons(same, tooMany, FillRule::Alternate).has_value());
    const int negative[] = {-1};
    EXPECT_FALSE(Region::FromPolygons(same, negative, FillRule::Alternate).has_value());
}

TEST(RasterShapes, DegeneratePolygonsAreEmpty)
{
    EXPECT_TRUE(Polygon({}, FillRule::Alternate).IsEmpty());
    EXPECT_TRUE(Polygon({{3, 3}}, FillRule::Alternate).IsEmpty());
    EXPECT_TRUE(Polygon({{0, 0}, {5, 5}}, FillRule::Winding).IsEmpty());
    EXPECT_TRUE(Polygon({{0, 0}, {5, 0}, {9, 0}}, FillRule::Winding).IsEmpty());
}

TEST(RasterShapes, HugePolygonIsRefusedNotBuilt)
{
    // Slanted edges over the whole coordinate range would need a band per row.
    const std::vector<Point> pts = {{0, raster::kMinCoord}, {5, raster::kMaxCoord}, {-7, 0}};
    EXPECT_FALSE(Region::FromPolygon(pts, FillRule::Alternate).has_value());
    // A tall polygon of vertical edges is cheap and fine.
    const std::vector<Point> tall = {
        {0, raster::kMinCoord}, {3, raster::kMinCoord}, {3, raster::kMaxCoord}, {0, raster::kMaxCoord}};
    const std::optional<Region> r = Region::FromPolygon(tall, FillRule::Alternate);
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->IsRect());
}

TEST(RasterShapes, SmallEllipsesPixelByPixel)
{
    struct Case
    {
        Rect box;
        std::vector<std::string> picture;
    };
    const std::vector<Case> cases = {
        {Rect(0, 0, 1, 1), {"#"}},
        {Rect(0, 0, 2, 2), {"##", "##"}},
        {Rect(0, 0, 4, 4), {".##.", "####", "####", ".##."}},
        {Rect(0, 0, 5, 5), {".###.", "#####", "#####", "#####", ".###."}},
        {Rect(0, 0, 8, 4), {".######.", "########", "########", ".######."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.picture.front());
        const std::optional<Region> r = Region::FromEllipse(c.box);
        ASSERT_TRUE(r.has_value());
        ExpectCanonical(*r);
        EXPECT_EQ(Mask::Of(*r), Mask::FromPicture(c.box.left, c.box.top, c.picture))
            << Mask::Of(*r).Picture();
    }
}

TEST(RasterShapes, EllipseIsSymmetricAndExcludesRightAndBottom)
{
    for (const Rect& box : {Rect(3, 2, 20, 11), Rect(-5, -4, 16, 30), Rect(0, 0, 30, 7), Rect(1, 1, 2, 9)})
    {
        SCOPED_TRACE(std::to_string(box.Width()) + "x" + std::to_string(box.Height()));
        const Region r = Region::FromEllipse(box).value();
        ExpectCanonical(r);
        const Mask m = Mask::Of(r);
        EXPECT_EQ(Mirror(m, box, true), m);
        EXPECT_EQ(Mirror(m, box, false), m);
        // It reaches the middle of every side of its box and never the right or bottom edge.
        EXPECT_EQ(r.Bounds(), box);
        EXPECT_FALSE(r.Intersects(Rect(box.right, box.top, box.right + 1, box.bottom)));
        EXPECT_FALSE(r.Intersects(Rect(box.left, box.bottom, box.right, box.bottom + 1)));
        // Every pixel centre inside, and none outside, the ellipse.
        const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
        const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
            {
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                const double v = dx * dx + dy * dy;
                if (std::abs(v - 1) > 1e-9)
                {
                    EXPECT_EQ(m.Get(x, y), v < 1) << x << "," << y;
                }
            }
    }
    // Corners given the other way round make the same ellipse.
    EXPECT_EQ(Region::FromEllipse(Rect(20, 11, 3, 2)).value(),
              Region::FromEllipse(Rect(3, 2, 20, 11)).value());
}

TEST(RasterShapes, RoundRectCutsItsCorners)
{
    const Rect box(0, 0, 20, 10);
    const Region r = Region::FromRoundRect(box, 5, 5).value();
    ExpectCanonical(r);
    // A 5 x 5 corner ellipse leaves out the corner pixel itself and nothing more.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {19, 0}, {0, 9}, {19, 9}})
        EXPECT_FALSE(r.Contains(x, y)) << x << "," << y;
    for (auto [x, y] :
         std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {18, 0}, {19, 1}, {0, 8}, {1, 9}, {10, 5}})
        EXPECT_TRUE(r.Contains(x, y)) << x << "," << y;
    EXPECT_EQ(Mask::Of(r).Count(), 20 * 10 - 4);
    EXPECT_EQ(r.Bounds(), box);

    // Larger corners: each corner is the matching quarter of the corner ellipse's region.
    const Region big = Region::FromRoundRect(Rect(0, 0, 24, 16), 10, 8).value();
    const Mask corner = Mask::Of(Region::FromEllipse(Rect(0, 0, 10, 8)).value());
    const Mask m = Mask::Of(big);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
        {
            EXPECT_EQ(m.Get(x, y), corner.Get(x, y)) << x << "," << y;
            EXPECT_EQ(m.Get(23 - x, y), corner.Get(x, y)) << x << "," << y;
            EXPECT_EQ(m.Get(x, 15 - y), corner.Get(x, y)) << x << "," << y;
            EXPECT_EQ(m.Get(23 - x, 15 - y), corner.Get(x, y)) << x << "," << y;
        }
    EXPECT_TRUE(big.Contains(Rect(5, 0, 19, 16)));
    EXPECT_TRUE(big.Contains(Rect(0, 4, 24, 12)));
}

TEST(RasterShapes, RoundRectLimitsAndDegenerateCorners)
{
    // A corner as large as the box makes the ellipse; no corner makes the rectangle.
    EXPECT_EQ(Region::FromRoundRect(Rect(0, 0, 12, 7), 12, 7).value(),
              Region::FromEllipse(Rect(0, 0, 12, 7)).value());
    EXPECT_EQ(Region::FromRoundRect(Rect(0, 0, 12, 7), 50, 70).value(),
              Region::FromEllipse(Rect(0, 0, 12, 7)).value());
    EXPECT_EQ(Region::FromRoundRect(Rect(0, 0, 12, 7), 0, 5).value(), Region(Rect(0, 0, 12, 7)));
    EXPECT_EQ(Region::FromRoundRect(Rect(0, 0, 12, 7), -6, -4).value(),
              Region::FromRoundRect(Rect(0, 0, 12, 7), 6, 4).value());
    EXPECT_TRUE(Region::FromRoundRect(Rect(4, 4, 4, 9), 3, 3).value().IsEmpty());
}
