// Region operations of the raster core against hand-computed pixel sets and a pixel-mask model.
#include "RegionTestUtil.h"

#include <random>

using raster::Rect;
using raster::Region;
using rastertest::ExpectCanonical;
using rastertest::Mask;

namespace
{

// Left and top are inside the region, right and bottom are just outside it.
Region R(int l, int t, int r, int b)
{
    return Region(Rect(l, t, r, b));
}

struct OpCase
{
    const char* name;
    Region::Op op;
    std::vector<Rect> expected; // in iteration order
};

} // namespace

TEST(RasterRegion, CombineOverlappingSquaresGivesTheBandedRectangles)
{
    // A = (0,0,4,4), B = (2,2,6,6): they share (2,2,4,4).
    const std::vector<OpCase> cases = {
        {"and", Region::Op::And, {Rect(2, 2, 4, 4)}},
        {"or", Region::Op::Or, {Rect(0, 0, 4, 2), Rect(0, 2, 6, 4), Rect(2, 4, 6, 6)}},
        {"diff", Region::Op::Diff, {Rect(0, 0, 4, 2), Rect(0, 2, 2, 4)}},
        {"xor", Region::Op::Xor, {Rect(0, 0, 4, 2), Rect(0, 2, 2, 4), Rect(4, 2, 6, 4), Rect(2, 4, 6, 6)}},
    };
    for (const OpCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The edges at y = 2 and y = 4 cut the squares into three bands: 0-2 holds A alone, 2-4
        // both, 4-6 B alone. In the middle band A spans 0-4 and B 2-6, so "or" gives 0-6, "and"
        // 2-4, "diff" 0-2, and "xor" the two pieces 0-2 and 4-6.
        const Region out = Region::Combine(R(0, 0, 4, 4), R(2, 2, 6, 6), c.op);
        ExpectCanonical(out);
        // Compared as a list, so the order counts too: bands from top to bottom, and from left to
        // right within a band.
        EXPECT_EQ(out.Rects(), c.expected);
        EXPECT_EQ(out.RectCount(), c.expected.size());
    }
}

TEST(RasterRegion, TouchingPiecesMergeIntoOneRectangle)
{
    const Region side = R(0, 0, 2, 2).Union(R(2, 0, 4, 2));
    EXPECT_TRUE(side.IsRect());
    EXPECT_EQ(side.Bounds(), Rect(0, 0, 4, 2));

    // Here two bands with the same span touch at y = 2 and have to become one.
    const Region stacked = R(0, 0, 2, 2).Union(R(0, 2, 2, 4));
    EXPECT_TRUE(stacked.IsRect());
    EXPECT_EQ(stacked.Bounds(), Rect(0, 0, 2, 4));

    // A ring filled in again is the plain square, in the same form.
    const Region ring = R(0, 0, 4, 4).Subtract(R(1, 1, 3, 3));
    // One rectangle above the hole, one on each side of it and one below.
    EXPECT_EQ(ring.RectCount(), 4u);
    EXPECT_EQ(ring.Union(R(1, 1, 3, 3)), R(0, 0, 4, 4));
}

TEST(RasterRegion, EmptyInputsAndEmptyResults)
{
    const Region empty;
    const Region sq = R(0, 0, 3, 3);
    // Left equals right, so there is no width and no pixel, whatever the height.
    EXPECT_TRUE(Region(Rect(5, 5, 5, 9)).IsEmpty());
    EXPECT_TRUE(Region(Rect(5, 5, 1, 9)).IsEmpty()); // not normalised at this level
    EXPECT_EQ(sq.Union(empty), sq);
    EXPECT_EQ(empty.Union(sq), sq);
    EXPECT_TRUE(sq.Intersect(empty).IsEmpty());
    EXPECT_TRUE(sq.Subtract(sq).IsEmpty());
    EXPECT_TRUE(sq.Xor(sq).IsEmpty());
    EXPECT_EQ(sq.Subtract(R(10, 10, 12, 12)), sq);
    EXPECT_TRUE(sq.Intersect(R(3, 0, 5, 3)).IsEmpty()); // touching is not overlapping
    EXPECT_EQ(Region().Bounds(), Rect());
}

