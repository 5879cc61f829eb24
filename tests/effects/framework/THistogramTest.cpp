// The histogram control: which level each plot column shows, the scaling of large counts, and its
// drawing on the headless display (frame, curves, bars, when it repaints).
#include "THistogram.h"

#include "GuiTestSupport.h"
#include "TColor.h"

#include <cstdint>

namespace
{

constexpr uint32_t kBackground = 0xDDDDDDu;
constexpr uint32_t kBlack = 0x000000u;
constexpr uint32_t kRed = 0xFF0000u;
constexpr uint32_t kGreen = 0x008000u;
constexpr uint32_t kBlue = 0x0000FFu;

// A system colour as the surface holds it (red high).
uint32_t Rgb(TColor color)
{
    const uint32_t c = ColorToRGB(color);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

class THistogramTest : public guitest::GuiFixture
{
  protected:
    // A control at (kLeft, kTop) of the host, drawn with the given size.
    THistogram* Place(int width, int height)
    {
        auto* control = new THistogram(m_host.get());
        control->SetParent(m_host.get());
        control->SetBounds(kLeft, kTop, width, height);
        control->OnPaint = [this](TObject*) { ++m_paints; };
        return control;
    }
    // The control's pixel at x, y.
    static uint32_t At(const raster::Surface& shot, int x, int y)
    {
        return PixelAt(shot, kLeft + x, kTop + y);
    }

    static constexpr int kLeft = 20;
    static constexpr int kTop = 30;
    int m_paints = 0;
};

TEST_F(THistogramTest, ColumnsMapToLevelsForNarrowFullAndWidePlots)
{
    THistogram control(nullptr);
    struct Case
    {
        int width;
        int column;
        int level;
    };
    // 258 wide: one level per column. 193 wide (plot 191): ((x + 1) * 256) / 191 - 1, skipping levels.
    // Wider than 258: the first columns would give -1; they show level 0.
    for (const Case& c : {Case{258, 0, 0}, Case{258, 1, 1}, Case{258, 100, 100}, Case{258, 255, 255},
                          Case{193, 0, 0}, Case{193, 1, 1}, Case{193, 2, 3}, Case{193, 50, 67},
                          Case{193, 190, 255}, Case{400, 0, 0}, Case{400, 1, 0}, Case{400, 2, 0},
                          Case{400, 3, 1}, Case{400, 397, 255}, Case{1000, 0, 0}, Case{1000, 997, 255}})
    {
        control.SetBounds(0, 0, c.width, 64);
        EXPECT_EQ(control.LevelAt(c.column), c.level) << c.width << " wide, column " << c.column;
    }
    // No column of any plot width leaves the table.
    for (int width : {3, 10, 193, 258, 259, 300, 513, 2000})
    {
        control.SetBounds(0, 0, width, 64);
        for (int x = 0; x < width - 2; ++x)
        {
            const int level = control.LevelAt(x);
            ASSERT_TRUE(level >= 0 && level <= 255) << width << " wide, column " << x << ": " << level;
        }
    }
}

TEST_F(THistogramTest, AWidePlotShowsLevelZeroInItsFirstColumns)
{
    THistogram control(nullptr);
    control.SetBounds(0, 0, 400, 66);
    control.Counts[0] = 8;
    control.Counts[255] = 4;
    EXPECT_EQ(control.CurveHeight(THistogram::CurveRed, 0), 64);
    EXPECT_EQ(control.CurveHeight(THistogram::CurveRed, 2), 64);
    EXPECT_EQ(control.CurveHeight(THistogram::CurveRed, 3), 0);
    EXPECT_EQ(control.CurveHeight(THistogram::CurveRed, 397), 32);
}

TEST_F(THistogramTest, ScalesLargeCountsWithoutOverflow)
{
    THistogram control(nullptr);
    control.SetBounds(0, 0, 193, 64);
    // Counts of a very large picture: their product with the height exceeds 32 bits.
    const int level = control.LevelAt(189);
    control.Counts[level] = 2000000000;
    control.Counts[256 + level] = 1000000000;
    EXPECT_EQ(control.CurveHeight(THistogram::CurveRed, 189), 62);
    EXPECT_EQ(control.CurveHeight(THistogram::CurveGreen, 189), 31);
    EXPECT_EQ(control.CurveHeight(THistogram::CurveGray, 189), 1000000000 * 62LL / 2000000000);
}

TEST_F(THistogramTest, EmptyTablesDrawTheFrameAndFlatCurves)
{
    THistogram* control = Place(258, 130);
    const raster::OwnedSurface shot = Shot();
    Save(shot, "histogram-empty");
    const uint32_t shadow = Rgb(clBtnShadow);
    const uint32_t highlight = Rgb(clBtnHighlight);
    ASSERT_NE(shadow, highlight);
    for (int y = 0; y < 129; ++y)
    {
        EXPECT_EQ(At(shot, 0, y), shadow) << y;
        EXPECT_EQ(At(shot, 257, y + 1), highlight) << y;
    }
    for (int x = 0; x < 257; ++x)
    {
        EXPECT_EQ(At(shot, x + 1, 0), x == 256 ? highlight : shadow) << x;
        EXPECT_EQ(At(shot, x + 1, 129), highlight) << x;
    }
    // Every curve lies on the bottom row of the plot; blue, drawn last, covers the others. The
    // polyline's last point is excluded, as every line's end point.
    for (int x = 1; x < 256; ++x)
    {
        EXPECT_EQ(At(shot, x, 128), kBlue) << x;
        EXPECT_EQ(At(shot, x, 127), kBackground) << x;
        EXPECT_EQ(At(shot, x, 1), kBackground) << x;
    }
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(control->Maxima[channel], 0);
}

TEST_F(THistogramTest, SolidRedBarsUnderTheOtherCurvesAsLines)
{
    THistogram* control = Place(258, 130);
    // Red: full height at level 40, half at 41; green a quarter at 41 and at 100; blue nothing.
    control->Counts[40] = 128;
    control->Counts[41] = 64;
    control->Counts[256 + 41] = 32;
    control->Counts[256 + 100] = 32;
    control->SetSolidRed(true);
    const raster::OwnedSurface shot = Shot();
    Save(shot, "histogram-solid-red");
    EXPECT_EQ(control->Maxima[0], 128);
    EXPECT_EQ(control->Maxima[1], 32);
    EXPECT_EQ(control->Maxima[2], 0);
    // Plot height 128. Column 40 (x = 41): a red bar from the control's bottom edge to the top of the
    // plot, over the grey line drawn before it; in its upper half no later line crosses it.
    for (int y = 1; y < 100; ++y)
        EXPECT_EQ(At(shot, 41, y), kRed) << y;
    EXPECT_EQ(At(shot, 41, 128), kBlue);
    EXPECT_EQ(At(shot, 41, 129), kRed);
    // Column 41 (x = 42): a bar 64 high, its top row excluded; the green line's peak lies on it.
    EXPECT_EQ(At(shot, 42, 64), kBackground);
    EXPECT_EQ(At(shot, 42, 65), kRed);
    EXPECT_EQ(At(shot, 42, 96), kGreen);
    // Green at level 100 is a line to its peak, not a bar.
    EXPECT_EQ(At(shot, 101, 96), kGreen);
    EXPECT_EQ(At(shot, 101, 95), kBackground);
    EXPECT_NE(At(shot, 101, 125), kGreen);
    // Where red is 0 the bar is the bottom edge alone, under the blue line on the plot's bottom row.
    EXPECT_EQ(At(shot, 200, 127), kBackground);
    EXPECT_EQ(At(shot, 200, 128), kBlue);
    EXPECT_EQ(At(shot, 200, 129), kRed);
}

TEST_F(THistogramTest, OnlyAChangedSolidFlagRepaintsButAShownFlagAlwaysDoes)
{
    THistogram* control = Place(193, 64);
    Shot();
    const int first = m_paints;
    ASSERT_GE(first, 1);
    control->SetSolidGray(false);
    Shot();
    EXPECT_EQ(m_paints, first);
    control->SetGray(true);
    Shot();
    EXPECT_EQ(m_paints, first + 1);
    control->SetSolidGray(true);
    Shot();
    EXPECT_EQ(m_paints, first + 2);
    EXPECT_TRUE(control->GetGray());
}

} // namespace
