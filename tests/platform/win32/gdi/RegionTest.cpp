// HRGN calls: region kinds, combining, shapes through the handle API, handle lifetime.
#include "region.h"
#include "bitmap.h"
#include "brush.h"
#include "dc.h"
#include "draw.h"
#include "error.h"

#include "raster/Region.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

// Region handles that the test frees at its end.
class RegionApi : public ::testing::Test
{
  protected:
    // Runs after the test body even when an ASSERT has left it early, so kept handles are still
    // freed.
    void TearDown() override
    {
        for (HRGN r : m_regions)
            DeleteObject(r);
    }
    // Hands the handle over to TearDown. A null handle is recorded as a failure but does not stop
    // the test, as EXPECT cannot end it.
    HRGN Keep(HRGN r)
    {
        EXPECT_NE(r, nullptr);
        m_regions.push_back(r);
        return r;
    }
    HRGN Rect(int l, int t, int r, int b) { return Keep(CreateRectRgn(l, t, r, b)); }
    // A valid handle to a region without pixels. CombineRgn needs an existing region to write to,
    // so tests use this as the destination.
    HRGN Empty() { return Rect(0, 0, 0, 0); }

    // The pixels of a region in [0, w) x [0, h) as rows of '#' and '.'.
    static std::vector<std::string> Picture(HRGN r, int w, int h)
    {
        // Asks PtInRegion once for each pixel, w * h calls in all, so it suits small shapes. Parts
        // of the region outside the window do not show.
        std::vector<std::string> rows;
        for (int y = 0; y < h; ++y)
        {
            std::string row;
            for (int x = 0; x < w; ++x)
                row += PtInRegion(r, x, y) ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }

  private:
    std::vector<HRGN> m_regions;
};

} // namespace

TEST_F(RegionApi, CombineRgnResultKinds)
{
    // The kind is expected twice, from CombineRgn and from GetRgnBox; box is the bounding box, all
    // zeros for an empty result.
    struct Case
    {
        int mode;
        RECT a, b;
        int kind;
        RECT box;
    };
    // The kind depends on the resulting shape, not on the inputs. (0, 0, 4, 4) or'ed with (4, 0,
    // 6, 4) meets it along x = 4 and merges into one rectangle, hence SIMPLEREGION; or'ed with (2,
    // 2, 6, 6) it makes a stepped outline that no single rectangle can hold, hence COMPLEXREGION.
    const std::vector<Case> cases = {
        {RGN_AND, {0, 0, 4, 4}, {2, 2, 6, 6}, SIMPLEREGION, {2, 2, 4, 4}},
        {RGN_AND, {0, 0, 4, 4}, {4, 0, 6, 4}, NULLREGION, {0, 0, 0, 0}},
        {RGN_OR, {0, 0, 4, 4}, {2, 2, 6, 6}, COMPLEXREGION, {0, 0, 6, 6}},
        {RGN_OR, {0, 0, 4, 4}, {4, 0, 6, 4}, SIMPLEREGION, {0, 0, 6, 4}},
        {RGN_XOR, {0, 0, 4, 4}, {0, 0, 4, 4}, NULLREGION, {0, 0, 0, 0}},
        {RGN_XOR, {0, 0, 4, 4}, {0, 0, 4, 2}, SIMPLEREGION, {0, 2, 4, 4}},
        {RGN_XOR, {0, 0, 4, 4}, {2, 2, 6, 6}, COMPLEXREGION, {0, 0, 6, 6}},
        {RGN_DIFF, {0, 0, 4, 4}, {2, 0, 6, 4}, SIMPLEREGION, {0, 0, 2, 4}},
        {RGN_DIFF, {0, 0, 4, 4}, {1, 1, 3, 3}, COMPLEXREGION, {0, 0, 4, 4}},
        {RGN_DIFF, {0, 0, 4, 4}, {-1, -1, 5, 5}, NULLREGION, {0, 0, 0, 0}},
        {RGN_COPY, {1, 2, 3, 4}, {9, 9, 9, 9}, SIMPLEREGION, {1, 2, 3, 4}},
        {RGN_COPY, {1, 2, 1, 4}, {0, 0, 5, 5}, NULLREGION, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " kind " << c.kind);
        HRGN dst = Empty();
        EXPECT_EQ(
            CombineRgn(dst, Keep(CreateRectRgnIndirect(&c.a)), Keep(CreateRectRgnIndirect(&c.b)), c.mode),
            c.kind);
        RECT box;
        // The stored region must report the same kind as the call that made it.
        EXPECT_EQ(GetRgnBox(dst, &box), c.kind);
        EXPECT_TRUE(EqualRect(&box, &c.box))
            << box.left << "," << box.top << "," << box.right << "," << box.bottom;
    }
}

