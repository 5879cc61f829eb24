/*
 * Checks Selection, a channel of selection strengths from 0 to 255 that also keeps a bounding
 * rectangle and a seed colour. Simple shapes are compared with hand-computed results, while soft
 * shapes, polygons and colour areas are compared with slow models in this file that follow the
 * definitions pixel by pixel. Many tests also compare GetBoundingRect(), the stored rectangle,
 * with GetBounds(), which is worked out from the bytes, because each operation has to keep the two
 * in step. The last tests cover copies and the stream form, including damaged records.
 */
#include "Selection.h"
#include "ChannelTestSupport.h"
#include "HSB.h"
#include "MemChunk.h"
#include "Object.h"
#include "PixMapARGB32.h"

#include <climits>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

using namespace chtest;

namespace
{

// SetUp calls UsePixelMemory() before each test body, ahead of the first selection or map the test
// builds.
class SelectionTest : public ::testing::Test
{
  protected:
    void SetUp() override { UsePixelMemory(); }
};

// Counts non-zero bytes, so partly selected pixels count the same as full ones.
int CountSet(const PixChannel& c)
{
    int n = 0;
    for (unsigned char b : BytesOf(c))
        n += b != 0;
    return n;
}

// ---- rectangles and ellipses ----------------------------------------------------------------

TEST_F(SelectionTest, NewSelectionIsEmpty)
{
    Selection s(GPoint(5, 4));
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(CountSet(s), 0);
    // Before any selection by colour the seed colour is 0, fully transparent black.
    EXPECT_EQ(s.GetSeedColor().GetARGB(), 0u);
}

TEST_F(SelectionTest, RectSelectsExactlyItsPixels)
{
    struct Case
    {
        GRect rect;
        GRect bounds; // what remains inside the 9 x 7 selection
    };
    // Right and bottom are exclusive. Rectangles over the edge are cut, and empty, reversed or
    // distant ones select nothing but still succeed. The last case has a width that does not fit
    // an int, so clipping has to come before any subtraction.
    for (Case k : {Case{GRect(2, 2, 4, 4), GRect(2, 2, 4, 4)}, Case{GRect(0, 0, 9, 7), GRect(0, 0, 9, 7)},
                   Case{GRect(-3, 5, 2, 20), GRect(0, 5, 2, 7)}, Case{GRect(8, 6, 9, 7), GRect(8, 6, 9, 7)},
                   Case{GRect(4, 1, 4, 6), GRect()}, Case{GRect(5, 5, 3, 3), GRect()},
                   Case{GRect(20, 1, 30, 3), GRect()},
                   Case{GRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), GRect(0, 0, 9, 7)}})
    {
        Selection s(GPoint(9, 7));
        ASSERT_TRUE(s.SelectRect(Selection::ModeNew, k.rect, 0));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                EXPECT_EQ(s.GetValueAt(GPoint(x, y)), k.bounds.Contains(GPoint(x, y)) ? 255 : 0);
        // The stored bounds must equal the clipped rectangle, and for an empty result the default
        // GRect(), not some empty rectangle at the requested place.
        EXPECT_EQ(s.GetBoundingRect(), k.bounds);
        EXPECT_EQ(s.IsEmpty(), k.bounds.IsEmpty());
    }
}

TEST_F(SelectionTest, SmallRectGivesFourBytesAndItsBounds)
{
    Selection s(GPoint(6, 6));
    ASSERT_TRUE(s.SelectRect(Selection::ModeNew, GRect(2, 2, 4, 4), 0));
    EXPECT_EQ(CountSet(s), 4);
    EXPECT_EQ(s.GetBoundingRect(), GRect(2, 2, 4, 4));
}

TEST_F(SelectionTest, CombinationModes)
{
    Selection s(GPoint(10, 10));
    // Subtracting from nothing leaves nothing.
    ASSERT_TRUE(s.SelectRect(Selection::ModeSubtract, GRect(1, 1, 5, 5), 0));
    // Subtracting must not leave bounds behind for pixels that were never selected.
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(CountSet(s), 0);

    s.SelectRect(Selection::ModeNew, GRect(0, 0, 4, 4), 0);
    s.SelectRect(Selection::ModeAdd, GRect(6, 6, 8, 8), 0);
    // The squares have 16 and 4 pixels and do not touch, so the count shows that the bounds cover
    // a gap that is itself not selected.
    EXPECT_EQ(CountSet(s), 16 + 4);
    EXPECT_EQ(s.GetBoundingRect(), GRect(0, 0, 8, 8));
    s.SelectRect(Selection::ModeSubtract, GRect(0, 0, 4, 2), 0);
    EXPECT_EQ(CountSet(s), 8 + 4);
    // Taking away the upper two rows of the first square removes 8 pixels, and the top of the
    // bounds has to move from 0 to 2. Subtracting can thus shrink the bounds, so keeping the old
    // ones would not do.
    EXPECT_EQ(s.GetBoundingRect(), GRect(0, 2, 8, 8));
    // New clears what was there.
    s.SelectRect(Selection::ModeNew, GRect(9, 9, 10, 10), 0);
    EXPECT_EQ(CountSet(s), 1);
    EXPECT_EQ(s.GetBoundingRect(), GRect(9, 9, 10, 10));
}

