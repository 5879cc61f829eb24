// GDI primitives, pixel by pixel: the outline and fill rules of the shapes, lines that leave
// their end point, ROP2 modes, styled and wide pens, hatched brushes, clipping, focus frames
// and mapping modes.
#include "GdiDrawFixture.h"
#include "bitmap.h"
#include "brush.h"
#include "dc.h"
#include "draw.h"
#include "error.h"
#include "pen.h"
#include "region.h"

#include "raster/SurfaceOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace gditest;

// Draws through a device context and checks the resulting pixels, mostly by reading the surface's
// memory directly. Small shapes are compared with text pictures, curved and clipped ones with the
// pixels of a matching region, and raster operations with a snapshot taken before drawing. A
// fixture test starts on a new surface and DC, but Clear() resets pixels only: modes, selected
// objects and the current position carry on through the rest of that test. Objects handed to
// Keep() are deleted in TearDown, after the DC is gone. The GdiPen tests work without a DC, and
// the GdiMapping test builds and destroys its own.
TEST_F(GdiDraw, RectangleOutlinesInsideItsRightAndBottomEdgeAndFillsTheRest)
{
    UsePenAndBrush();
    ASSERT_TRUE(Rectangle(m_dc, 0, 0, 4, 3));
    // The box 0,0 to 4,3 covers columns 0 to 3 and rows 0 to 2, so only (1,1) and (2,1) are left
    // for the brush. The extra column and row in the picture show that the right and bottom
    // coordinates are exclusive.
    EXPECT_EQ(PenBrushPicture(5, 4), Rows({"####.", "#oo#.", "####.", "....."}));
}

TEST_F(GdiDraw, RectangleCornersInEitherOrderGiveTheSamePixels)
{
    UsePenAndBrush();
    // The corners are given bottom right first. They must be put in order before the exclusive
    // edge is applied: the result is columns 1 to 4 and rows 1 to 3, the same as for 1,1 to 5,4.
    ASSERT_TRUE(Rectangle(m_dc, 5, 4, 1, 1));
    EXPECT_EQ(PenBrushPicture(6, 5), Rows({"......", ".####.", ".#oo#.", ".####.", "......"}));
}

TEST_F(GdiDraw, RectangleWithTheNullPenFillsOnePixelLessRightAndDown)
{
    UsePenAndBrush();
    SelectObject(m_dc, GetStockObject(NULL_PEN));
    // The same 4 x 3 box as in the outline test, but without a pen the fill covers only 3 x 2
    // pixels. Column 3 and row 2, where the outline would run, stay background and are not given
    // to the brush.
    ASSERT_TRUE(Rectangle(m_dc, 0, 0, 4, 3));
    EXPECT_EQ(PenBrushPicture(5, 4), Rows({"ooo..", "ooo..", ".....", "....."}));
}

TEST_F(GdiDraw, RectangleWithTheHollowBrushDrawsOnlyTheFrame)
{
    UsePenAndBrush();
    SelectObject(m_dc, GetStockObject(HOLLOW_BRUSH));
    ASSERT_TRUE(Rectangle(m_dc, 1, 1, 5, 4));
    EXPECT_EQ(PenBrushPicture(6, 5), Rows({"......", ".####.", ".#..#.", ".####.", "......"}));
}

TEST_F(GdiDraw, LineToLeavesItsEndPointAndMovesTheCurrentPosition)
{
    UsePenAndBrush();
    // Starts at a value the DC does not hold, so reading 0 back proves that MoveToEx wrote the
    // previous position.
    POINT old{-1, -1};
    ASSERT_TRUE(MoveToEx(m_dc, 1, 1, &old));
    EXPECT_EQ(old.x, 0);
    // Lights x = 1 to 4 on row 1 and leaves (5,1) out. The next line starts there and lights (5,1)
    // and (5,2), so the corner is drawn once and only the last end point, (5,3), stays open.
    ASSERT_TRUE(LineTo(m_dc, 5, 1));
    ASSERT_TRUE(LineTo(m_dc, 5, 3));
    POINT now{};
    ASSERT_TRUE(GetCurrentPositionEx(m_dc, &now));
    EXPECT_EQ(now.x, 5);
    EXPECT_EQ(now.y, 3);
    EXPECT_EQ(PenBrushPicture(7, 4), Rows({".......", ".#####.", ".....#.", "......."}));
}

TEST_F(GdiDraw, ShallowLinesTakeTheUpperPixelWhenTheyPassHalfWay)
{
    UsePenAndBrush();
    MoveToEx(m_dc, 0, 0, nullptr);
    // At x = 1 the true line is at y = 0.5 and at x = 3 it is at 1.5. Both ties go to the smaller
    // y, which gives rows 0, 0, 1, 1 for x = 0 to 3.
    LineTo(m_dc, 4, 2);
    EXPECT_EQ(PenBrushPicture(5, 3), Rows({"##...", "..##.", "....."}));
    Clear();
    // Drawn the other way it lights the same pixels between its ends.
    MoveToEx(m_dc, 4, 2, nullptr);
    LineTo(m_dc, 0, 0);
    EXPECT_EQ(PenBrushPicture(5, 3), Rows({".#...", "..##.", "....#"}));
}

