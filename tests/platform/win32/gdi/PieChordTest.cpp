// Pie and Chord: the ellipse cut by two radials or by the chord between the arc's ends, filled
// with the brush inside the ellipse, outlined along the arc and the straight edges, going the
// arc direction's way.
#include "bitmap.h"
#include "brush.h"
#include "dc.h"
#include "draw.h"
#include "error.h"
#include "pen.h"

#include "raster/SurfaceOps.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr uint32_t kBackground = 0x00ABCDEF;
constexpr COLORREF kPen = RGB(10, 20, 30);
constexpr COLORREF kBrush = RGB(200, 100, 50);

class PieChord : public ::testing::Test
{
  protected:
    PieChord() : m_surface(104, 104, kBackground) {}
    void SetUp() override
    {
        m_dc = win32::CreateSurfaceDC(&m_surface, POINT{0, 0}, raster::Region(raster::Bounds(m_surface)));
        ASSERT_NE(m_dc, nullptr);
        m_pen = CreatePen(PS_SOLID, 1, kPen);
        m_brush = CreateSolidBrush(kBrush);
        SelectObject(m_dc, m_pen);
        SelectObject(m_dc, m_brush);
    }
    void TearDown() override
    {
        win32::DestroySurfaceDC(m_dc);
        DeleteObject(m_pen);
        DeleteObject(m_brush);
    }
    uint32_t At(int x, int y) const { return m_surface.Row(y)[x]; }
    bool IsBrush(int x, int y) const { return At(x, y) == win32::PixelOf(kBrush); }
    bool IsBackground(int x, int y) const { return At(x, y) == kBackground; }
    // Whether any pixel of the small box is drawn with the pen.
    bool PenNear(int x, int y, int r = 1) const
    {
        for (int yy = y - r; yy <= y + r; ++yy)
            for (int xx = x - r; xx <= x + r; ++xx)
                if (At(xx, yy) == win32::PixelOf(kPen))
                    return true;
        return false;
    }
    int Count(uint32_t pixel) const
    {
        int n = 0;
        for (int y = 0; y < m_surface.height; ++y)
            for (int x = 0; x < m_surface.width; ++x)
                n += At(x, y) == pixel;
        return n;
    }

    raster::OwnedSurface m_surface;
    HDC m_dc = nullptr;
    HPEN m_pen = nullptr;
    HBRUSH m_brush = nullptr;
};

TEST_F(PieChord, PieFillsTheWedgeBetweenItsRadials)
{
    // From the right round to the top, counter-clockwise: the upper right quarter.
    ASSERT_TRUE(Pie(m_dc, 0, 0, 100, 100, 100, 50, 50, 0));
    EXPECT_TRUE(IsBrush(70, 30));
    EXPECT_TRUE(IsBrush(55, 10));
    EXPECT_TRUE(IsBackground(30, 30));
    EXPECT_TRUE(IsBackground(30, 70));
    EXPECT_TRUE(IsBackground(70, 70));
    // Outside the ellipse, within the quarter's box.
    EXPECT_TRUE(IsBackground(97, 3));
    // Outline: the arc and both radials.
    EXPECT_TRUE(PenNear(85, 14));
    EXPECT_TRUE(PenNear(75, 49));
    EXPECT_TRUE(PenNear(50, 25));
    // Nothing beyond the box.
    for (int y = 0; y < 104; ++y)
        for (int x = 100; x < 104; ++x)
            ASSERT_TRUE(IsBackground(x, y)) << x << "," << y;
}

TEST_F(PieChord, ClockwiseTakesTheOtherWayRound)
{
    EXPECT_EQ(SetArcDirection(m_dc, AD_CLOCKWISE), AD_COUNTERCLOCKWISE);
    ASSERT_TRUE(Pie(m_dc, 0, 0, 100, 100, 100, 50, 50, 0));
    EXPECT_FALSE(IsBrush(70, 30));
    EXPECT_TRUE(IsBrush(30, 30));
    EXPECT_TRUE(IsBrush(30, 70));
    EXPECT_TRUE(IsBrush(70, 70));
}

TEST_F(PieChord, ChordFillsTheSegmentBeyondItsChord)
{
    ASSERT_TRUE(Chord(m_dc, 0, 0, 100, 100, 100, 50, 50, 0));
    EXPECT_TRUE(IsBrush(80, 25));
    EXPECT_TRUE(IsBackground(60, 30));
    EXPECT_TRUE(IsBackground(30, 70));
    // The chord itself is outlined with the pen.
    EXPECT_TRUE(PenNear(75, 25));
    EXPECT_TRUE(PenNear(85, 14));
}

TEST_F(PieChord, NullPenFillsOnlyAndEqualRadialsTakeTheWholeEllipse)
{
    SelectObject(m_dc, GetStockObject(NULL_PEN));
    ASSERT_TRUE(Pie(m_dc, 0, 0, 100, 100, 100, 50, 100, 50));
    EXPECT_EQ(Count(win32::PixelOf(kPen)), 0);
    EXPECT_TRUE(IsBrush(30, 30));
    EXPECT_TRUE(IsBrush(70, 70));
    EXPECT_TRUE(IsBackground(2, 2));
    // About the area of the disc.
    const int area = Count(win32::PixelOf(kBrush));
    EXPECT_NEAR(area, 3.14159 * 50 * 50, 400);
}

TEST_F(PieChord, WidePensOutlineTheCutAndBadHandlesFail)
{
    HPEN wide = CreatePen(PS_SOLID, 5, kPen);
    SelectObject(m_dc, wide);
    ASSERT_TRUE(Chord(m_dc, 10, 10, 90, 90, 90, 50, 10, 50)); // the upper half
    EXPECT_TRUE(IsBrush(50, 30));
    EXPECT_TRUE(IsBackground(50, 70));
    EXPECT_TRUE(PenNear(50, 50, 0));
    EXPECT_TRUE(PenNear(50, 11, 0));
    SelectObject(m_dc, m_pen);
    DeleteObject(wide);
    EXPECT_FALSE(Pie(nullptr, 0, 0, 10, 10, 10, 5, 5, 0));
    EXPECT_FALSE(Chord(reinterpret_cast<HDC>(uintptr_t(0x7777)), 0, 0, 10, 10, 10, 5, 5, 0));
}
} // namespace