TEST_F(SelectionTest, EllipseMatchesItsPixelTest)
{
    for (GRect r : {GRect(3, 2, 20, 13), GRect(20, 13, 3, 2), GRect(-6, -4, 9, 11), GRect(5, 5, 7, 9),
                    GRect(0, 0, 24, 16), GRect(10, 3, 40, 30)})
    {
        Selection s(GPoint(24, 16));
        ASSERT_TRUE(s.SelectEllipse(Selection::ModeNew, r, 0));
        // The first two cases are the same ellipse with its corners swapped. Unlike a rectangle,
        // an ellipse accepts reversed corners.
        const GRect n = r.Normalized();
        const double rx = (n.right - n.left) / 2.0, ry = (n.bottom - n.top) / 2.0;
        int inside = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
            {
                const double i = x - n.left, j = y - n.top;
                // Scaling the vertical distance by rx / ry turns the ellipse into a circle of
                // radius rx, measured at pixel centres. For (5, 5, 7, 9), rx is 1 and ry is 2: the
                // pixel at i = 0, j = 1 gives 0.25 + 0.0625, below the limit 0.5, and is in, while
                // j = 0 gives 0.8125 and is out.
                const double dy = (j + 0.5 - ry) * rx / ry;
                const bool in = i >= 0 && j >= 0 && x < n.right && y < n.bottom &&
                                (i + 0.5 - rx) * (i + 0.5 - rx) + dy * dy <= rx * rx - 0.5;
                EXPECT_EQ(s.GetValueAt(GPoint(x, y)), in ? 255 : 0) << x << "," << y;
                inside += in;
            }
        // Without this check a case in which model and code both select nothing would pass
        // unnoticed.
        EXPECT_GT(inside, 0);
        EXPECT_EQ(s.GetBoundingRect(), s.GetBounds());
    }
}

TEST_F(SelectionTest, EllipseOfZeroWidthOrHeightSelectsNothing)
{
    // A flat ellipse has a radius of 0, and with ry = 0 the pixel test above would divide by zero.
    // Adding one must change nothing, with or without a feather, while the new mode still clears
    // the old selection.
    for (GRect r : {GRect(4, 1, 4, 8), GRect(1, 3, 9, 3)})
    {
        Selection s(GPoint(10, 10));
        s.SelectRect(Selection::ModeNew, GRect(0, 0, 2, 2), 0);
        ASSERT_TRUE(s.SelectEllipse(Selection::ModeAdd, r, 0));
        EXPECT_EQ(CountSet(s), 4);
        ASSERT_TRUE(s.SelectEllipse(Selection::ModeAdd, r, 5));
        EXPECT_EQ(CountSet(s), 4);
        ASSERT_TRUE(s.SelectEllipse(Selection::ModeNew, r, 0));
        EXPECT_TRUE(s.IsEmpty());
    }
}

// The soft shape from its definition: the ideal mask sampled at clamped coordinates, convolved
// with the full two-dimensional kernel, over the work area (the shape widened by r + 2). The
// tiny allowance stands for the rounding noise of a fully covered pixel, as in the code.
std::vector<int> SoftShapeModel(int w, int h, const GRect& rect, int r, bool ellipse, GRect* workArea)
{
    double sum;
    // KernelModel returns the 2 * r + 1 weights and stores their total in sum. The weights are not
    // normalised, hence the division by sum * sum at the end.
    const std::vector<double> k = KernelModel(r, &sum);
    const double rx = (rect.right - rect.left) / 2.0, ry = (rect.bottom - rect.top) / 2.0;
    auto ideal = [&](int x, int y)
    {
        // A sample beyond the channel takes the value of the nearest edge pixel. A shape that
        // reaches the edge therefore does not fade there.
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        // The soft rectangle includes its right and bottom lines, unlike the hard one, whose right
        // and bottom are exclusive.
        if (!ellipse)
            return rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom ? 255.0 : 0.0;
        // No separate range check is needed for the ellipse: outside its box one of the two
        // squares alone already exceeds the limit.
        const double i = x - rect.left, j = y - rect.top;
        const double dy = (j + 0.5 - ry) * rx / ry;
        return (i + 0.5 - rx) * (i + 0.5 - rx) + dy * dy <= rx * rx - 0.5 ? 255.0 : 0.0;
    };
    *workArea = GRect(std::max(rect.left - r - 2, 0), std::max(rect.top - r - 2, 0),
                      std::min(rect.right + r + 2, w - 1) + 1, std::min(rect.bottom + r + 2, h - 1) + 1);
    // Pixels outside the work area stay 0. For (10, 8, 40, 30) with radius 4 in a 60 x 44 channel
    // the area is (4, 2, 47, 37); the added 1 makes its right and bottom exclusive.
    std::vector<int> out(size_t(w) * h, 0);
    for (int y = workArea->top; y < workArea->bottom; ++y)
        for (int x = workArea->left; x < workArea->right; ++x)
        {
            double v = 0;
            for (int dy = -r; dy <= r; ++dy)
            {
                // The kernel is a product of a row part and a column part, so each row is summed
                // first and then weighted once.
                double row = 0;
                for (int dx = -r; dx <= r; ++dx)
                    row += k[size_t(dx + r)] * ideal(x + dx, y + dy);
                v += k[size_t(dy + r)] * row;
            }
            // The result is truncated, so a fully covered pixel that comes out a hair below 255
            // would drop to 254 without the allowance.
            out[size_t(y) * w + x] = std::min(255, int(v / (sum * sum) + 1e-7));
        }
    return out;
}