TEST_F(GdiDraw, LinesInEveryOctantLightOnePixelPerStepNearestTheLine)
{
    UsePenAndBrush();
    const POINT c{12, 12};
    // The first eight ends are 8 by 3 or 3 by 8 steps away, one in each octant; then come the four
    // axis directions and the four diagonals. A slope of 3/8 meets an exact tie half way, so the
    // tie rule is tested in each octant.
    const POINT ends[] = {{20, 15}, {15, 20}, {9, 20}, {4, 15}, {4, 9},   {9, 4},  {15, 4}, {20, 9},
                          {20, 12}, {12, 20}, {4, 12}, {12, 4}, {19, 19}, {5, 19}, {5, 5},  {19, 5}};
    for (const POINT& e : ends)
    {
        SCOPED_TRACE(std::to_string(e.x) + "," + std::to_string(e.y));
        Clear();
        MoveToEx(m_dc, c.x, c.y, nullptr);
        LineTo(m_dc, e.x, e.y);
        const PixelSet forward = Painted();
        const int dx = e.x - c.x, dy = e.y - c.y;
        // The start is lit and the end is not, so the pixel count equals the longer of the two
        // distances. Towards (20,15) that is 8 pixels.
        const int steps = std::max(std::abs(dx), std::abs(dy));
        ASSERT_EQ(int(forward.size()), steps);
        EXPECT_TRUE(forward.count({c.x, c.y}));
        EXPECT_FALSE(forward.count({e.x, e.y}));
        for (const auto& [x, y] : forward)
        {
            // Within half a pixel of the true line across its major axis, a tie going to the
            // smaller coordinate.
            const bool xMajor = std::abs(dx) >= std::abs(dy);
            // The share of the way covered, measured along the major axis. Towards (20,15) the
            // pixel at x = 16 has t = 0.5 and an ideal y of 13.5, so y must be 13. The sloping
            // lines divide by 8, which a double holds exactly, so comparing with 0.5 below is
            // reliable.
            const double t = xMajor ? double(x - c.x) / dx : double(y - c.y) / dy;
            ASSERT_GE(t, 0.0);
            ASSERT_LT(t, 1.0);
            const double ideal = xMajor ? c.y + t * dy : c.x + t * dx;
            const double got = xMajor ? y : x;
            EXPECT_LE(std::fabs(got - ideal), 0.5);
            if (std::fabs(got - ideal) == 0.5)
            {
                EXPECT_LT(got, ideal);
            }
        }
        // Backwards: the same pixels, the start and end swapped.
        Clear();
        MoveToEx(m_dc, e.x, e.y, nullptr);
        LineTo(m_dc, c.x, c.y);
        PixelSet backward = Painted();
        // The backward line lights its own start e and leaves out c. Swapping these two pixels
        // makes the sets comparable, and any remaining difference means that the pixels depend on
        // the drawing direction.
        backward.erase({e.x, e.y});
        backward.insert({c.x, c.y});
        EXPECT_EQ(backward, forward);
    }
}

TEST_F(GdiDraw, PolylineDrawsEachSharedVertexOnce)
{
    UsePenAndBrush();
    Pattern();
    const std::vector<uint32_t> before = Snapshot();
    // With R2_NOT a pixel drawn twice returns to its old value, so a vertex drawn by both of its
    // segments would show up as unchanged.
    SetROP2(m_dc, R2_NOT);
    const POINT points[] = {{1, 1}, {6, 1}, {6, 5}, {1, 5}, {1, 1}};
    ASSERT_TRUE(Polyline(m_dc, points, 5));
    // Every pixel of the closed frame is inverted exactly once, the corners too.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const bool frame =
                (x >= 1 && x <= 6 && y >= 1 && y <= 5) && (x == 1 || x == 6 || y == 1 || y == 5);
            // Snapshot() stores the rows one after another without padding, hence y * width + x.
            // The expected XOR mask spares the high byte, which an inversion must leave alone.
            const uint32_t was = before[size_t(y * m_surface.width + x)];
            EXPECT_EQ(At(x, y), frame ? (was ^ 0x00FFFFFFu) : was) << x << "," << y;
        }
}

TEST_F(GdiDraw, PolylineToStartsAndEndsAtTheCurrentPosition)
{
    UsePenAndBrush();
    MoveToEx(m_dc, 0, 0, nullptr);
    const POINT points[] = {{3, 0}, {3, 2}};
    // The first segment runs from the current position, (0,0), and lights x = 0 to 2. The second
    // lights (3,0) and (3,1), and (3,2) becomes the current position without being drawn.
    ASSERT_TRUE(PolylineTo(m_dc, points, 2));
    POINT now{};
    GetCurrentPositionEx(m_dc, &now);
    EXPECT_EQ(now.x, 3);
    EXPECT_EQ(now.y, 2);
    EXPECT_EQ(PenBrushPicture(4, 3), Rows({"####", "...#", "...."}));
}

TEST_F(GdiDraw, EllipseIsSymmetricWithItsOutlineInsideTheBox)
{
    UsePenAndBrush();
    ASSERT_TRUE(Ellipse(m_dc, 0, 0, 6, 6));
    EXPECT_EQ(PenBrushPicture(7, 7),
              Rows({".####..", "#oooo#.", "#oooo#.", "#oooo#.", "#oooo#.", ".####..", "......."}));
}

TEST_F(GdiDraw, EllipseCoversItsRegionWithAOnePixelOutlineAndMirrorsBothWays)
{
    UsePenAndBrush();
    // Odd sizes give the ellipse one middle column, x = 10, and one middle row, y = 8. The last
    // checks use them to find the outermost pixel on each side.
    const int w = 17, h = 11;
    ASSERT_TRUE(Ellipse(m_dc, 2, 3, 2 + w, 3 + h));
    HRGN rgn = Keep(CreateEllipticRgn(2, 3, 2 + w, 3 + h));
    // Pen and brush both differ from the background, so Painted() is the whole shape, outline
    // included. It must match the region made from the same box pixel for pixel.
    EXPECT_EQ(Painted(), RegionPixels(rgn, 32, 24));
    for (int y = 3; y < 3 + h; ++y)
        for (int x = 2; x < 2 + w; ++x)
        {
            // Reflects within the box: x = 2 pairs with 18 and y = 3 with 13. The middle column
            // and row map onto themselves.
            const int mx = 2 + (2 + w - 1 - x), my = 3 + (3 + h - 1 - y);
            ASSERT_EQ(At(x, y), At(mx, y)) << x << "," << y;
            ASSERT_EQ(At(x, y), At(x, my)) << x << "," << y;
            // Pen exactly on the region's pixels that touch the outside across an edge.
            if (!PtInRegion(rgn, x, y))
                continue;
            // Only the four direct neighbours count. A pixel that meets the outside just at a
            // corner belongs to the fill, which keeps the outline one pixel thin on the diagonal
            // parts.
            const bool edge = !PtInRegion(rgn, x - 1, y) || !PtInRegion(rgn, x + 1, y) ||
                              !PtInRegion(rgn, x, y - 1) || !PtInRegion(rgn, x, y + 1);
            EXPECT_EQ(At(x, y), win32::PixelOf(edge ? kPenColour : kBrushColour)) << x << "," << y;
        }
    // The box's four sides are all reached.
    EXPECT_EQ(At(2, 3 + h / 2), win32::PixelOf(kPenColour));
    EXPECT_EQ(At(2 + w - 1, 3 + h / 2), win32::PixelOf(kPenColour));
    EXPECT_EQ(At(2 + w / 2, 3), win32::PixelOf(kPenColour));
    EXPECT_EQ(At(2 + w / 2, 3 + h - 1), win32::PixelOf(kPenColour));
}