TEST_F(RegionApi, CombineRgnDestinationMayBeASource)
{
    HRGN a = Rect(0, 0, 4, 4);
    HRGN b = Rect(2, 2, 6, 6);
    // The result replaces a source of the same call, so both sources have to be read before the
    // destination changes.
    EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(Picture(a, 6, 6),
              (std::vector<std::string>{"####..", "####..", "######", "######", "..####", "..####"}));
    // By now a holds the union of both squares. Taking b's (2, 2) to (6, 6) away leaves four
    // pixels in rows 0 and 1 and two in rows 2 and 3.
    EXPECT_EQ(CombineRgn(b, a, b, RGN_DIFF), COMPLEXREGION);
    EXPECT_EQ(Picture(b, 6, 6),
              (std::vector<std::string>{"####..", "####..", "##....", "##....", "......", "......"}));
    // One handle in all three places: a region xor'ed with itself cancels out.
    EXPECT_EQ(CombineRgn(a, a, a, RGN_XOR), NULLREGION);
}

TEST_F(RegionApi, CombineRgnRefusesBadArguments)
{
    HRGN a = Rect(0, 0, 4, 4);
    HRGN dst = Rect(7, 7, 9, 9);
    // The modes run from RGN_AND, 1, to RGN_COPY, 5, so 0 and 6 are the nearest values outside.
    EXPECT_EQ(CombineRgn(dst, a, a, 0), ERROR);
    EXPECT_EQ(CombineRgn(dst, a, a, 6), ERROR);
    EXPECT_EQ(CombineRgn(dst, a, nullptr, RGN_AND), ERROR);
    EXPECT_EQ(CombineRgn(nullptr, a, a, RGN_OR), ERROR);
    // A number that came from no create call must give ERROR and not be followed as a pointer.
    EXPECT_EQ(CombineRgn(dst, reinterpret_cast<HRGN>(uintptr_t(0x1234)), a, RGN_OR), ERROR);
    // A brush is no region.
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(CombineRgn(dst, a, reinterpret_cast<HRGN>(brush), RGN_OR), ERROR);
    DeleteObject(brush);
    // A failed call leaves the destination alone; RGN_COPY ignores the second source.
    RECT box;
    EXPECT_EQ(GetRgnBox(dst, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 7);
    EXPECT_EQ(CombineRgn(dst, a, nullptr, RGN_COPY), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(dst, a));
}

TEST_F(RegionApi, RectangleRegionsAreNormalisedAndExcludeTheirFarEdges)
{
    HRGN r = Rect(4, 5, 1, 2); // corners given the other way round
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.top, 2);
    EXPECT_EQ(box.right, 4);
    EXPECT_EQ(box.bottom, 5);
    struct P
    {
        int x, y;
        BOOL in;
    };
    // The region holds x 1 to 3 and y 2 to 4. (3, 4) is its last pixel; the points after it lie
    // one step outside each of the four edges.
    for (const P& p : std::vector<P>{
             {1, 2, TRUE}, {3, 4, TRUE}, {4, 4, FALSE}, {3, 5, FALSE}, {0, 2, FALSE}, {1, 1, FALSE}})
        EXPECT_EQ(PtInRegion(r, p.x, p.y), p.in) << p.x << "," << p.y;

    // The touching rectangle starts at x = 4, the excluded right edge, and shares no pixel; the
    // straddling one shares just (3, 4). The flipped one is the straddling one with its corners
    // swapped, so its edges have to be sorted before the test.
    const RECT inside{2, 3, 3, 4}, touching{4, 2, 8, 5}, straddling{3, 4, 10, 10}, flipped{10, 10, 3, 4};
    EXPECT_TRUE(RectInRegion(r, &inside));
    EXPECT_FALSE(RectInRegion(r, &touching));
    EXPECT_TRUE(RectInRegion(r, &straddling));
    EXPECT_TRUE(RectInRegion(r, &flipped));
    EXPECT_FALSE(RectInRegion(r, nullptr));

    // Edges are sorted here too: 10, 10, 0, 5 becomes (0, 5) to (10, 10).
    EXPECT_TRUE(SetRectRgn(r, 10, 10, 0, 5));
    EXPECT_EQ(GetRgnBox(r, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 5);
    // Zero width empties the region, and its box is then reported with right 0 rather than 3.
    EXPECT_TRUE(SetRectRgn(r, 3, 3, 3, 8));
    EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
    EXPECT_EQ(box.right, 0);
}

TEST_F(RegionApi, OffsetAndEquality)
{
    HRGN a = Rect(0, 0, 4, 4);
    HRGN hole = Rect(1, 1, 2, 2);
    // Both regions are a 4 x 4 square with one pixel missing, b's lying 10 to the right and 20
    // down. They differ at first because equality takes in the position, and match once a is
    // moved.
    CombineRgn(a, a, hole, RGN_DIFF);
    HRGN b = Rect(10, 20, 14, 24);
    HRGN hole2 = Rect(11, 21, 12, 22);
    CombineRgn(b, b, hole2, RGN_DIFF);
    EXPECT_FALSE(EqualRgn(a, b));
    EXPECT_EQ(OffsetRgn(a, 10, 20), COMPLEXREGION);
    EXPECT_TRUE(EqualRgn(a, b));
    // The hole travels with the shape, from (1, 1) to (11, 21).
    EXPECT_FALSE(PtInRegion(a, 11, 21));
    EXPECT_TRUE(PtInRegion(a, 12, 21));
    // Moving out of the coordinate space fails and changes nothing.
    EXPECT_EQ(OffsetRgn(a, 0x7FFFFFFF, 0), ERROR);
    EXPECT_TRUE(EqualRgn(a, b));
    EXPECT_FALSE(EqualRgn(a, nullptr));
    // Moving an empty region succeeds; NULLREGION is its kind, not a failure.
    EXPECT_EQ(OffsetRgn(Empty(), 5, 5), NULLREGION);
}

TEST_F(RegionApi, RoundRegionLeavesOutItsCorners)
{
    // The shape of a skinned form of 40 x 30: (0, 0) to (41, 31), corner ellipse 5 x 5.
    HRGN r = Keep(CreateRoundRectRgn(0, 0, 41, 31, 5, 5));
    // The last column is 40 and the last row 30. Corners this small lose a single pixel each, so
    // the direct neighbours tested next are still inside.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {40, 0}, {0, 30}, {40, 30}})
        EXPECT_FALSE(PtInRegion(r, x, y)) << x << "," << y;
    for (auto [x, y] : std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {39, 0}, {40, 1}, {20, 15}, {39, 30}})
        EXPECT_TRUE(PtInRegion(r, x, y)) << x << "," << y;
    EXPECT_FALSE(PtInRegion(r, 41, 15)); // right edge excluded
    EXPECT_FALSE(PtInRegion(r, 20, 31)); // bottom edge excluded
    RECT box;
    // The missing corner pixels make the region complex, yet the box keeps the full extent.
    EXPECT_EQ(GetRgnBox(r, &box), COMPLEXREGION);
    EXPECT_EQ(box.right, 41);
    EXPECT_EQ(box.bottom, 31);
    // Larger corners cut more.
    HRGN round = Keep(CreateRoundRectRgn(0, 0, 20, 20, 12, 12));
    // A 12 x 12 ellipse gives a radius of 6 around (6, 6). The centre of pixel (1, 1) is about 6.4
    // away and falls outside, while (6, 0) and (0, 6) lie where the straight edges begin.
    EXPECT_FALSE(PtInRegion(round, 1, 1));
    EXPECT_TRUE(PtInRegion(round, 6, 0));
    EXPECT_TRUE(PtInRegion(round, 0, 6));
}

