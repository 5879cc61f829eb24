// The chromatic aberration correction: each channel sampled at its own factor of the distance, the
// centre kept, no background, alpha kept, the same bytes in any tiling, its parameters and panel.
#include "FxChromAbber.h"
#include "TFxChromAbberDlg.h"

#include "GFunctor.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "RadialEffectCheck.h"
#include "SkinColors.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Every channel 7 × (x mod 32), alpha 0x33.
PixMapARGB32 ColumnRamps(int w, int h)
{
    // The memory must be chosen before the map is made. The steepest value, 7 * 31 = 217, fits a
    // byte, and the grey level tells which column within a block of 32 was sampled.
    testenv::UsePixelMemory();
    PixMapARGB32 map(GPoint(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *map.GetPixelPtr(x, y) = 0x33000000u | uint32_t(7 * (x % 32)) * 0x010101u;
    return map;
}

TEST(FxChromAbber, EachChannelSamplesAtItsOwnFactorOfTheDistance)
{
    // 200 × 200, R = 100; (150, 100) lies 50 right of the centre. Value 100: red at 1, green at
    // 0.99 (149.5), blue at 0.98 (149). Value −100: red at 0.98, green at 0.99, blue at 1.
    struct Case
    {
        // Column 150 holds 7 * 22 = 154 and column 149 holds 147. Sampling at 149.5 gives their
        // mean, 150.5, which comes out as 150. The last case is the centre, where column 100 holds
        // 7 * 4 = 28 and no factor moves the sample.
        int value, x;
        uint32_t red, green, blue;
    } cases[] = {
        {100, 150, 154, 150, 147},
        {-100, 150, 147, 150, 154},
        {100, 100, 28, 28, 28},
    };
    const PixMapARGB32 source = ColumnRamps(200, 200);
    FxChromAbber effect;
    effect.InitParams(false);
    for (const Case& c : cases)
    {
        effect.Value = c.value;
        const std::vector<uint32_t> out =
            tonetest::Render(effect, source, {GRect(c.x, 100, c.x + 1, 101)}, nullptr);
        // Rebuilds what the destination held before rendering, because the expected alpha is the
        // destination's own and not the source's 0x33.
        PixMapARGB32 before(source.GetSize());
        tonetest::FillDestination(before);
        const uint32_t alpha = *before.GetPixelPtr(c.x, 100) & 0xFF000000u;
        EXPECT_EQ(radialcheck::At(out, 200, c.x, 100), alpha | c.red << 16 | c.green << 8 | c.blue)
            << c.value;
    }
}

TEST(FxChromAbber, TheCentreStaysAndNoBackgroundShows)
{
    PixMapARGB32 source = radialcheck::RandomPicture(120, 80);
    // Clears the top bit of each colour channel, leaving at most 127. Blending such values cannot
    // exceed 127, so a set top bit in the output must come from outside the picture.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            *source.GetPixelPtr(x, y) &= 0xFF7F7F7Fu;
    FxChromAbber effect;
    effect.InitParams(false);
    for (int value : {100, -100, 3})
    {
        effect.Value = value;
        const std::vector<uint32_t> out = tonetest::RenderWhole(effect, source, nullptr);
        // The centre of 120 by 80 is (60, 40), the one pixel at distance zero, so it must match
        // exactly at any strength.
        EXPECT_EQ(out[size_t(40 * 120 + 60)] & 0xFFFFFF, *source.GetPixelPtr(60, 40) & 0xFFFFFF);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i] & 0x808080u, 0u) << value << " pixel " << i;
    }
}

TEST(FxChromAbber, TheSameBytesInEveryTilingMaskedOutColoursKeptAlphaKept)
{
    const PixMapARGB32 source = radialcheck::RandomPicture(tonetest::kWidth, tonetest::kHeight);
    FxChromAbber effect;
    effect.InitParams(false);
    for (int value : {100, -57})
    {
        effect.Value = value;
        radialcheck::CheckRender(effect, source, radialcheck::SourceColourOwnAlpha, true,
                                 tonetest::kWidth * tonetest::kHeight / 2);
        PixMapARGB32 before(source.GetSize());
        tonetest::FillDestination(before);
        // Saved from a freshly filled map, since the output must carry the destination's earlier
        // alpha for every pixel.
        const std::vector<uint32_t> alpha = tonetest::Pixels(before);
        const std::vector<uint32_t> out = tonetest::RenderWhole(effect, source, nullptr);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i] >> 24, alpha[i] >> 24) << "alpha of pixel " << i;
    }
}

TEST(FxChromAbber, OnlyRectanglesOfMoreThan160000PixelsReportProgressAndACancelLeavesThePicture)
{
    // A value of 30 takes the effect out of its neutral state, so there is real work to report on.
    colourcheck::CheckRowProgress<FxChromAbber>([](FxChromAbber& e) { e.Value = 30; });
}

TEST(FxChromAbber, ParametersPresetNeutralAndClampedStoredSets)
{
    FxChromAbber effect;
    effect.InitParams(false);
    EXPECT_TRUE(effect.IsNeutral());
    GParamSet params;
    // 101 is just past the upper limit and the next value lies far below the lower one; both must
    // land on the nearest limit.
    params.SetInt("Value", 101);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Value, 100);
    params.SetInt("Value", -1 << 30);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Value, -100);
    // A value no preset uses, set before each call, shows whether the call wrote anything: preset
    // 0 replaces it with -100, preset 1 leaves it at 5.
    effect.Value = 5;
    effect.SelectPreset(0);
    EXPECT_EQ(effect.Value, -100);
    effect.Value = 5;
    effect.SelectPreset(1);
    EXPECT_EQ(effect.Value, 5);
    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());
    // The range in the table has to agree with the limits that loading clamps to.
    EXPECT_EQ(colourcheck::TableAsReadByScript(effect), "size=96 version=1 id=56 count=1\n"
                                                        "int -100 100 0 Effect\n");
}

TEST(FxChromAbber, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxChromAbber effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxChromAbberDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Chromatic Aberration");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Effect:");
    EXPECT_EQ(panel->ValBar->GetMin(), -100);
    EXPECT_EQ(panel->ValBar->GetMax(), 100);
    // From effect to panel: writing the field moves nothing until UpdatePanel runs, and refreshing
    // both controls must not count as a change by the user.
    effect.Value = -64;
    effect.UpdatePanel();
    EXPECT_EQ(panel->ValBar->GetPosition(), -64);
    EXPECT_EQ(panel->ValEdit->GetPosition(), -64);
    EXPECT_EQ(counter.calls, 0);
    // From panel to effect: one move of the bar updates the field and the edit but notifies once,
    // so the two controls do not trigger each other.
    panel->ValBar->SetPosition(20);
    EXPECT_EQ(effect.Value, 20);
    EXPECT_EQ(panel->ValEdit->GetPosition(), 20);
    EXPECT_EQ(counter.calls, 1);

    paneltest::ShowAndShoot(panel, "chromatic-panel.png");
}

} // namespace