TEST_F(GdiDraw, RoundRectCutsItsCornersByTheCornerEllipse)
{
    UsePenAndBrush();
    // The 8 x 8 corner ellipse takes two pixels off each end of the first and last row and one off
    // the rows next to them. The other rows run the full 12 columns.
    ASSERT_TRUE(RoundRect(m_dc, 0, 0, 12, 10, 8, 8));
    EXPECT_EQ(PenBrushPicture(13, 11),
              Rows({"..########...", ".#oooooooo#..", "#oooooooooo#.", "#oooooooooo#.", "#oooooooooo#.",
                    "#oooooooooo#.", "#oooooooooo#.", "#oooooooooo#.", ".#oooooooo#..", "..########...",
                    "............."}));
    HRGN rgn = Keep(CreateRoundRectRgn(0, 0, 12, 10, 8, 8));
    EXPECT_EQ(Painted(), RegionPixels(rgn, 32, 24));
}

TEST_F(GdiDraw, StarPolygonLeavesItsMiddleOpenWhenAlternateAndFillsItWhenWinding)
{
    // The points visit every second tip, so the edges cross and the middle is enclosed twice.
    // Going right from (10,11) a ray meets two edges, at about x = 13.5 and 14.7, both running
    // down: an even number of crossings, but a winding number of 2.
    const POINT star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    UsePenAndBrush();
    // A polygon region holds no outline, so the pen has to be off for the painted pixels to equal
    // it.
    SelectObject(m_dc, GetStockObject(NULL_PEN));
    for (int mode : {ALTERNATE, WINDING})
    {
        SCOPED_TRACE(mode);
        Clear();
        SetPolyFillMode(m_dc, mode);
        ASSERT_TRUE(Polygon(m_dc, star, 5));
        HRGN rgn = Keep(CreatePolygonRgn(star, 5, mode));
        EXPECT_EQ(Painted(), RegionPixels(rgn, 32, 24));
        // The pentagon in the middle, and a tip of the star.
        EXPECT_EQ(At(10, 11), mode == WINDING ? win32::PixelOf(kBrushColour) : kBackground);
        EXPECT_EQ(At(10, 4), win32::PixelOf(kBrushColour));
    }
    // The loop set WINDING last, and drawing must not have changed the mode.
    EXPECT_EQ(GetPolyFillMode(m_dc), WINDING);
}

TEST_F(GdiDraw, PolygonOutlineCoversTheEdgesTheFillLeavesOut)
{
    UsePenAndBrush();
    const POINT square[] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    // Unlike Rectangle, the outline runs through the vertices themselves, so it reaches column 4
    // and row 3. The fill stops at column 3 and row 2, and the pen covers the difference.
    ASSERT_TRUE(Polygon(m_dc, square, 4));
    EXPECT_EQ(PenBrushPicture(6, 5), Rows({"#####.", "#ooo#.", "#ooo#.", "#####.", "......"}));
}

TEST_F(GdiDraw, PolyPolygonFillsItsPolygonsTogether)
{
    UsePenAndBrush();
    SelectObject(m_dc, GetStockObject(NULL_PEN));
    // A square with a square hole (the inner one runs the same way: alternate opens it).
    const POINT points[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {2, 2}, {6, 2}, {6, 6}, {2, 6}};
    // Splits the eight points into two closed polygons of four. Without the counts they would form
    // one outline joined across the gap.
    const INT counts[] = {4, 4};
    ASSERT_TRUE(PolyPolygon(m_dc, points, counts, 2));
    EXPECT_EQ(At(1, 1), win32::PixelOf(kBrushColour));
    EXPECT_EQ(At(3, 3), kBackground);
    // Both squares run the same way, so (3,3) has a winding number of 2 and is filled now. No
    // Clear() is needed in between, because this mode fills the ring again and the hole as well.
    SetPolyFillMode(m_dc, WINDING);
    ASSERT_TRUE(PolyPolygon(m_dc, points, counts, 2));
    EXPECT_EQ(At(3, 3), win32::PixelOf(kBrushColour));
    EXPECT_EQ(At(8, 8), kBackground);
}

TEST_F(GdiDraw, NotXorMarkersDrawnTwiceLeaveNoTrace)
{
    Pattern();
    const std::vector<uint32_t> before = Snapshot();
    SelectObject(m_dc, GetStockObject(BLACK_PEN));
    SelectObject(m_dc, GetStockObject(NULL_BRUSH));
    // NotXor gives ~(d ^ p). With a black pen p is 0 and the result is ~d, so drawing the same
    // pixels a second time brings d back.
    SetROP2(m_dc, R2_NOTXORPEN);
    HPEN wide = Keep(CreatePen(PS_SOLID, 3, RGB(0, 0, 0)));
    auto markers = [&]
    {
        Rectangle(m_dc, 3, 3, 9, 9);
        MoveToEx(m_dc, 1, 12, nullptr);
        LineTo(m_dc, 20, 15);
        Ellipse(m_dc, 10, 1, 22, 10);
        // Grips drawn with a wide pen: every pixel of the stroke once.
        HGDIOBJ old = SelectObject(m_dc, wide);
        Rectangle(m_dc, 24, 16, 29, 21);
        // Puts the thin pen back, so that the second call of markers() draws exactly what the
        // first did. With the wide pen left selected, the first shapes would cover other pixels
        // and the picture would not be restored.
        SelectObject(m_dc, old);
    };
    markers();
    // A black pen in NotXor inverts what it crosses.
    EXPECT_EQ(At(3, 3), before[size_t(3 * m_surface.width + 3)] ^ 0x00FFFFFFu);
    EXPECT_EQ(At(5, 5), before[size_t(5 * m_surface.width + 5)]);
    // Guards the final comparison, which would also hold if nothing had been drawn at all.
    EXPECT_NE(Snapshot(), before);
    markers();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(GdiDraw, EveryRop2ModeCombinesPenAndPixelByItsTruthTable)
{
    const uint32_t dst = 0x80C3A50Fu; // alpha 0x80, colour bits mixed
    const COLORREF penColour = RGB(0x5A, 0xF0, 0x33);
    // The colour bits are worked out apart from the high byte. The mask m cuts off the ones that ~
    // sets up there, and the kept or cleared alpha is added back when a case is checked.
    const uint32_t p = win32::PixelOf(penColour), d = dst & 0x00FFFFFFu, m = 0x00FFFFFFu;
    struct Case
    {
        int rop;
        uint32_t colour;
        bool keepsAlpha;
    };
    // The four modes whose result does not depend on the old pixel, black, not-copy, copy and
    // white, write a zero high byte; the others keep 0x80. For example, R2_NOT turns the colour
    // bits C3A50F into 3C5AF0, so the pixel must read 0x803C5AF0.
    const Case cases[] = {
        {R2_BLACK, 0, false},
        {R2_NOTMERGEPEN, ~(d | p) & m, true},
        {R2_MASKNOTPEN, d & ~p & m, true},
        {R2_NOTCOPYPEN, ~p & m, false},
        {R2_MASKPENNOT, p & ~d & m, true},
        {R2_NOT, ~d & m, true},
        {R2_XORPEN, d ^ p, true},
        {R2_NOTMASKPEN, ~(d & p) & m, true},
        {R2_MASKPEN, d & p, true},
        {R2_NOTXORPEN, ~(d ^ p) & m, true},
        {R2_NOP, d, true},
        {R2_MERGENOTPEN, (d | ~p) & m, true},
        {R2_COPYPEN, p, false},
        {R2_MERGEPENNOT, (p | ~d) & m, true},
        {R2_MERGEPEN, d | p, true},
        {R2_WHITE, m, false},
    };
    SelectObject(m_dc, Keep(CreatePen(PS_SOLID, 1, penColour)));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rop);
        // Restored for each case, since the mode before has changed the pixel and the expected
        // values are all worked out from dst.
        m_surface.Row(2)[2] = dst;
        const int before = SetROP2(m_dc, c.rop);
        EXPECT_GE(before, R2_BLACK);
        EXPECT_EQ(GetROP2(m_dc), c.rop);
        MoveToEx(m_dc, 2, 2, nullptr);
        // A line of one step lights its start and leaves its end, so exactly one pixel, (2,2), is
        // combined once.
        LineTo(m_dc, 3, 2);
        EXPECT_EQ(At(2, 2), c.colour | (c.keepsAlpha ? 0x80000000u : 0u));
    }
    // Values just outside the range 1 to 16 are refused with 0 and do not disturb the mode, which
    // is still the last one in the table.
    EXPECT_EQ(SetROP2(m_dc, 0), 0);
    EXPECT_EQ(SetROP2(m_dc, 17), 0);
    EXPECT_EQ(GetROP2(m_dc), R2_WHITE);
}