TEST_F(SelectionTest, SoftShapesMatchTheirDefinitionAtAnyRadius)
{
    struct Case
    {
        int w, h;
        GRect rect;
        int r;
        bool ellipse;
    };
    // Radius 260 lies above the old 256-column ring; the shapes touch or cross the edges.
    for (Case k :
         {Case{60, 44, GRect(10, 8, 40, 30), 4, false}, Case{60, 44, GRect(10, 8, 41, 30), 4, true},
          Case{60, 44, GRect(-5, 30, 20, 60), 6, true}, Case{36, 28, GRect(6, 5, 20, 18), 260, false},
          Case{36, 28, GRect(3, 4, 30, 26), 260, true}})
    {
        Selection s(GPoint(k.w, k.h));
        const bool ok = k.ellipse ? s.SelectEllipse(Selection::ModeNew, k.rect, k.r)
                                  : s.SelectRect(Selection::ModeNew, k.rect, k.r);
        ASSERT_TRUE(ok);
        GRect workArea;
        // At radius 260 the window is 521 samples wide, far more than the 36 x 28 channel, and the
        // work area is the whole channel. The result then depends mostly on the repeated edge
        // pixels.
        const std::vector<int> expected = SoftShapeModel(k.w, k.h, k.rect, k.r, k.ellipse, &workArea);
        int exact = 0;
        for (int y = 0; y < k.h; ++y)
            for (int x = 0; x < k.w; ++x)
            {
                const int got = s.GetValueAt(GPoint(x, y));
                const int want = expected[size_t(y) * k.w + x];
                if (!workArea.Contains(GPoint(x, y)))
                {
                    // Outside the work area the value must be exactly 0; the tolerance of one
                    // below is not enough there.
                    EXPECT_EQ(got, 0);
                }
                EXPECT_NEAR(got, want, 1) << k.r << " at " << x << "," << y;
                exact += got == want;
            }
        // Differences of one are allowed only rarely: of the 2640 pixels of a 60 x 44 case at
        // least 2587 must match exactly.
        EXPECT_GE(exact, k.w * k.h * 98 / 100) << k.r;
        EXPECT_EQ(s.GetBoundingRect(), s.GetBounds());
    }
}

TEST_F(SelectionTest, SoftRectIsFullInsideAndAtTheChannelsEdge)
{
    Selection s(GPoint(80, 60));
    // The shape covers columns 0 to 50 including the last. At radius 5 the window of column 44
    // ends at 49 and is fully covered, while that of column 50 runs from 45 to 55 and is only
    // partly covered.
    ASSERT_TRUE(s.SelectRect(Selection::ModeNew, GRect(0, 0, 50, 40), 5));
    // A shape that touches the edge does not fade there; deep inside it is fully selected.
    EXPECT_EQ(s.GetValueAt(GPoint(0, 0)), 255);
    EXPECT_EQ(s.GetValueAt(GPoint(0, 20)), 255);
    EXPECT_EQ(s.GetValueAt(GPoint(25, 20)), 255);
    // It fades across the right edge and is gone beyond the kernel's reach.
    EXPECT_GT(s.GetValueAt(GPoint(50, 20)), 0);
    EXPECT_LT(s.GetValueAt(GPoint(50, 20)), 255);
    // The window of column 57 starts at 52, past the shape, so the value is 0 although the column
    // still belongs to the widened work area.
    EXPECT_EQ(s.GetValueAt(GPoint(57, 20)), 0);
    EXPECT_GT(s.GetValueAt(GPoint(44, 20)), s.GetValueAt(GPoint(50, 20)));
}