TEST_F(RegionApi, EllipticRegionIsSymmetric)
{
    HRGN e = Keep(CreateEllipticRgn(0, 0, 9, 6));
    // One column and one row more than the 9 x 6 box, so that the picture also shows the far edges
    // staying empty.
    const std::vector<std::string> pic = Picture(e, 10, 7);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x)
        {
            // Column x mirrors to 8 - x and row y to 5 - y. The odd width leaves column 4 as its
            // own mirror; the even height pairs rows 2 and 3.
            EXPECT_EQ(pic[y][x], pic[y][8 - x]) << x << "," << y;
            EXPECT_EQ(pic[y][x], pic[5 - y][x]) << x << "," << y;
        }
    EXPECT_EQ(pic[6], "..........");
    for (int y = 0; y < 7; ++y)
        EXPECT_EQ(pic[y][9], '.');
    EXPECT_EQ(pic[0][0], '.');
    EXPECT_EQ(pic[3][0], '#'); // reaches the middle of the left side
    const RECT box{0, 0, 9, 6};
    HRGN same = Keep(CreateEllipticRgnIndirect(&box));
    EXPECT_TRUE(EqualRgn(e, same));
}

TEST_F(RegionApi, StarPolygonUnderBothFillModes)
{
    // The corners are joined crosswise, so the outline crosses itself and runs twice around the
    // middle. Two turns count as outside under ALTERNATE, which goes by odd and even, and as
    // inside under WINDING, which asks for any number but zero.
    const POINT star[] = {{20, 2}, {31, 36}, {2, 15}, {38, 15}, {9, 36}};
    HRGN alternate = Keep(CreatePolygonRgn(star, 5, ALTERNATE));
    HRGN winding = Keep(CreatePolygonRgn(star, 5, WINDING));
    EXPECT_FALSE(PtInRegion(alternate, 20, 20)); // the inner pentagon
    EXPECT_TRUE(PtInRegion(winding, 20, 20));
    EXPECT_TRUE(PtInRegion(alternate, 20, 5)); // a tip
    EXPECT_TRUE(PtInRegion(winding, 20, 5));
    HRGN diff = Empty();
    // The difference is taken both ways: nothing is in the alternate shape alone, while the
    // winding shape has the pentagon in addition.
    EXPECT_EQ(CombineRgn(diff, alternate, winding, RGN_DIFF), NULLREGION);
    EXPECT_EQ(CombineRgn(diff, winding, alternate, RGN_DIFF), COMPLEXREGION);
    // ALTERNATE is 1 and WINDING 2, so 3 is the first value past the fill modes. The error is read
    // right after, before another call can replace it.
    EXPECT_EQ(CreatePolygonRgn(star, 5, 3), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CreatePolygonRgn(nullptr, 5, WINDING), nullptr);
    EXPECT_EQ(CreatePolygonRgn(star, -1, WINDING), nullptr);
}