TEST_F(GdiDraw, Rop2AppliesToTheBrushOfShapesButNotToFillRect)
{
    SelectObject(m_dc, GetStockObject(NULL_PEN));
    SelectObject(m_dc, GetStockObject(WHITE_BRUSH));
    SetROP2(m_dc, R2_XORPEN);
    Rectangle(m_dc, 0, 0, 3, 3);
    // XOR with white inverts the colour bits. The null pen makes the 3 x 3 box fill 2 x 2 pixels,
    // and (0,0) is one of them.
    EXPECT_EQ(At(0, 0), kBackground ^ 0x00FFFFFFu);
    HBRUSH brush = Keep(CreateSolidBrush(kBrushColour));
    RECT r{5, 5, 7, 7};
    // R2_XORPEN is still set here, yet the brush colour must arrive unmixed.
    FillRect(m_dc, &r, brush);
    EXPECT_EQ(At(5, 5), win32::PixelOf(kBrushColour));
}

TEST_F(GdiDraw, DrawingIsClippedToARoundClipRegion)
{
    HRGN round = Keep(CreateEllipticRgn(2, 2, 16, 12));
    ASSERT_NE(SelectClipRgn(m_dc, round), ERROR);
    UsePenAndBrush();
    Rectangle(m_dc, 0, 0, 32, 24);
    EXPECT_EQ(Painted(), RegionPixels(round, 32, 24));
    Clear();
    MoveToEx(m_dc, 0, 7, nullptr);
    // Unclipped, this would light all 32 pixels of row 7. The expected set keeps only those inside
    // the round region, so the ends of the line must be cut at the region's edge and not at its
    // bounding box.
    LineTo(m_dc, 32, 7);
    PixelSet expected;
    for (int x = 0; x < 32; ++x)
        if (PtInRegion(round, x, 7))
            expected.insert({x, 7});
    EXPECT_EQ(Painted(), expected);
    // Pixels outside the clip region are not reached and cannot be read.
    EXPECT_EQ(SetPixel(m_dc, 0, 0, kPenColour), CLR_INVALID);
    EXPECT_EQ(GetPixel(m_dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(At(0, 0), kBackground);
}

TEST_F(GdiDraw, DottedPensDrawThreeOnThreeOffWithGapsFilledWhenOpaque)
{
    SelectObject(m_dc, Keep(CreatePen(PS_DOT, 1, kPenColour)));
    const COLORREF bk = RGB(1, 2, 3);
    SetBkColor(m_dc, bk);
    SetBkMode(m_dc, TRANSPARENT);
    MoveToEx(m_dc, 0, 0, nullptr);
    // The pattern repeats every 6 pixels. Of the 14 drawn, 12 make two full periods and 2 begin
    // the third; the last '.' in the picture is the end point that is left out.
    LineTo(m_dc, 14, 0);
    EXPECT_EQ(Picture(15, 1, {{kPenColour, '#'}, {bk, '-'}}), Rows({"###...###...##."}));
    SetBkMode(m_dc, OPAQUE);
    MoveToEx(m_dc, 0, 0, nullptr);
    LineTo(m_dc, 14, 0);
    EXPECT_EQ(Picture(15, 1, {{kPenColour, '#'}, {bk, '-'}}), Rows({"###---###---##."}));
    Clear();
    // The style runs on round the corners of a polyline.
    SetBkMode(m_dc, TRANSPARENT);
    // The first segment uses pattern steps 0 to 3, so the second begins at step 4, in the gap:
    // (4,0) and (4,1) stay empty, then (4,2) and (4,3) are lit. A pattern restarted at the corner
    // would light (4,0) to (4,2).
    const POINT path[] = {{0, 0}, {4, 0}, {4, 4}};
    Polyline(m_dc, path, 3);
    EXPECT_EQ(Picture(5, 5, {{kPenColour, '#'}}), Rows({"###..", ".....", "....#", "....#", "....."}));
}

TEST_F(GdiDraw, DashedPenPatternsFollowTheDisplayStyles)
{
    struct Case
    {
        int style;
        const char* row;
    };
    // All three patterns are 24 pixels long: 18 on and 6 off; 9, 6, 3, 6; and 9 on followed by 3,
    // 3, 3, 3, 3. Drawing 27 pixels shows one whole period and the first three pixels of the next.
    const Case cases[] = {
        {PS_DASH, "##################......###"},
        {PS_DASHDOT, "#########......###......###"},
        {PS_DASHDOTDOT, "#########...###...###...###"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        Clear();
        HPEN pen = CreatePen(c.style, 1, kPenColour);
        HGDIOBJ old = SelectObject(m_dc, pen);
        MoveToEx(m_dc, 0, 5, nullptr);
        LineTo(m_dc, 27, 5);
        std::string row;
        // The background mode is left at its opaque default, so the gaps are painted too. Whatever
        // is not the pen colour counts as a gap.
        for (int x = 0; x < 27; ++x)
            row += At(x, 5) == win32::PixelOf(kPenColour) ? '#' : '.';
        EXPECT_EQ(row, c.row);
        // The pen must leave the DC first, because a selected pen cannot be deleted.
        SelectObject(m_dc, old);
        DeleteObject(pen);
    }
}

TEST_F(GdiDraw, WidePensStrokeTheirWidthAcrossWithRoundEnds)
{
    SelectObject(m_dc, Keep(CreatePen(PS_SOLID, 3, kPenColour)));
    MoveToEx(m_dc, 3, 3, nullptr);
    // The width of 3 covers rows 2 to 4, and the round ends widen the span from x = 3 to 9 into x
    // = 2 to 10.
    LineTo(m_dc, 9, 3);
    // Three rows centred on the line; the round ends reach one pixel beyond both points.
    EXPECT_EQ(Picture(12, 6, {{kPenColour, '#'}}), Rows({"............", "............", "..#########.",
                                                         "..#########.", "..#########.", "............"}));
    Clear();
    SelectObject(m_dc, Keep(CreatePen(PS_SOLID, 2, kPenColour)));
    MoveToEx(m_dc, 2, 2, nullptr);
    // An even width cannot be centred. The extra pixel goes up and left, so the line on row 2
    // covers rows 1 and 2, and columns 1 to 6.
    LineTo(m_dc, 6, 2);
    EXPECT_EQ(Picture(8, 4, {{kPenColour, '#'}}), Rows({"........", ".######.", ".######.", "........"}));
}

TEST_F(GdiDraw, InsideFramePensStayInsideTheShapesBox)
{
    SelectObject(m_dc, Keep(CreatePen(PS_INSIDEFRAME, 3, kPenColour)));
    SelectObject(m_dc, Keep(CreateSolidBrush(kBrushColour)));
    ASSERT_TRUE(Rectangle(m_dc, 2, 2, 12, 10));
    for (const auto& [x, y] : Painted())
    {
        EXPECT_TRUE(x >= 2 && x < 12 && y >= 2 && y < 10) << x << "," << y;
        // Three pixels of frame on each side of the box, columns 2 to 11 and rows 2 to 9, leave
        // the brush columns 5 to 8 and rows 5 and 6.
        const bool frame = x < 5 || x >= 9 || y < 5 || y >= 7;
        EXPECT_EQ(At(x, y), win32::PixelOf(frame ? kPenColour : kBrushColour)) << x << "," << y;
    }
    // The loop above looks only at painted pixels. The count of 80 shows that none of the box was
    // missed.
    EXPECT_EQ(Painted().size(), size_t(10 * 8));
    Clear();
    ASSERT_TRUE(Ellipse(m_dc, 2, 2, 14, 14));
    for (const auto& [x, y] : Painted())
        EXPECT_TRUE(x >= 2 && x < 14 && y >= 2 && y < 14) << x << "," << y;
    EXPECT_EQ(At(2, 8), win32::PixelOf(kPenColour));
    EXPECT_EQ(At(13, 8), win32::PixelOf(kPenColour));
    EXPECT_EQ(At(8, 8), win32::PixelOf(kBrushColour));
}

TEST_F(GdiDraw, HatchBrushesRepeatFromTheBrushOriginOverTheBackgroundWhenOpaque)
{
    HBRUSH cross = Keep(CreateHatchBrush(HS_CROSS, kBrushColour));
    const COLORREF bk = RGB(7, 8, 9);
    SetBkColor(m_dc, bk);
    const RECT r{0, 0, 16, 16};
    // The rows and columns that are all brush colour: one of each in eight.
    auto fullRows = [&]
    {
        std::vector<int> rows;
        for (int y = 0; y < 16; ++y)
        {
            bool all = true;
            // The vertical line of the cross colours one pixel in each row, so a row counts only
            // when all 16 of its pixels have the brush colour.
            for (int x = 0; x < 16; ++x)
                all = all && At(x, y) == win32::PixelOf(kBrushColour);
            if (all)
                rows.push_back(y);
        }
        return rows;
    };
    SetBkMode(m_dc, TRANSPARENT);
    ASSERT_TRUE(FillRect(m_dc, &r, cross));
    const std::vector<int> rows = fullRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1] - rows[0], 8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            EXPECT_TRUE(At(x, y) == kBackground || At(x, y) == win32::PixelOf(kBrushColour));
            // Moving by one period both ways must land on the same colour. The modulo keeps the
            // partner inside the 16 x 16 area, which holds exactly two periods.
            EXPECT_EQ(At(x, y), At((x + 8) % 16, (y + 8) % 16));
        }
    const std::vector<uint32_t> transparent = Snapshot();
    // Opaque: the same lines, the rest in the background colour.
    SetBkMode(m_dc, OPAQUE);
    Clear();
    FillRect(m_dc, &r, cross);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(At(x, y), transparent[size_t(y * m_surface.width + x)] == kBackground
                                    ? win32::PixelOf(bk)
                                    : transparent[size_t(y * m_surface.width + x)]);
    // Moving the brush origin moves the pattern.
    POINT old{-1, -1};
    ASSERT_TRUE(SetBrushOrgEx(m_dc, 0, 3, &old));
    EXPECT_EQ(old.x, 0);
    EXPECT_EQ(old.y, 0);
    Clear();
    FillRect(m_dc, &r, cross);
    const std::vector<int> moved = fullRows();
    ASSERT_EQ(moved.size(), 2u);
    // Compares positions within the period of 8, as another line may now be the first one visible.
    // Were the first line to go from row 6 to row 1, (1 - 6 + 16) % 8 would still be 3. Adding 16
    // keeps the dividend positive.
    EXPECT_EQ((moved[0] - rows[0] + 16) % 8, 3);
}

TEST_F(GdiDraw, FocusRectInvertsEverySecondFramePixelAndTwiceRestores)
{
    Pattern();
    const std::vector<uint32_t> before = Snapshot();
    const RECT r{2, 3, 9, 8};
    ASSERT_TRUE(DrawFocusRect(m_dc, &r));
    int inverted = 0;
    for (int y = 0; y < m_surface.height; ++y)
        for (int x = 0; x < m_surface.width; ++x)
        {
            const uint32_t was = before[size_t(y * m_surface.width + x)];
            const bool frame = x >= 2 && x < 9 && y >= 3 && y < 8 && (x == 2 || x == 8 || y == 3 || y == 7);
            if (At(x, y) == was)
                continue;
            // Must come before the neighbour checks: it stops the test on a stray pixel, so x is
            // at most 8 and y at most 7 when x + 1 and y + 1 are read.
            ASSERT_TRUE(frame) << x << "," << y;
            ASSERT_EQ(At(x, y), was ^ 0x00FFFFFFu);
            ++inverted;
            // Dotted: no two inverted pixels side by side along the frame.
            EXPECT_EQ(At(x + 1, y), before[size_t(y * m_surface.width + x + 1)]);
            EXPECT_EQ(At(x, y + 1), before[size_t((y + 1) * m_surface.width + x)]);
        }
    EXPECT_EQ(inverted, 10); // half of the 20 frame pixels, in a checkerboard
    ASSERT_TRUE(DrawFocusRect(m_dc, &r));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(GdiDraw, FrameRectAndInvertRectWorkOnTheRectanglesPixels)
{
    HBRUSH brush = Keep(CreateSolidBrush(kBrushColour));
    RECT r{1, 1, 5, 4};
    ASSERT_TRUE(FrameRect(m_dc, &r, brush));
    EXPECT_EQ(PenBrushPicture(6, 5), Rows({"......", ".oooo.", ".o..o.", ".oooo.", "......"}));
    Clear();
    // The rectangle's right and bottom are exclusive here as well: columns 1 to 4 and rows 1 to 3
    // are inverted.
    ASSERT_TRUE(InvertRect(m_dc, &r));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(At(x, y), x >= 1 && x < 5 && y >= 1 && y < 4 ? kBackground ^ 0x00FFFFFFu : kBackground);
}

TEST_F(GdiDraw, SetPixelIgnoresTheRop2ModeAndGetPixelReadsBack)
{
    // Under XOR a drawn pixel would be mixed with the background. The exact colour read back below
    // shows that SetPixel bypasses the mode.
    SetROP2(m_dc, R2_XORPEN);
    EXPECT_EQ(SetPixel(m_dc, 3, 4, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(At(3, 4), win32::PixelOf(RGB(1, 2, 3)));
    EXPECT_EQ(GetPixel(m_dc, 3, 4), RGB(1, 2, 3));
    EXPECT_TRUE(SetPixelV(m_dc, 5, 5, RGB(9, 9, 9)));
    EXPECT_EQ(GetPixel(m_dc, 5, 5), RGB(9, 9, 9));
    // Column 32 is the first one beyond the surface.
    EXPECT_FALSE(SetPixelV(m_dc, 32, 0, RGB(9, 9, 9)));
    EXPECT_EQ(GetPixel(m_dc, -1, 0), CLR_INVALID);
    // Logical coordinates: the window origin moves them.
    SetWindowOrgEx(m_dc, -2, -2, nullptr);
    // Logical (0,0) lies 2 units right of and below the window origin (-2,-2), so it lands on
    // device pixel (2,2).
    SetPixel(m_dc, 0, 0, RGB(4, 4, 4));
    EXPECT_EQ(At(2, 2), win32::PixelOf(RGB(4, 4, 4)));
}

TEST_F(GdiDraw, ArcDrawsThePartOfTheEllipseBetweenItsRadials)
{
    SelectObject(m_dc, Keep(CreatePen(PS_SOLID, 1, kPenColour)));
    SelectObject(m_dc, GetStockObject(NULL_BRUSH));
    // With no brush this leaves the bare outline, the reference from which the expected arcs are
    // cut.
    Ellipse(m_dc, 2, 2, 20, 16);
    const PixelSet whole = Painted();
    Clear();
    // Same radials: the whole ellipse.
    ASSERT_TRUE(Arc(m_dc, 2, 2, 20, 16, 20, 9, 20, 9));
    EXPECT_EQ(Painted(), whole);
    Clear();
    // From the right to the top, counter-clockwise: the upper right quarter.
    ASSERT_TRUE(Arc(m_dc, 2, 2, 20, 16, 30, 9, 11, 0));
    // The box's centre is (11,9), so the point (30,9) lies straight to its right and (11,0)
    // straight above. Only the directions matter; the points need not be on the ellipse.
    PixelSet quarter;
    for (const auto& [x, y] : whole)
        if (x >= 11 && y < 9)
            quarter.insert({x, y});
    EXPECT_EQ(Painted(), quarter);
    Clear();
    // Clockwise the same radials give the other three quarters.
    SetArcDirection(m_dc, AD_CLOCKWISE);
    ASSERT_TRUE(Arc(m_dc, 2, 2, 20, 16, 30, 9, 11, 0));
    // Built as the whole outline minus the quarter, so the arcs of the two directions may neither
    // overlap nor leave a gap between them.
    PixelSet rest;
    for (const auto& p : whole)
        if (!quarter.count(p))
            rest.insert(p);
    EXPECT_EQ(Painted(), rest);
}

TEST_F(GdiDraw, DcPenAndDcBrushDrawInTheColoursSetOnTheDc)
{
    SelectObject(m_dc, GetStockObject(DC_PEN));
    SelectObject(m_dc, GetStockObject(DC_BRUSH));
    // The setters return the colour before, which here is the DC's starting one: black for the pen
    // and white for the brush.
    EXPECT_EQ(SetDCPenColor(m_dc, kPenColour), RGB(0, 0, 0));
    EXPECT_EQ(SetDCBrushColor(m_dc, kBrushColour), RGB(255, 255, 255));
    Rectangle(m_dc, 0, 0, 4, 3);
    EXPECT_EQ(PenBrushPicture(5, 4), Rows({"####.", "#oo#.", "####.", "....."}));
}

TEST_F(GdiDraw, SelectingPensReturnsTheOneBeforeAndSaveDcKeepsTheDrawingState)
{
    // Not handed to Keep(), because the test deletes the pen itself and a second delete in
    // TearDown would fail.
    HPEN pen = CreatePen(PS_DASH, 1, kPenColour);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(GetObjectType(pen), DWORD(OBJ_PEN));
    EXPECT_EQ(GetCurrentObject(m_dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(m_dc, pen), GetStockObject(BLACK_PEN));
    // Apart from the pen the DC is still in its first state here, so the values expected after
    // RestoreDC are also the defaults of a new DC.
    const int saved = SaveDC(m_dc);
    SetROP2(m_dc, R2_XORPEN);
    SetBkColor(m_dc, RGB(1, 1, 1));
    SetTextColor(m_dc, RGB(2, 2, 2));
    SetBkMode(m_dc, TRANSPARENT);
    SetPolyFillMode(m_dc, WINDING);
    SetBrushOrgEx(m_dc, 3, 3, nullptr);
    SetMapMode(m_dc, MM_LOMETRIC);
    MoveToEx(m_dc, 7, 7, nullptr);
    SelectObject(m_dc, GetStockObject(WHITE_PEN));
    // Selected in a saved state: the pen cannot be deleted.
    EXPECT_FALSE(DeleteObject(pen));
    ASSERT_TRUE(RestoreDC(m_dc, saved));
    EXPECT_EQ(GetCurrentObject(m_dc, OBJ_PEN), pen);
    EXPECT_EQ(GetROP2(m_dc), R2_COPYPEN);
    EXPECT_EQ(GetBkColor(m_dc), RGB(255, 255, 255));
    EXPECT_EQ(GetTextColor(m_dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkMode(m_dc), OPAQUE);
    EXPECT_EQ(GetPolyFillMode(m_dc), ALTERNATE);
    EXPECT_EQ(GetMapMode(m_dc), MM_TEXT);
    POINT p{};
    GetBrushOrgEx(m_dc, &p);
    EXPECT_EQ(p.x, 0);
    GetCurrentPositionEx(m_dc, &p);
    EXPECT_EQ(p.x, 0);
    // Takes the pen out of the DC. The saved state that also held it has been restored, so the
    // delete that was refused earlier now succeeds.
    EXPECT_EQ(SelectObject(m_dc, GetStockObject(BLACK_PEN)), pen);
    EXPECT_TRUE(DeleteObject(pen));
}

TEST(GdiPen, CreationChecksStylesAndStockPensExist)
{
    EXPECT_EQ(CreatePen(42, 1, 0), nullptr);
    for (int stock : {WHITE_PEN, BLACK_PEN, NULL_PEN, DC_PEN})
    {
        HGDIOBJ pen = GetStockObject(stock);
        ASSERT_NE(pen, nullptr);
        EXPECT_EQ(GetObjectType(pen), DWORD(OBJ_PEN));
        EXPECT_TRUE(DeleteObject(pen)); // stock objects stay
        EXPECT_EQ(GetObjectType(pen), DWORD(OBJ_PEN));
    }
    LOGBRUSH solid{BS_SOLID, RGB(1, 2, 3), 0};
    HPEN geometric = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 5, &solid, 0, nullptr);
    ASSERT_NE(geometric, nullptr);
    EXPECT_EQ(GetObjectType(geometric), DWORD(OBJ_EXTPEN));
    DeleteObject(geometric);
    // Cosmetic pens are one pixel wide; user styles need their lengths.
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 2, &solid, 0, nullptr), nullptr);
    EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &solid, 0, nullptr), nullptr);
    // The hatch styles run from 0 to 5, so 6 is the first invalid one.
    EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);
}