TEST(RasterRegion, ContainsHonoursExclusiveEdges)
{
    // Two pieces with a gap from x = 4 to 6 in row 1. The points sit on both sides of the edges:
    // (3,3) is the last pixel of the square, (4,3) and (3,4) are just past it, and (5,1) falls in
    // the gap.
    const Region r = R(1, 1, 4, 4).Union(R(6, 1, 8, 2));
    struct P
    {
        int x, y;
        bool in;
    };
    for (const P& p : std::vector<P>{{1, 1, true},
                                     {3, 3, true},
                                     {4, 3, false},
                                     {3, 4, false},
                                     {0, 1, false},
                                     {1, 0, false},
                                     {5, 1, false},
                                     {6, 1, true},
                                     {7, 1, true},
                                     {8, 1, false},
                                     {6, 2, false}})
        EXPECT_EQ(r.Contains(p.x, p.y), p.in) << p.x << "," << p.y;
}

TEST(RasterRegion, RectQueries)
{
    const Region ring = R(0, 0, 6, 6).Subtract(R(2, 2, 4, 4));
    // One shared pixel is enough: the rectangle reaches into the hole but also covers (1,1).
    EXPECT_TRUE(ring.Intersects(Rect(1, 1, 3, 3)));
    EXPECT_FALSE(ring.Intersects(Rect(2, 2, 4, 4))); // the hole
    EXPECT_FALSE(ring.Intersects(Rect(6, 0, 9, 6)));
    EXPECT_FALSE(ring.Intersects(Rect(3, 3, 3, 5))); // empty
    EXPECT_TRUE(ring.Contains(Rect(0, 0, 6, 2)));
    // Row 2 is where the hole starts, so a single extra row makes the answer false.
    EXPECT_FALSE(ring.Contains(Rect(0, 0, 6, 3)));
    // The left side runs through all three bands, so covering has to be followed from one band to
    // the next.
    EXPECT_TRUE(ring.Contains(Rect(0, 0, 2, 6)));
    EXPECT_FALSE(ring.Contains(Rect(0, 0, 7, 1)));
    // A gap between two bands is not covered.
    const Region split = R(0, 0, 4, 2).Union(R(0, 3, 4, 5));
    EXPECT_FALSE(split.Contains(Rect(0, 0, 4, 5)));
}

TEST(RasterRegion, SpansOfARow)
{
    // The pieces overlap only in rows 2 and 3. Row 1 therefore has the left span alone, row 3 has
    // both, and row 6 is already past the exclusive bottom.
    const Region r = R(0, 0, 3, 4).Union(R(5, 2, 8, 6));
    const auto row1 = r.SpansAt(1);
    ASSERT_EQ(row1.size(), 1u);
    EXPECT_EQ(row1[0], (raster::Span{0, 3}));
    const auto row3 = r.SpansAt(3);
    ASSERT_EQ(row3.size(), 2u);
    EXPECT_EQ(row3[0], (raster::Span{0, 3}));
    EXPECT_EQ(row3[1], (raster::Span{5, 8}));
    EXPECT_TRUE(r.SpansAt(6).empty());
    EXPECT_TRUE(r.SpansAt(-1).empty());
}

TEST(RasterRegion, OffsetMovesAndRefusesToLeaveTheRange)
{
    Region r = R(0, 0, 4, 4).Subtract(R(1, 1, 2, 2));
    // Offset changes the region in place, so the copy keeps the starting point for the checks that
    // follow.
    const Region before = r;
    ASSERT_TRUE(r.Offset(10, -3));
    ExpectCanonical(r);
    EXPECT_TRUE(before.Offsetted(0, raster::kMinCoord).has_value()); // the range's own end is inside
    // The hole at (1,1) moves along to (11,-2), the dot in the second row of the picture.
    EXPECT_EQ(Mask::Of(r), Mask::FromPicture(10, -3, {"####", "#.##", "####", "####"}));
    EXPECT_EQ(r.Bounds(), Rect(10, -3, 14, 1));
    EXPECT_EQ(before.Offsetted(10, -3), r);
    // The top is at 0, so moving by kMinCoord lands exactly on the lowest coordinate, and one
    // further is refused.
    EXPECT_FALSE(before.Offsetted(0, raster::kMinCoord - 1).has_value());

    Region far = R(0, 0, 4, 4);
    // The left edge would land on kMaxCoord and the right edge four past it. A refused move must
    // leave the region as it was, not half shifted.
    EXPECT_FALSE(far.Offset(raster::kMaxCoord, 0));
    EXPECT_EQ(far, R(0, 0, 4, 4));
}