TEST_F(SelectionTest, SoftShapesAddAndSubtractWithSaturation)
{
    const int w = 50, h = 40;
    const GRect rect(10, 10, 30, 25);
    Selection soft(GPoint(w, h));
    // The same ellipse drawn alone supplies the strength v of each pixel, from which the two
    // combined results below are predicted.
    soft.SelectEllipse(Selection::ModeNew, rect, 3);

    Selection added(GPoint(w, h));
    // FillRect writes the bytes without a call to UpdateBounds(), so the bounds checked at the end
    // must come from the whole channel and not just from the ellipse.
    added.FillRect(GRect(0, 0, w, h), 100);
    ASSERT_TRUE(added.SelectEllipse(Selection::ModeAdd, rect, 3));
    Selection subtracted(GPoint(w, h));
    subtracted.SelectAll();
    ASSERT_TRUE(subtracted.SelectEllipse(Selection::ModeSubtract, rect, 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int v = soft.GetValueAt(GPoint(x, y));
            // Sums stop at 255: a strength of 200 on top of 100 gives 255, not the wrapped value
            // 44.
            EXPECT_EQ(added.GetValueAt(GPoint(x, y)), std::min(100 + v, 255));
            EXPECT_EQ(subtracted.GetValueAt(GPoint(x, y)), 255 - v);
        }
    EXPECT_EQ(added.GetBoundingRect(), GRect(0, 0, w, h));
}

TEST_F(SelectionTest, HugeFeatherStaysSound)
{
    // A radius far beyond any table: the kernel is nearly flat over the channel. Samples beyond
    // the edges take the edge pixels, so a shape covering the left half sees about half of the
    // kernel inside, everywhere; one covering the whole channel is full everywhere.
    Selection s(GPoint(20, 16));
    // With right and bottom included the rectangle covers 10 of the 20 columns and all 16 rows.
    // Half of 255 is 127.5, and one step on either side is allowed.
    ASSERT_TRUE(s.SelectRect(Selection::ModeNew, GRect(0, 0, 9, 15), 1000000));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
        {
            EXPECT_GE(s.GetValueAt(GPoint(x, y)), 126) << x << "," << y;
            EXPECT_LE(s.GetValueAt(GPoint(x, y)), 128) << x << "," << y;
        }
    for (bool ellipse : {false, true})
    {
        // With a radius of INT_MAX even adding the margin of 2 no longer fits an int. Both shapes
        // cover the whole channel, so the exact answer is 255 for each pixel whatever the weights
        // are.
        ASSERT_TRUE(ellipse ? s.SelectEllipse(Selection::ModeNew, GRect(-30, -30, 50, 46), INT_MAX)
                            : s.SelectRect(Selection::ModeNew, GRect(-1, -1, 20, 16), INT_MAX));
        EXPECT_EQ(s.GetBoundingRect(), GRect(0, 0, 20, 16));
        for (unsigned char b : BytesOf(s))
            ASSERT_EQ(b, 255);
    }
    // A huge ellipse with a small feather: deep inside it is full.
    ASSERT_TRUE(s.SelectEllipse(Selection::ModeNew, GRect(INT_MIN / 2, 0, INT_MAX / 2, 10), 3));
    // The ellipse is 2147483647 wide, the largest int, and 10 high. At radius 3 row 4 sees rows 1
    // to 7, all inside, while row 15 sees nothing above row 12 and stays 0.
    EXPECT_EQ(s.GetValueAt(GPoint(10, 4)), 255);
    EXPECT_EQ(s.GetValueAt(GPoint(10, 15)), 0);
}

// ---- polygons -------------------------------------------------------------------------------

// The span rule from its definition, row by row without an active table: each edge crosses row
// y at its top x plus whole slopes in 16.16 fixed point; crossings left of the channel count at
// column 0; spans run from one crossing up to the column before the next.
std::vector<unsigned char> PolygonModel(int w, int h, std::vector<GPoint> points)
{
    // The list is taken by value, so closing it here does not touch the caller's points. It must
    // not be empty, because front() needs an element.
    points.push_back(points.front());
    std::vector<unsigned char> out(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
    {
        std::vector<int64_t> cols;
        for (size_t k = 0; k + 1 < points.size(); ++k)
        {
            const GPoint a = points[k], b = points[k + 1];
            // Horizontal edges have no crossing of their own, and skipping them also avoids a
            // division by zero in the slope.
            if (a.y == b.y)
                continue;
            const GPoint up = a.y < b.y ? a : b, down = a.y < b.y ? b : a;
            // An edge counts from its top row up to, but not including, its bottom row. Where one
            // edge ends and the next goes on, the row thus gets one crossing instead of two, which
            // keeps the crossings in pairs.
            if (y < up.y || y >= down.y)
                continue;
            // For the edge from (2, 1) to (17, 6) the slope is 15 * 65536 / 5 = 196608, or 3
            // columns per row, so row 3 is crossed at column 8. The widening to 64 bits must come
            // before the subtraction, as int-limit corners would overflow it.
            const int64_t slope = (int64_t(b.x) - a.x) * 65536 / (int64_t(b.y) - a.y);
            const int64_t x = int64_t(up.x) * 65536 + slope * (y - up.y);
            // The shift rounds down to a whole column. Clamping rather than dropping the crossings
            // outside the channel keeps their number even.
            cols.push_back(std::clamp<int64_t>(x >> 16, 0, w));
        }
        // Sorted crossings are taken in pairs, so a span opens at the first and closes at the
        // second. This is the even-odd rule: areas covered twice are not selected.
        std::sort(cols.begin(), cols.end());
        for (size_t k = 0; k + 1 < cols.size(); k += 2)
            for (int64_t x = cols[k]; x < cols[k + 1]; ++x)
                out[size_t(y) * w + size_t(x)] = 255;
    }
    return out;
}

TEST_F(SelectionTest, PolygonSelectsTheSamePixelsClosedOrOpen)
{
    // The star crosses itself and shows the pairing: row 7 is crossed at columns 3, 8, 11 and 16,
    // so columns 8 to 10 in its middle stay unselected.
    const std::vector<std::vector<GPoint>> shapes = {
        {GPoint(2, 1), GPoint(17, 6), GPoint(5, 14)},                                // triangle
        {GPoint(1, 1), GPoint(18, 1), GPoint(18, 13), GPoint(1, 13)},                // axis-aligned
        {GPoint(10, 0), GPoint(13, 13), GPoint(0, 5), GPoint(20, 5), GPoint(7, 13)}, // star
        {GPoint(-7, 3), GPoint(9, -4), GPoint(30, 9), GPoint(12, 22), GPoint(3, 8)}, // beyond every edge
    };
    for (const auto& shape : shapes)
    {
        GPolygon open(shape.begin(), shape.end());
        GPolygon closed(shape.begin(), shape.end());
        closed.push_back(shape.front());
        Selection a(GPoint(20, 15)), b(GPoint(20, 15));
        ASSERT_TRUE(a.SelectPolygon(Selection::ModeNew, open));
        ASSERT_TRUE(b.SelectPolygon(Selection::ModeNew, closed));
        // SelectPolygon changes the caller's list when it is open, so a caller that uses the list
        // again finds the extra point in it.
        EXPECT_EQ(open.size(), shape.size() + 1); // closed in place
        EXPECT_EQ(open.back(), shape.front());
        EXPECT_EQ(BytesOf(a), BytesOf(b));
        EXPECT_EQ(BytesOf(a), PolygonModel(20, 15, shape));
        EXPECT_GT(CountSet(a), 0);
        EXPECT_EQ(a.GetBoundingRect(), a.GetBounds());
    }
}

TEST_F(SelectionTest, AxisAlignedPolygonEqualsTheRectangle)
{
    GPolygon square{GPoint(3, 2), GPoint(9, 2), GPoint(9, 7), GPoint(3, 7)};
    Selection p(GPoint(12, 10)), r(GPoint(12, 10));
    ASSERT_TRUE(p.SelectPolygon(Selection::ModeNew, square));
    r.SelectRect(Selection::ModeNew, GRect(3, 2, 9, 7), 0);
    // The polygon leaves out its right column and bottom row just as the hard rectangle does, so
    // the two can be compared byte for byte.
    EXPECT_EQ(BytesOf(p), BytesOf(r));
    EXPECT_EQ(p.GetBoundingRect(), GRect(3, 2, 9, 7));
}

TEST_F(SelectionTest, PolygonReachingLeftOfTheChannelFillsFromColumnZero)
{
    GPolygon square{GPoint(-10, 2), GPoint(5, 2), GPoint(5, 8), GPoint(-10, 8)};
    Selection s(GPoint(12, 10));
    // The left side lies at column -10. Its crossing has to count at column 0; if it were dropped,
    // the right side at column 5 would have no partner.
    ASSERT_TRUE(s.SelectPolygon(Selection::ModeNew, square));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(s.GetValueAt(GPoint(x, y)), x < 5 && y >= 2 && y < 8 ? 255 : 0) << x << "," << y;
}

TEST_F(SelectionTest, PolygonBeyondSixteenBitCoordinates)
{
    // The diagonal x = y from far outside: every pixel left of it is selected.
    GPolygon half{GPoint(-100000, -100000), GPoint(100000, 100000), GPoint(-100000, 100000)};
    // In 16.16 fixed point the start column -100000 becomes about -6.5 billion, beyond 32 bits.
    // The slope is exactly one column per row, so row y is crossed at column y and columns 0 to y
    // - 1 are selected.
    Selection s(GPoint(30, 25));
    ASSERT_TRUE(s.SelectPolygon(Selection::ModeNew, half));
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 30; ++x)
            EXPECT_EQ(s.GetValueAt(GPoint(x, y)), x < y ? 255 : 0) << x << "," << y;

    // A square around the channel with int-limit corners selects everything.
    GPolygon huge{GPoint(INT_MIN, INT_MIN), GPoint(INT_MAX, INT_MIN), GPoint(INT_MAX, INT_MAX),
                  GPoint(INT_MIN, INT_MAX)};
    ASSERT_TRUE(s.SelectPolygon(Selection::ModeNew, huge));
    // The corners are 4294967295 apart, which overflows an int difference, so the edges need
    // 64-bit arithmetic from the start.
    EXPECT_EQ(CountSet(s), 30 * 25);
}

TEST_F(SelectionTest, PolygonModesAndDegenerateLists)
{
    Selection s(GPoint(10, 10));
    s.SelectAll();
    GPolygon empty;
    // An empty list has no first point to repeat. It succeeds, stays empty and leaves the
    // selection alone in the add mode.
    ASSERT_TRUE(s.SelectPolygon(Selection::ModeAdd, empty));
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(CountSet(s), 100);
    // One point joined to itself, and likewise the three points on one line below, yield only
    // horizontal edges. No row is crossed, and the new mode still clears.
    GPolygon one{GPoint(3, 3)};
    ASSERT_TRUE(s.SelectPolygon(Selection::ModeNew, one));
    EXPECT_TRUE(s.IsEmpty());
    GPolygon flat{GPoint(1, 4), GPoint(8, 4), GPoint(3, 4)};
    ASSERT_TRUE(s.SelectPolygon(Selection::ModeNew, flat));
    EXPECT_TRUE(s.IsEmpty());

    s.SelectAll();
    GPolygon tri{GPoint(0, 0), GPoint(10, 0), GPoint(0, 10)};
    // The model holds 255 where the triangle lies, so after subtracting from a full selection each
    // byte must be the opposite of the model's.
    ASSERT_TRUE(s.SelectPolygon(Selection::ModeSubtract, tri));
    const std::vector<unsigned char> model =
        PolygonModel(10, 10, {GPoint(0, 0), GPoint(10, 0), GPoint(0, 10)});
    for (size_t i = 0; i < model.size(); ++i)
        EXPECT_EQ(s.GetBits()[i], model[i] ? 0 : 255);
}

// ---- selection by colour --------------------------------------------------------------------

std::unique_ptr<PixMapARGB32> MapOf(int w, int h, const std::vector<uint32_t>& argb)
{
    // The copy length comes from the vector, not from the map, so argb must not hold more than w *
    // h colours. Each is written as 0xAARRGGBB.
    auto map = std::make_unique<PixMapARGB32>(GPoint(w, h));
    std::memcpy(map->GetBits(), argb.data(), argb.size() * 4);
    return map;
}

// The 4-connected area around the seed of the pixels that match, by breadth-first search.
template <class Match>
std::vector<unsigned char> AreaModel(int w, int h, const std::vector<uint32_t>& argb, GPoint seed,
                                     Match match)
{
    // The result also serves as the visited mark, which is what makes the search end.
    std::vector<unsigned char> out(size_t(w) * h, 0);
    std::deque<GPoint> queue{seed};
    while (!queue.empty())
    {
        const GPoint p = queue.front();
        queue.pop_front();
        // The range tests come first because neighbours are queued unchecked; the array accesses
        // after them rely on the point being inside.
        if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h || out[size_t(p.y) * w + p.x] ||
            !match(argb[size_t(p.y) * w + p.x]))
            continue;
        out[size_t(p.y) * w + p.x] = 255;
        // Only the four direct neighbours are queued, so areas that touch at a corner stay
        // separate.
        for (GPoint d : {GPoint(1, 0), GPoint(-1, 0), GPoint(0, 1), GPoint(0, -1)})
            queue.push_back(p + d);
    }
    return out;
}