TEST(GdiPen, GetObjectDescribesPensAndBrushes)
{
    HPEN pen = CreatePen(PS_DOT, 3, RGB(1, 2, 3));
    LOGPEN lp{};
    ASSERT_EQ(GetObject(pen, sizeof(lp), &lp), int(sizeof(lp)));
    EXPECT_EQ(lp.lopnStyle, UINT(PS_DOT));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
    DeleteObject(pen);

    LOGBRUSH solid{BS_SOLID, RGB(4, 5, 6), 0};
    const DWORD dashes[] = {4, 2, 1};
    HPEN ext = ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &solid, 3, dashes);
    // A null buffer asks for the size needed. It varies, because the dash lengths follow the fixed
    // part of the structure.
    const int size = GetObject(ext, 0, nullptr);
    ASSERT_GE(size_t(size), offsetof(EXTLOGPEN, elpStyleEntry) + 3 * sizeof(DWORD));
    std::vector<unsigned char> buffer(size_t(size) + 8);
    ASSERT_EQ(GetObject(ext, size, buffer.data()), size);
    EXTLOGPEN head{};
    // Copies just the fixed part. The entries start at the offset of elpStyleEntry and are copied
    // separately below, as EXTLOGPEN itself declares room for only one.
    std::memcpy(&head, buffer.data(), offsetof(EXTLOGPEN, elpStyleEntry));
    EXPECT_EQ(head.elpPenStyle, DWORD(PS_COSMETIC | PS_USERSTYLE));
    EXPECT_EQ(head.elpColor, RGB(4, 5, 6));
    EXPECT_EQ(head.elpNumEntries, 3u);
    DWORD entries[3];
    std::memcpy(entries, buffer.data() + offsetof(EXTLOGPEN, elpStyleEntry), sizeof(entries));
    EXPECT_EQ(entries[0], 4u);
    EXPECT_EQ(entries[2], 1u);
    DeleteObject(ext);

    HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, RGB(7, 8, 9));
    LOGBRUSH lb{};
    ASSERT_EQ(GetObject(hatch, sizeof(lb), &lb), int(sizeof(lb)));
    EXPECT_EQ(lb.lbStyle, UINT(BS_HATCHED));
    EXPECT_EQ(lb.lbColor, RGB(7, 8, 9));
    EXPECT_EQ(lb.lbHatch, ULONG_PTR(HS_BDIAGONAL));
    DeleteObject(hatch);
}

