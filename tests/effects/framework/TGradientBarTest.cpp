// The gradient bar: which table entry each line of the ramp shows, horizontal and vertical, the
// colour order of the table, the frame, and repainting on a change of orientation.
#include "TGradientBar.h"

#include "GuiTestSupport.h"
#include "TColor.h"

#include <gtest/gtest.h>

namespace
{

// A system colour as the surface holds it (red high).
uint32_t Rgb(TColor color)
{
    const uint32_t c = ColorToRGB(color);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

class TGradientBarTest : public guitest::GuiFixture
{
  protected:
    TGradientBar* Place(int width, int height, TGradientBarOrientation orientation)
    {
        auto* bar = new TGradientBar(m_host.get());
        bar->SetParent(m_host.get());
        bar->SetBounds(kLeft, kTop, width, height);
        bar->SetOrientation(orientation);
        return bar;
    }
    static uint32_t At(const raster::Surface& s, int x, int y) { return PixelAt(s, kLeft + x, kTop + y); }

    static constexpr int kLeft = 30;
    static constexpr int kTop = 20;
};

TEST_F(TGradientBarTest, AHorizontalBarRunsFromBlackAtTheLeftToWhiteAtTheRight)
{
    TGradientBar* bar = Place(193, 18, gbHorizontal);
    const raster::OwnedSurface s = Shot();
    Save(s, "gradient-bar-horizontal");
    const uint32_t shadow = Rgb(clBtnShadow), light = Rgb(clBtnHighlight);
    ASSERT_NE(shadow, light);
    // 191 columns of grey, never darker to the right, every one the same from row 1 to row 16.
    uint32_t previous = 0;
    int steps = 0;
    for (int x = 1; x <= 191; ++x)
    {
        const uint32_t c = At(s, x, 1);
        const uint32_t grey = c & 0xFF;
        ASSERT_EQ(c, grey * 0x010101u) << x;
        ASSERT_GE(grey, previous) << x;
        steps += grey != previous;
        previous = grey;
        for (int y = 2; y <= 16; ++y)
            ASSERT_EQ(At(s, x, y), c) << x << "," << y;
        EXPECT_EQ(int(grey), bar->EntryAt(x)) << x;
    }
    EXPECT_EQ(At(s, 1, 8), 0x000000u);
    EXPECT_EQ(At(s, 191, 8), 0xFFFFFFu);
    EXPECT_EQ(steps, 190);
    // The frame: shadow left and top, highlight right and bottom.
    EXPECT_EQ(At(s, 0, 9), shadow);
    EXPECT_EQ(At(s, 0, 0), shadow);
    EXPECT_EQ(At(s, 100, 0), shadow);
    EXPECT_EQ(At(s, 192, 9), light);
    EXPECT_EQ(At(s, 100, 17), light);
    EXPECT_EQ(bar->EntryAt(0), -1);
    EXPECT_EQ(bar->EntryAt(192), -1);
}

TEST_F(TGradientBarTest, AVerticalBarRunsFromEntry255AtTheTopAndShowsTheTablesColours)
{
    TGradientBar* bar = Place(14, 100, gbVertical);
    // A red ramp in the table's order (blue low): any mix-up of the bytes shows as blue.
    for (uint32_t i = 0; i < 256; ++i)
        bar->Colors[i] = i << 16 | 0x40u;
    bar->Invalidate();
    const raster::OwnedSurface s = Shot();
    Save(s, "gradient-bar-vertical");
    EXPECT_EQ(At(s, 5, 1), 0xFF0040u);
    EXPECT_EQ(At(s, 5, 98), 0x000040u);
    for (int y = 1; y <= 98; ++y)
    {
        const int entry = bar->EntryAt(y);
        ASSERT_GE(entry, 0);
        ASSERT_EQ(At(s, 1, y), bar->Colors[entry]) << y;
        ASSERT_EQ(At(s, 12, y), bar->Colors[entry]) << y;
        if (y > 1)
        {
            ASSERT_LE(entry, bar->EntryAt(y - 1)) << y;
        }
    }
    EXPECT_EQ(At(s, 0, 50), Rgb(clBtnShadow));
    EXPECT_EQ(At(s, 13, 50), Rgb(clBtnHighlight));

    // Turning the bar repaints it: the same table now runs left to right along 12 columns.
    bar->SetOrientation(gbHorizontal);
    const raster::OwnedSurface turned = Shot();
    EXPECT_EQ(At(turned, 1, 50), 0x000040u);
    EXPECT_EQ(At(turned, 12, 50), 0xFF0040u);
}

TEST_F(TGradientBarTest, TinyBarsDrawWithoutDividingByZero)
{
    for (int length : {1, 2, 3, 4})
    {
        TGradientBar* bar = Place(length, 6, gbHorizontal);
        EXPECT_EQ(bar->EntryAt(1), 0) << length;
        // Bars shorter than 4 still draw two lines, black and white.
        EXPECT_EQ(bar->EntryAt(2), 255) << length;
        EXPECT_EQ(bar->EntryAt(3), -1) << length;
        Shot();
        delete bar;
    }
}

} // namespace