std::vector<uint32_t> PaletteCard(int w, int h, const std::vector<uint32_t>& palette, unsigned seed)
{
    // The fixed seed makes failures repeat. The standard does not fix how uniform_int_distribution
    // picks its values, so another library may give a different card, and expectations must be
    // computed from the card itself.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<size_t> pick(0, palette.size() - 1);
    std::vector<uint32_t> out(size_t(w) * h);
    for (auto& p : out)
        p = palette[pick(rng)];
    return out;
}

TEST_F(SelectionTest, MagicWandWithToleranceZeroSelectsOneConnectedArea)
{
    const int w = 41, h = 29;
    // Few colours at random: areas meet at corners everywhere, which must not join them.
    const std::vector<uint32_t> card = PaletteCard(w, h, {0xFF2040C0u, 0xFF2040C1u, 0x80FF0000u}, 7);
    // The two blues differ by a single step, 0xC0 against 0xC1. With the default tolerances both
    // the RGB and the HSB comparison must tell them apart.
    const auto map = MapOf(w, h, card);
    for (bool hsb : {false, true})
        for (GPoint seed : {GPoint(0, 0), GPoint(20, 14), GPoint(40, 28), GPoint(3, 25), GPoint(33, 2)})
        {
            Selection s(GPoint(w, h));
            MagicWandParams params;
            params.hsb = hsb;
            ASSERT_TRUE(s.SelectByColor(*map, false, seed, params));
            // The match ignores alpha by masking it off, but the stored seed colour keeps it: a
            // seed on 0x80FF0000 must return exactly that value.
            const uint32_t seedColor = card[size_t(seed.y) * w + seed.x];
            const auto expected = AreaModel(
                w, h, card, seed, [&](uint32_t c) { return (c & 0xFFFFFF) == (seedColor & 0xFFFFFF); });
            EXPECT_EQ(BytesOf(s), expected) << (hsb ? "HSB " : "RGB ") << seed.x << "," << seed.y;
            EXPECT_EQ(s.GetBoundingRect(), s.GetBounds());
            EXPECT_EQ(s.GetSeedColor().GetARGB(), seedColor);
        }
}