TEST_F(GdiDraw, StyledPensWiderThanOnePixelDrawOnePixelWide)
{
    // The width of 4 is ignored when drawing: one row is lit, with the 3 on, 3 off pattern of a
    // one-pixel pen.
    SelectObject(m_dc, Keep(CreatePen(PS_DOT, 4, kPenColour)));
    SetBkMode(m_dc, TRANSPARENT);
    MoveToEx(m_dc, 0, 2, nullptr);
    LineTo(m_dc, 8, 2);
    EXPECT_EQ(Picture(9, 4, {{kPenColour, '#'}}), Rows({".........", ".........", "###...##.", "........."}));
}

TEST_F(GdiDraw, ExtCreatePenUserStylesSetTheirOwnDashes)
{
    LOGBRUSH solid{BS_SOLID, kPenColour, 0};
    // Lengths alternate between dash and gap: 2 on, 1 off, 1 on, 1 off. The period is 5, so 11
    // pixels show it twice and then one more lit pixel.
    const DWORD dashes[] = {2, 1, 1, 1};
    SelectObject(m_dc, Keep(ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &solid, 4, dashes)));
    MoveToEx(m_dc, 0, 0, nullptr);
    LineTo(m_dc, 11, 0);
    // The gaps take the background colour (white) in the default opaque mode.
    EXPECT_EQ(Picture(12, 1, {{kPenColour, '#'}, {RGB(255, 255, 255), '-'}}), Rows({"##-#-##-#-#."}));
}

