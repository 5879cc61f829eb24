// The RECT helpers: empty rectangles, exclusive edges, and SubtractRect's rectangle-only rule.
#include "rect.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Takes the edges as they come, without sorting them, so a test can also build flipped rectangles
// such as R(4, 2, 1, 6).
RECT R(LONG l, LONG t, LONG r, LONG b)
{
    return RECT{l, t, r, b};
}

// Leans on EqualRect, itself one of the helpers under test; the comparison with FALSE turns its
// BOOL into a bool.
bool Same(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}

} // namespace

TEST(RectApi, EmptinessAndPoints)
{
    const RECT r = R(1, 2, 4, 6);
    EXPECT_FALSE(IsRectEmpty(&r));
    // No width, no height, or a left edge past the right one: each alone is enough to make a
    // rectangle empty.
    for (const RECT& e : {R(1, 2, 1, 6), R(1, 2, 4, 2), R(4, 2, 1, 6)})
        EXPECT_TRUE(IsRectEmpty(&e));
    EXPECT_TRUE(IsRectEmpty(nullptr));
    // Left and top edges belong to the rectangle, right and bottom do not: r holds x 1 to 3 and y
    // 2 to 5, so (3, 5) is its last point.
    EXPECT_TRUE(PtInRect(&r, POINT{1, 2}));
    EXPECT_TRUE(PtInRect(&r, POINT{3, 5}));
    EXPECT_FALSE(PtInRect(&r, POINT{4, 5}));
    EXPECT_FALSE(PtInRect(&r, POINT{3, 6}));
    EXPECT_FALSE(PtInRect(&r, POINT{0, 3}));
    EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
}

TEST(RectApi, SettingMovingAndGrowing)
{
    RECT r;
    EXPECT_TRUE(SetRect(&r, 5, 6, 7, 8));
    EXPECT_TRUE(Same(r, R(5, 6, 7, 8)));
    EXPECT_TRUE(OffsetRect(&r, -5, 2));
    EXPECT_TRUE(Same(r, R(0, 8, 2, 10)));
    // A negative amount shrinks: top 8 becomes 9 and bottom 10 becomes 9, while left and right
    // move out to -1 and 3. The height ends at zero.
    EXPECT_TRUE(InflateRect(&r, 1, -1));
    EXPECT_TRUE(Same(r, R(-1, 9, 3, 9)));
    RECT c;
    EXPECT_TRUE(CopyRect(&c, &r));
    EXPECT_TRUE(Same(c, r));
    EXPECT_TRUE(SetRectEmpty(&c));
    EXPECT_TRUE(Same(c, R(0, 0, 0, 0)));
    EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
    EXPECT_FALSE(EqualRect(&r, nullptr));
}

TEST(RectApi, IntersectAndUnion)
{
    RECT out;
    const RECT a = R(0, 0, 4, 4), b = R(2, 1, 6, 3), apart = R(4, 0, 6, 4), empty = R(9, 9, 9, 12);
    EXPECT_TRUE(IntersectRect(&out, &a, &b));
    EXPECT_TRUE(Same(out, R(2, 1, 4, 3)));
    // Filled with other values first, so that the zeros below must come from the failing call
    // itself.
    out = R(7, 7, 8, 8);
    EXPECT_FALSE(IntersectRect(&out, &a, &apart)); // touching edges share no pixel
    EXPECT_TRUE(Same(out, R(0, 0, 0, 0)));
    // The union is the bounding box of both, so it also takes in points of neither, such as (5,
    // 0).
    EXPECT_TRUE(UnionRect(&out, &a, &b));
    EXPECT_TRUE(Same(out, R(0, 0, 6, 4)));
    EXPECT_TRUE(UnionRect(&out, &empty, &b)); // an empty rectangle does not count
    EXPECT_TRUE(Same(out, b));
    EXPECT_FALSE(UnionRect(&out, &empty, &empty));
    EXPECT_TRUE(Same(out, R(0, 0, 0, 0)));
}

TEST(RectApi, SubtractRectOnlyWhenTheResultIsARectangle)
{
    struct Case
    {
        RECT a, b, out;
        BOOL result;
    };
    const RECT a = R(0, 0, 10, 10);
    // Something is cut off only when b spans a's full width or height and reaches one of its
    // edges. In the first row b covers y 0 to 3 of a, which leaves (0, 4) to (10, 10). Otherwise a
    // comes back whole, still with TRUE; FALSE goes with an empty result.
    const std::vector<Case> cases = {
        {a, R(-1, -1, 11, 4), R(0, 4, 10, 10), TRUE}, // top strip across
        {a, R(-1, 6, 11, 12), R(0, 0, 10, 6), TRUE},  // bottom strip across
        {a, R(-1, -1, 3, 11), R(3, 0, 10, 10), TRUE}, // left strip down
        {a, R(8, 0, 10, 10), R(0, 0, 8, 10), TRUE},   // right strip down
        {a, R(2, 2, 5, 5), a, TRUE},                  // a hole is no rectangle
        {a, R(-1, 3, 11, 6), a, TRUE},                // a band through the middle
        {a, R(5, -5, 15, 5), a, TRUE},                // a corner
        {a, R(20, 20, 30, 30), a, TRUE},              // apart
        {a, R(0, 0, 10, 10), R(0, 0, 0, 0), FALSE},   // all of it
        {R(3, 3, 3, 8), R(0, 0, 1, 1), R(0, 0, 0, 0), FALSE},
    };
    for (const Case& c : cases)
    {
        // Start values that no row expects, so an output left unwritten shows up as a mismatch.
        RECT out{-7, -7, -7, -7};
        EXPECT_EQ(SubtractRect(&out, &c.a, &c.b), c.result);
        EXPECT_TRUE(Same(out, c.out)) << out.left << "," << out.top << "," << out.right << "," << out.bottom;
    }
}