TEST_F(SelectionTest, MagicWandOnOneColourSelectsTheWholeConnectedArea)
{
    const int w = 16, h = 12;
    std::vector<uint32_t> card(size_t(w) * h, 0xFF336699u);
    // A wall of another colour splits the map; the area right of it stays unselected.
    for (int y = 0; y < h; ++y)
        card[size_t(y) * w + 9] = 0xFF000000u;
    const auto map = MapOf(w, h, card);
    Selection s(GPoint(w, h));
    ASSERT_TRUE(s.SelectByColor(*map, false, GPoint(2, 5), MagicWandParams()));
    EXPECT_EQ(s.GetBoundingRect(), GRect(0, 0, 9, h));
    // The wall at column 9 leaves columns 0 to 8 on the seed's side, so 9 * 12 = 108 pixels are
    // expected.
    EXPECT_EQ(CountSet(s), 9 * h);

    // A seed outside selects nothing (and clears in the new mode).
    for (GPoint outside : {GPoint(-1, 0), GPoint(w, 3), GPoint(0, h), GPoint(INT_MIN, INT_MAX)})
    {
        // A seed outside the map is not an error: the call returns true, and the previous area has
        // to be gone. The last seed uses the int limits, so the range check must not do arithmetic
        // that overflows.
        ASSERT_TRUE(s.SelectByColor(*map, false, outside, MagicWandParams()));
        EXPECT_TRUE(s.IsEmpty());
    }
}

TEST_F(SelectionTest, MagicWandRgbToleranceIsInclusivePerChannel)
{
    const int w = 30, h = 20;
    // Mostly matching colours, so the area is large; each limit is met exactly once and missed by one.
    const std::vector<uint32_t> palette = {0xFF808080u, 0xFF808080u, 0xFF858080u, 0xFF858080u,
                                           0xFF868080u, 0xFF807A80u, 0xFF807A80u, 0xFF807980u,
                                           0xFF808083u, 0xFF808083u, 0xFF808084u};
    // Entries that appear twice in the palette are picked twice as often, which favours matching
    // colours and lets the area grow.
    std::vector<uint32_t> card = PaletteCard(w, h, palette, 3);
    // A band of the seed's colour across the card links many areas.
    for (int x = 0; x < w; ++x)
        card[size_t(10) * w + x] = 0xFF808080u;
    const auto map = MapOf(w, h, card);
    MagicWandParams params;
    params.tolerance1 = 5; // red 0x85 matches, 0x86 not
    params.tolerance2 = 6; // green 0x7A matches, 0x79 not
    params.tolerance3 = 3; // blue 0x83 matches, 0x84 not
    // The seed lies on the band in row 10, so its colour is known to be 0xFF808080 whatever the
    // random card holds.
    const GPoint seed(0, 10);
    Selection s(GPoint(w, h));
    ASSERT_TRUE(s.SelectByColor(*map, false, seed, params));
    const auto expected =
        AreaModel(w, h, card, seed,
                  [](uint32_t c)
                  {
                      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                      return std::abs(r - 0x80) <= 5 && std::abs(g - 0x80) <= 6 && std::abs(b - 0x80) <= 3;
                  });
    EXPECT_EQ(BytesOf(s), expected);
    // The band alone has 30 pixels, so more than 100 shows that the area really grew through
    // pixels that match only within the tolerance.
    EXPECT_GT(CountSet(s), 100);
}

TEST_F(SelectionTest, MagicWandHueWrapsAround)
{
    // Two reds on either side of hue 0, about 9.9 degrees apart, same saturation and brightness.
    const uint32_t a = 0xFFFF1500u, b = 0xFFFF0015u;
    // The hues are about 4.9 and 355.1 degrees. Subtracted directly they are 350 apart, so a
    // tolerance of 10 joins the halves only if the distance is taken around the circle.
    const int w = 12, h = 4;
    std::vector<uint32_t> card(size_t(w) * h, a);
    for (int x = 6; x < w; ++x)
        for (int y = 0; y < h; ++y)
            card[size_t(y) * w + x] = b;
    const auto map = MapOf(w, h, card);
    MagicWandParams params;
    params.hsb = true;
    params.tolerance1 = 10;
    Selection s(GPoint(w, h));
    ASSERT_TRUE(s.SelectByColor(*map, false, GPoint(1, 1), params));
    EXPECT_EQ(CountSet(s), w * h);
    // At 5 the right half lies outside the tolerance, and only columns 0 to 5 remain.
    params.tolerance1 = 5;
    ASSERT_TRUE(s.SelectByColor(*map, false, GPoint(1, 1), params));
    EXPECT_EQ(s.GetBoundingRect(), GRect(0, 0, 6, h));
    // The brightness tolerance: a darker copy of a is within 100 percent but not within 0.
    card[0] = 0xFF800A00u;
    // The darker red keeps nearly the same hue, about 4.7 degrees, and full saturation at about
    // half the brightness. With the hue tolerance still at 5, tolerance3 alone decides whether the
    // corner pixel joins.
    const auto map2 = MapOf(w, h, card);
    params.tolerance3 = 100;
    ASSERT_TRUE(s.SelectByColor(*map2, false, GPoint(1, 1), params));
    EXPECT_EQ(s.GetValueAt(GPoint(0, 0)), 255);
    params.tolerance3 = 0;
    ASSERT_TRUE(s.SelectByColor(*map2, false, GPoint(1, 1), params));
    EXPECT_EQ(s.GetValueAt(GPoint(0, 0)), 0);
}