TEST_F(GdiDraw, AnisotropicMappingScalesShapesAndPenWidths)
{
    ASSERT_EQ(SetMapMode(m_dc, MM_ANISOTROPIC), MM_TEXT);
    ASSERT_TRUE(SetWindowExtEx(m_dc, 1, 1, nullptr));
    // With a window extent of 1 by 1, a logical unit becomes 3 pixels wide and 2 high, so (2,5)
    // maps to (6,10) and back.
    ASSERT_TRUE(SetViewportExtEx(m_dc, 3, 2, nullptr));
    SelectObject(m_dc, GetStockObject(NULL_PEN));
    SelectObject(m_dc, Keep(CreateSolidBrush(kBrushColour)));
    Rectangle(m_dc, 1, 1, 4, 4);
    // Device (3, 2) to (12, 8); the null pen leaves the right and bottom pixel out.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(At(x, y),
                      x >= 3 && x < 11 && y >= 2 && y < 7 ? win32::PixelOf(kBrushColour) : kBackground)
                << x << "," << y;
    POINT pts[] = {{2, 5}};
    ASSERT_TRUE(LPtoDP(m_dc, pts, 1));
    EXPECT_EQ(pts[0].x, 6);
    EXPECT_EQ(pts[0].y, 10);
    ASSERT_TRUE(DPtoLP(m_dc, pts, 1));
    EXPECT_EQ(pts[0].x, 2);
    EXPECT_EQ(pts[0].y, 5);
    RECT box{};
    GetClipBox(m_dc, &box);
    EXPECT_EQ(box.right, 11); // 32 pixels at 3 per unit, rounded
    EXPECT_EQ(box.bottom, 12);
}