TEST_F(RegionApi, PolygonOfTheWindowOutlineMatchesTheRectangle)
{
    // A point list resolved against a window rectangle, as skinned dialogs make their shapes.
    const POINT pts[] = {{0, 0}, {30, 0}, {30, 20}, {0, 20}};
    HRGN poly = Keep(CreatePolygonRgn(pts, 4, WINDING));
    // The polygon's right and bottom edges are left out just as a rectangle's are; otherwise the
    // two would differ by a column and a row.
    EXPECT_TRUE(EqualRgn(poly, Rect(0, 0, 30, 20)));
    const POINT two[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 0}, {30, 0}, {30, 10}, {20, 10}};
    // Splits the flat point list: the first four points make the square at x 0, the next four the
    // one at x 20. The counts must add up to the points given.
    const INT counts[] = {4, 4};
    HRGN both = Keep(CreatePolyPolygonRgn(two, counts, 2, ALTERNATE));
    HRGN expected = Rect(0, 0, 10, 10);
    CombineRgn(expected, expected, Rect(20, 0, 30, 10), RGN_OR);
    EXPECT_TRUE(EqualRgn(both, expected));
}

TEST_F(RegionApi, HandlesLiveUntilDeleted)
{
    // Not passed to Keep, because this test deletes the handle itself.
    HRGN r = CreateRectRgn(0, 0, 2, 2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(GetObjectType(r), static_cast<DWORD>(OBJ_REGION));
    // ASSERT rather than EXPECT, since the next line dereferences the result.
    ASSERT_NE(win32::RegionOf(r), nullptr);
    EXPECT_EQ(win32::RegionOf(r)->Bounds(), raster::Rect(0, 0, 2, 2));
    // Changes the shape behind the handle in place. That PtInRegion then finds (5, 5) shows that
    // this is the handle's own region, not a copy.
    win32::MutableRegionOf(r)->SetRect(raster::Rect(5, 5, 6, 6));
    EXPECT_TRUE(PtInRegion(r, 5, 5));

    EXPECT_TRUE(DeleteObject(r));
    // The stale handle reaches nothing, even once its slot is taken again.
    HRGN next = Keep(CreateRectRgn(0, 0, 1, 1));
    EXPECT_EQ(GetObjectType(r), 0u);
    EXPECT_EQ(win32::RegionOf(r), nullptr);
    EXPECT_FALSE(PtInRegion(r, 5, 5));
    // A second delete must fail and must not free the region that came after it.
    EXPECT_FALSE(DeleteObject(r));
    // The new handle has to differ in value, or the old one could not be told from it if both use
    // the same slot.
    EXPECT_NE(next, r);
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), ERROR);
}