TEST_F(SelectionTest, MagicWandAddKeepsTheSelectionAndStopsAtIt)
{
    const int w = 10, h = 6;
    std::vector<uint32_t> card(size_t(w) * h, 0xFF000000u);
    const auto map = MapOf(w, h, card);
    Selection s(GPoint(w, h));
    s.SelectRect(Selection::ModeNew, GRect(4, 0, 5, h), 0); // a selected wall at column 4
    // The whole map has one colour, so only the selected wall can stop the search. Pixels already
    // selected count as visited in the add mode: columns 0 to 3 are added and those right of
    // column 4 are not reached.
    ASSERT_TRUE(s.SelectByColor(*map, true, GPoint(0, 0), MagicWandParams()));
    EXPECT_EQ(s.GetBoundingRect(), GRect(0, 0, 5, h));
    EXPECT_EQ(CountSet(s), 5 * h);
}

TEST_F(SelectionTest, MagicWandBeyondSixteenBitCoordinates)
{
    // 70000 columns: coordinates past 65535 must neither wrap nor overrun.
    const int w = 70000, h = 2;
    std::vector<uint32_t> card(size_t(w) * h, 0xFF10A010u);
    for (int y = 0; y < h; ++y)
        card[size_t(y) * w + 65540] = 0xFFFFFFFFu;
    const auto map = MapOf(w, h, card);
    Selection s(GPoint(w, h));
    // Cut to 16 bits, column 69999 would become 4463 and the wall at 65540 would become 4. The
    // area would then appear on the wrong side of the wall.
    ASSERT_TRUE(s.SelectByColor(*map, false, GPoint(69999, 1), MagicWandParams()));
    EXPECT_EQ(s.GetBoundingRect(), GRect(65541, 0, w, h));
    // Columns 65541 to 69999 are 4459, times two rows gives 8918 pixels.
    EXPECT_EQ(CountSet(s), (w - 65541) * h);
    ASSERT_TRUE(s.SelectByColor(*map, false, GPoint(3, 0), MagicWandParams()));
    EXPECT_EQ(s.GetBoundingRect(), GRect(0, 0, 65540, h));
}

TEST_F(SelectionTest, MagicWandReadsTheLayersPixels)
{
    BV::Object layer(GPoint(5, 5), GPoint(6, 4), nullptr);
    layer.GetPixels()->FillRect(GRect(0, 0, 6, 4), GColor(10, 20, 30, 255));
    layer.GetPixels()->FillRect(GRect(3, 0, 6, 4), GColor(200, 20, 30, 255));
    Selection s(GPoint(6, 4));
    // The seed is given in the layer's own pixels: (4, 2) lies in the right half, and its colour
    // (200, 20, 30) reads back as 0xFFC8141E.
    ASSERT_TRUE(s.SelectByColor(layer, false, GPoint(4, 2), MagicWandParams()));
    EXPECT_EQ(s.GetBoundingRect(), GRect(3, 0, 6, 4));
    EXPECT_EQ(s.GetSeedColor().GetARGB(), 0xFFC8141Eu);
}

TEST_F(SelectionTest, MagicWandStaysInsideASmallerMap)
{
    // The selection is 9 x 8 and the map only 4 x 3. The search has to stop at the map's edge, and
    // the seed (6, 6), inside the selection but outside the map, selects nothing.
    const auto map = MapOf(4, 3, std::vector<uint32_t>(12, 0xFF000000u));
    Selection s(GPoint(9, 8));
    ASSERT_TRUE(s.SelectByColor(*map, false, GPoint(1, 1), MagicWandParams()));
    EXPECT_EQ(s.GetBoundingRect(), GRect(0, 0, 4, 3));
    ASSERT_TRUE(s.SelectByColor(*map, false, GPoint(6, 6), MagicWandParams()));
    EXPECT_TRUE(s.IsEmpty());
}

// ---- whole-selection operations and the stream form -----------------------------------------

TEST_F(SelectionTest, ClearSelectAllInvert)
{
    Selection s(GPoint(7, 5));
    // Inverting an empty selection selects everything, so Invert cannot limit itself to the old
    // bounds.
    ASSERT_TRUE(s.Invert());
    EXPECT_EQ(CountSet(s), 35);
    EXPECT_EQ(s.GetBoundingRect(), GRect(0, 0, 7, 5));

    s.Clear();
    s.FillRect(GRect(1, 1, 3, 2), 55);
    // FillRect changes only the bytes. Code that writes to the channel directly has to call
    // UpdateBounds() before it relies on the bounding rectangle.
    s.UpdateBounds();
    EXPECT_EQ(s.GetBoundingRect(), GRect(1, 1, 3, 2));
    ASSERT_TRUE(s.Invert());
    // Inverting keeps partial strengths: 255 - 55 = 200, and unselected pixels become 255.
    EXPECT_EQ(s.GetValueAt(GPoint(1, 1)), 200);
    EXPECT_EQ(s.GetValueAt(GPoint(0, 0)), 255);
    ASSERT_TRUE(s.Clear());
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(CountSet(s), 0);
    ASSERT_TRUE(s.SelectAll());
    EXPECT_EQ(s.GetBoundingRect(), GRect(0, 0, 7, 5));
}

TEST_F(SelectionTest, GrowAndBlurUpdateTheBounds)
{
    Selection s(GPoint(20, 20));
    s.SelectRect(Selection::ModeNew, GRect(8, 8, 10, 10), 0);
    ASSERT_TRUE(s.Grow(3));
    // Growing by 3 moves each side from (8, 8, 10, 10) outward to (5, 5, 13, 13). A negative
    // amount shrinks, so -2 gives (7, 7, 11, 11).
    EXPECT_EQ(s.GetBoundingRect(), GRect(5, 5, 13, 13));
    ASSERT_TRUE(s.Grow(-2));
    EXPECT_EQ(s.GetBoundingRect(), GRect(7, 7, 11, 11));
    ASSERT_TRUE(s.Blur(2, false));
    // The reach of a blur is not written out here. The stored bounds only have to agree with the
    // bytes and extend further left than before.
    EXPECT_EQ(s.GetBoundingRect(), s.GetBounds());
    EXPECT_LT(s.GetBoundingRect().left, 7);
    // Shrinking by more than the selection's size must end with an empty selection.
    ASSERT_TRUE(s.Grow(-200));
    EXPECT_TRUE(s.IsEmpty());
}