TEST(GdiMapping, ModesSetTheirExtentsAndIsotropicKeepsUnitsSquare)
{
    raster::OwnedSurface surface(4, 4);
    HDC dc = win32::CreateSurfaceDC(&surface, POINT{0, 0}, raster::Region(raster::Bounds(surface)));
    ASSERT_NE(dc, nullptr);
    // Extents are fixed outside the two scalable modes.
    ASSERT_TRUE(SetWindowExtEx(dc, 10, 10, nullptr));
    SIZE ext{};
    GetWindowExtEx(dc, &ext);
    EXPECT_EQ(ext.cx, 1);
    // A tenth of a millimetre, y upwards: 254 units make an inch of 96 pixels.
    SetMapMode(dc, MM_LOMETRIC);
    POINT p{254, 508};
    // 254 tenths of a millimetre are one inch, or 96 pixels. 508 units are two inches, and come
    // out negative because device y grows downwards.
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 96);
    EXPECT_EQ(p.y, -192);
    SetMapMode(dc, MM_TWIPS);
    p = POINT{1440, 0};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 96);
    // Isotropic: the direction that would scale more is brought down to the other.
    SetMapMode(dc, MM_ISOTROPIC);
    // The window extent goes first, because setting the viewport extent fits it to the window. 400
    // / 100 would give 4 pixels per unit across and 200 / 100 gives 2 down, so the width shrinks
    // to 200 while the height keeps its sign.
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, 400, -200, nullptr);
    GetViewportExtEx(dc, &ext);
    EXPECT_EQ(ext.cx, 200);
    EXPECT_EQ(ext.cy, -200);
    // A zero extent is refused, and so is an unknown mode below; the mode that was set stays.
    EXPECT_FALSE(SetViewportExtEx(dc, 0, 5, nullptr));
    EXPECT_EQ(SetMapMode(dc, 99), 0);
    EXPECT_EQ(GetMapMode(dc), MM_ISOTROPIC);
    // The DC draws on the local surface, so it is destroyed while that surface still exists.
    win32::DestroySurfaceDC(dc);
}

TEST_F(GdiDraw, HugeCoordinatesDrawOnlyWhatIsVisible)
{
    UsePenAndBrush();
    // The two ends are 4,000,000,000 apart, more than a 32-bit int can hold, and stepping through
    // that many pixels would take far too long. The line still has to light all 32 visible pixels
    // of row 5.
    MoveToEx(m_dc, -2000000000, 5, nullptr);
    ASSERT_TRUE(LineTo(m_dc, 2000000000, 5));
    for (int x = 0; x < 32; ++x)
        EXPECT_EQ(At(x, 5), win32::PixelOf(kPenColour));
    Clear();
    // At row 12 this triangle is about 100 million pixels wide, and products of its side lengths
    // reach 4 * 10^16, far beyond 32 bits.
    const POINT big[] = {{-100000000, -100000000}, {100000000, -100000000}, {0, 100000000}};
    SelectObject(m_dc, GetStockObject(NULL_PEN));
    ASSERT_TRUE(Polygon(m_dc, big, 3));
    EXPECT_EQ(At(12, 12), win32::PixelOf(kBrushColour));
    EXPECT_TRUE(Rectangle(m_dc, -2000000000, -2000000000, 2000000000, 2000000000));
    EXPECT_FALSE(Polygon(m_dc, nullptr, 3));
    // A single point does not make a polygon, so the call is refused like the ones with null
    // points or a null DC.
    EXPECT_FALSE(Polygon(m_dc, big, 1));
    EXPECT_FALSE(LineTo(nullptr, 1, 1));
}

TEST_F(GdiDraw, PatternBrushesTileFromTheBrushOriginWithMonochromeInTextAndBackgroundColours)
{
    auto mono = std::make_shared<win32::BrushPattern>();
    // Makes the tile's values choose between the DC's text and background colours when the brush
    // is used, instead of being colours themselves.
    mono->monochrome = true;
    mono->tile.Resize(3, 2);
    mono->tile.Row(0)[0] = 1; // one background pixel, the rest text colour
    HBRUSH brush = Keep(win32::CreatePatternBrushFromTile(mono));
    const COLORREF text = RGB(1, 1, 1), bk = RGB(2, 2, 2);
    SetTextColor(m_dc, text);
    SetBkColor(m_dc, bk);
    // Tile column 0 now falls on x = 1 and 4, and x = 0 shows column 2 of the tile to its left.
    // With 'b' in column 0, an even row therefore reads "tbttbtt".
    SetBrushOrgEx(m_dc, 1, 0, nullptr);
    const RECT r{0, 0, 7, 4};
    ASSERT_TRUE(FillRect(m_dc, &r, brush));
    EXPECT_EQ(Picture(8, 5, {{text, 't'}, {bk, 'b'}}),
              Rows({"tbttbtt.", "ttttttt.", "tbttbtt.", "ttttttt.", "........"}));
    // A pattern whose tile was never given a size has nothing to repeat, so no brush is made.
    EXPECT_EQ(win32::CreatePatternBrushFromTile(std::make_shared<win32::BrushPattern>()), nullptr);
}