TEST_F(RegionApi, RegionHandleFromARasterRegion)
{
    raster::Region shape(raster::Rect(0, 0, 3, 3));
    shape -= raster::Region(raster::Rect(1, 1, 2, 2));
    HRGN r = Keep(win32::CreateRegionHandle(shape));
    // RegionKind gives a raster region the same kinds that the handle calls return; the hole makes
    // this one complex.
    EXPECT_EQ(win32::RegionKind(shape), COMPLEXREGION);
    EXPECT_EQ(Picture(r, 3, 3), (std::vector<std::string>{"###", "#.#", "###"}));
}

TEST_F(RegionApi, ExtremeCoordinatesAreClampedOrRefused)
{
    const int lo = INT32_MIN, hi = INT32_MAX;
    HRGN huge = Rect(lo, lo, hi, hi);
    RECT box;
    EXPECT_EQ(GetRgnBox(huge, &box), SIMPLEREGION);
    // Rectangle coordinates are held within plus and minus 2 to the 27th, 134217728, instead of
    // keeping the full int range.
    EXPECT_EQ(box.left, -(1 << 27));
    EXPECT_EQ(box.right, 1 << 27);
    EXPECT_TRUE(PtInRegion(huge, 0, 0));
    // The region already reaches the limit on the right, so even one step would leave the
    // coordinate space.
    EXPECT_EQ(OffsetRgn(huge, 1, 0), ERROR);
    // Shapes too large to build are refused rather than built row by row.
    EXPECT_EQ(CreateEllipticRgn(lo, lo, hi, hi), nullptr);
    EXPECT_EQ(CreateRoundRectRgn(lo, lo, hi, hi, hi, hi), nullptr);
    const POINT slanted[] = {{lo, lo}, {hi, hi}, {0, hi}};
    EXPECT_EQ(CreatePolygonRgn(slanted, 3, ALTERNATE), nullptr);
    // A huge rectangle with small corners is cheap.
    HRGN rounded = Keep(CreateRoundRectRgn(lo, lo, hi, hi, 8, 8));
    // The corners are cut from the clamped box: the missing pixel is at -(1 << 27), not at
    // INT32_MIN.
    EXPECT_FALSE(PtInRegion(rounded, -(1 << 27), -(1 << 27)));
    EXPECT_TRUE(PtInRegion(rounded, 0, 0));
    HRGN out = Empty();
    // What remains is just the pixels cut from the corners, far apart from one another, hence
    // complex.
    EXPECT_EQ(CombineRgn(out, huge, rounded, RGN_DIFF), COMPLEXREGION);
}

TEST_F(RegionApi, HandlesFromManyThreadsStayDistinct)
{
    // The table is shared by all threads; each thread's regions keep their own shapes.
    std::vector<std::thread> threads;
    // The threads only count their failures, and the main thread checks the sum once.
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [t, &failures]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    // Each region is the single pixel (t, i), so a handle mixed up with another
                    // thread's would have its pixel in a different column.
                    HRGN r = CreateRectRgn(t, i, t + 1, i + 1);
                    // DeleteObject stands last because the handle must still be alive for both
                    // point tests.
                    if (!r || !PtInRegion(r, t, i) || PtInRegion(r, t + 1, i) || !DeleteObject(r))
                        ++failures;
                }
            });
    // All threads must end before the count is read, and before failures, which they hold by
    // reference, goes out of scope.
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
}