TEST(RasterRegion, FromRectsIsTheUnion)
{
    // The second rectangle overlaps the first and the last, the last also touches the first from
    // below, and the third stands apart.
    const std::vector<Rect> rects = {Rect(0, 0, 2, 2), Rect(1, 1, 5, 3), Rect(8, 0, 9, 9), Rect(0, 2, 2, 4)};
    Region expected;
    for (const Rect& r : rects)
        expected |= Region(r);
    const Region got = Region::FromRects(rects);
    ExpectCanonical(got);
    EXPECT_EQ(got, expected);
    // The mask is filled pixel by pixel without any region operation, so it would reveal a mistake
    // that building at once and building step by step have in common.
    Mask m;
    for (const Rect& r : rects)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                m.Set(x, y, true);
    EXPECT_EQ(Mask::Of(got), m);
}

TEST(RasterRegion, RandomCombinationsMatchAPixelModel)
{
    // A fixed seed repeats the same sequence on each run, so a failing round can be run again.
    std::mt19937 rng(20261216);
    auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto randomRect = [&]
    {
        const int l = coord(-4, 30), t = coord(-4, 30);
        // Sizes start at 0, so empty rectangles occur as operands too. The largest edge is 30 + 12
        // = 42.
        return Rect(l, t, l + coord(0, 12), t + coord(0, 12));
    };
    const Region::Op ops[] = {Region::Op::And, Region::Op::Or, Region::Op::Xor, Region::Op::Diff};
    for (int round = 0; round < 300; ++round)
    {
        Region a(randomRect());
        // The region is still a single rectangle here, so its bounds are exactly its pixels.
        Mask ma = Mask::OfRect(a.Bounds());
        const int steps = coord(1, 8);
        for (int s = 0; s < steps; ++s)
        {
            const Rect rc = randomRect();
            // About one operand in four is the xor of two rectangles, which can have several
            // pieces or a hole.
            const Region b = coord(0, 3) == 0 ? Region(rc).Xor(Region(randomRect())) : Region(rc);
            // Read from the finished operand, so the comparison below judges the combination and
            // not how the operand was built.
            const Mask mb = Mask::Of(b);
            const Region::Op op = ops[coord(0, 3)];
            a = Region::Combine(a, b, op);
            for (int y = Mask::kMin; y < Mask::kMax; ++y)
                for (int x = Mask::kMin; x < Mask::kMax; ++x)
                {
                    // Each result depends on its own pixel alone, which is why the model can be
                    // updated in place.
                    const bool pa = ma.Get(x, y), pb = mb.Get(x, y);
                    bool v = false;
                    switch (op)
                    {
                    case Region::Op::And:
                        v = pa && pb;
                        break;
                    case Region::Op::Or:
                        v = pa || pb;
                        break;
                    case Region::Op::Xor:
                        v = pa != pb;
                        break;
                    case Region::Op::Diff:
                        v = pa && !pb;
                        break;
                    }
                    ma.Set(x, y, v);
                }
            SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(s));
            ExpectCanonical(a);
            // Stops at the first difference, as the next step would build on a wrong region.
            ASSERT_EQ(Mask::Of(a), ma) << "region:\n" << Mask::Of(a).Picture() << "model:\n" << ma.Picture();
        }
        // Point and rectangle queries agree with the model.
        for (int y = -6; y < 44; ++y)
        {
            // Runs past the range of the rectangles, -4 to 42, so points outside are asked as
            // well.
            for (int x = -6; x < 44; ++x)
                ASSERT_EQ(a.Contains(x, y), ma.Get(x, y)) << x << "," << y;
            int n = 0;
            // Adds up the widths only; the point queries above check where the pixels are.
            for (const raster::Span& sp : a.SpansAt(y))
                n += sp.right - sp.left;
            int expected = 0;
            for (int x = Mask::kMin; x < Mask::kMax; ++x)
                expected += ma.Get(x, y);
            ASSERT_EQ(n, expected) << "row " << y;
        }
        const Rect probe = randomRect();
        // An empty probe skips the loops and keeps these values: it intersects nothing, yet counts
        // as contained.
        bool any = false, all = true;
        for (int y = probe.top; y < probe.bottom; ++y)
            for (int x = probe.left; x < probe.right; ++x)
            {
                any = any || ma.Get(x, y);
                all = all && ma.Get(x, y);
            }
        EXPECT_EQ(a.Intersects(probe), any);
        EXPECT_EQ(a.Contains(probe), all);
        // The same pixels built another way compare equal: canonical form.
        std::vector<Rect> rows;
        for (int y = Mask::kMin; y < Mask::kMax; ++y)
            for (int x = Mask::kMin; x < Mask::kMax; ++x)
                if (ma.Get(x, y))
                    rows.push_back(Rect(x, y, x + 1, y + 1));
        // Single pixels carry no trace of the earlier steps, so equality holds only if the form
        // depends on the pixels alone.
        EXPECT_EQ(Region::FromRects(rows), a);
    }
}