TEST_F(SelectionTest, CopiesKeepSizeBytesAndBounds)
{
    Selection s(GPoint(9, 6));
    s.SelectEllipse(Selection::ModeNew, GRect(1, 1, 8, 6), 0);
    Selection copy(s);
    // Clone() returns a raw pointer that the caller owns, hence the unique_ptr. Both ways of
    // copying must carry the stored bounds along with the bytes.
    std::unique_ptr<Selection> clone(s.Clone());
    for (const Selection* c : {&copy, clone.get()})
    {
        EXPECT_EQ(c->GetSize(), s.GetSize());
        EXPECT_EQ(BytesOf(*c), BytesOf(s));
        EXPECT_EQ(c->GetBoundingRect(), s.GetBoundingRect());
    }
}

TEST_F(SelectionTest, StreamFormRoundTrips)
{
    Selection s(GPoint(11, 7));
    s.SelectEllipse(Selection::ModeNew, GRect(1, 2, 10, 7), 2);
    MemoryStream out;
    ASSERT_TRUE(s.Write(out));
    // 16 bytes of bounds (big-endian), then width, height, format, byte count and the bytes.
    ASSERT_EQ(out.Bytes().size(), 16u + 14u + 77u);
    const GRect b = s.GetBoundingRect();
    // Bytes 3 and 15 are the low bytes of the first and the last of four big-endian numbers, left
    // and bottom. The values are small enough to fit into one byte.
    EXPECT_EQ(out.Bytes()[3], b.left);
    EXPECT_EQ(out.Bytes()[15], b.bottom);
    EXPECT_EQ(out.Bytes()[16 + 3], 11);
    // Offset 8 of the channel's part is the low byte of its little-endian format, 208, by which a
    // reader tells it from a 32-bit map's record.
    EXPECT_EQ(out.Bytes()[16 + 8], 208);

    out.Rewind();
    bool ok = false;
    // This constructor reports through ok instead of throwing, so a caller has to look at the flag
    // before using the selection.
    Selection back(out, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(back.GetSize(), GPoint(11, 7));
    EXPECT_EQ(BytesOf(back), BytesOf(s));
    EXPECT_EQ(back.GetBoundingRect(), b);
}

TEST_F(SelectionTest, StreamFormFailsCleanlyOnDamagedRecords)
{
    Selection s(GPoint(8, 5));
    s.SelectRect(Selection::ModeNew, GRect(2, 1, 6, 4), 0);
    MemoryStream out;
    ASSERT_TRUE(s.Write(out));
    // The record is 16 + 14 + 40 = 70 bytes long. The cuts at 10 and 25 fall within the bounds and
    // within the channel's header.
    const std::vector<unsigned char> good = out.Bytes();

    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"bounds cut", std::vector<unsigned char>(good.begin(), good.begin() + 10)});
    cases.push_back({"header cut", std::vector<unsigned char>(good.begin(), good.begin() + 25)});
    cases.push_back({"bytes cut", std::vector<unsigned char>(good.begin(), good.end() - 3)});
    auto count = good;
    // Byte 10 of the channel's header is the low byte of the count, so 40 becomes 39 while all 40
    // bytes are still there.
    count[16 + 10] = 39; // 39 bytes for 8 x 5
    cases.push_back({"count", count});
    auto format = good;
    format[16 + 8] = 32; // a 32-bit map's record
    cases.push_back({"format", format});
    auto size = good;
    size[16 + 3] = 9; // 9 x 5 with 40 bytes
    cases.push_back({"size", size});
    auto bounds = good;
    // Byte 3 is the low byte of left, which changes from 2 to 127 in a channel 8 wide.
    bounds[3] = 0x7F; // bounds pointing far outside the channel, bytes intact
    cases.push_back({"bounds", bounds});

    for (const Case& k : cases)
    {
        MemoryStream in(k.bytes);
        // The flag starts out true, so a failing read has to set it to false itself.
        bool ok = true;
        Selection back(in, &ok);
        // Whatever the record, the selection's size matches its storage and its bounds its bytes.
        EXPECT_EQ(back.GetByteSize(), back.GetStorage()->GetSize()) << k.what;
        EXPECT_EQ(back.GetBoundingRect(), back.GetBounds()) << k.what;
        // Comparing as std::string compares the text; comparing two char pointers would compare
        // addresses.
        if (std::string(k.what) == "bounds")
        {
            EXPECT_TRUE(ok);
            // Wrong bounds alone do not spoil a record: the pixels are intact, and the rectangle
            // comes out as (2, 1, 6, 4) again, so it is worked out from the bytes and not taken
            // from the stream.
            EXPECT_EQ(back.GetBoundingRect(), GRect(2, 1, 6, 4));
        }
        else
            EXPECT_FALSE(ok) << k.what;
    }

    // Reading a damaged record over a live selection leaves it consistent.
    Selection live(GPoint(8, 5));
    live.SelectAll();
    // Case 2 is the record that lacks its last three bytes, so its header is valid and the failure
    // comes only at the pixels. The old pixels are not promised back; only the size and the match
    // between bounds and bytes are checked.
    MemoryStream in(cases[2].bytes);
    EXPECT_FALSE(live.Read(in));
    EXPECT_EQ(live.GetSize(), GPoint(8, 5));
    EXPECT_EQ(live.GetBoundingRect(), live.GetBounds());
}

} // namespace
