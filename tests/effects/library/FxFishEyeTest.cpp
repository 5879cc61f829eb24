// The fish-eye perspective: sample positions of its radial mapping, the centre kept, no background
// for a bulge and black outside for a negative strength, masked-out pixels left exactly as they were,
// the same bytes in any tiling, the margin, its parameters and panel.
#include "FxFishEye.h"
#include "TFxFishEyeDlg.h"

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

using radialcheck::At;

// Each case renders one pixel and compares it with the source read at a sample position worked out
// by hand. The offset from the centre is scaled by k × (d / R)² + (1 − k), so the scale grows from
// 1 − k at the centre to 1 at distance R.
TEST(FxFishEye, SamplesWhereTheRadialMappingSays)
{
    // 200 × 200, Value 50: k = 50 × 7.3 / 750 = 0.48667 and R the half diagonal 141.42. (170, 100)
    // samples at 100 + 70 × (0.48667 × 0.245 + 0.51333) = 144.28; (40, 130) at (62.63, 118.685).
    // Value −50 takes R = 100: the corner samples at 100 − 141.42 × 0.51333 / √2 = 48.67.
    struct Case
    {
        // For (40, 130) the offset is (−60, 30): d² / R² = 4500 / 20000 = 0.225, the scale is
        // 0.48667 × 0.225 + 0.51333 = 0.6228, and the sample lies at 100 − 37.37 and 100 + 18.685.
        int value, x, y;
        // Red follows the sample's x and green its y: (170, 100) and (100, 100) both sample row
        // 100 and both expect green 28, while the corner case samples at 48.67 on both axes and
        // expects 116 twice.
        uint32_t expected;
    } cases[] = {
        {50, 170, 100, 0xFF000000u | 113u << 16 | 28u << 8 | 77u},
        {50, 40, 130, 0xFF000000u | 214u << 16 | 158u << 8 | 77u},
        {-50, 0, 0, 0xFF000000u | 116u << 16 | 116u << 8 | 77u},
        {100, 100, 100, 0xFF000000u | 28u << 16 | 28u << 8 | 77u},
    };
    const PixMapARGB32 source = radialcheck::PositionRamps(200, 200);
    FxFishEye effect;
    effect.InitParams(false);
    for (const Case& c : cases)
    {
        effect.Value = c.value;
        // The rectangle covers just the tested pixel, yet the result is still addressed by its
        // place in the 200 pixel wide picture.
        const std::vector<uint32_t> out =
            tonetest::Render(effect, source, {GRect(c.x, c.y, c.x + 1, c.y + 1)}, nullptr);
        EXPECT_EQ(At(out, 200, c.x, c.y), c.expected) << c.value << " at " << c.x << "," << c.y;
    }
}

TEST(FxFishEye, TheCentreStaysABulgeShowsNoBackgroundAndAPinchShowsBlack)
{
    // With all channels raised to at least 0x40, no blend of source pixels can be darker than
    // that, so a darker pixel has to be background.
    PixMapARGB32 source = radialcheck::RandomPicture(120, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            *source.GetPixelPtr(x, y) |= 0xFF404040u;
    FxFishEye effect;
    effect.InitParams(false);
    for (int value : {1, 37, 100, -100})
    {
        effect.Value = value;
        const std::vector<uint32_t> out = tonetest::RenderWhole(effect, source, nullptr);
        // The centre's offset is zero, so no strength can move its sample position.
        EXPECT_EQ(At(out, 120, 60, 40), *source.GetPixelPtr(60, 40)) << value;
        // A pixel with all three channels at 0x40 or more is never below 0x404040 and is not
        // counted; background black meets both halves of the condition.
        int black = 0;
        for (uint32_t p : out)
            black += (p & 0xFFFFFF) < 0x404040 && ((p & 0xFF) < 0x40 || (p >> 8 & 0xFF) < 0x40);
        if (value > 0)
        {
            EXPECT_EQ(black, 0) << value;
        }
        else
        {
            // Reached for −100 alone: the corner, farthest from the centre, samples outside the
            // picture and has to be opaque black.
            EXPECT_EQ(out[0], 0xFF000000u);
        }
    }
}

TEST(FxFishEye, MaskedOutPixelsStayExactlyAsTheyWereTransparentOnesToo)
{
    // Alpha is cleared but the colours are kept, so a render that rewrote masked-out pixels as
    // opaque, or dropped the colour under zero alpha, would show up in the full 32-bit comparison.
    PixMapARGB32 source = radialcheck::RandomPicture(90, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 90; ++x)
            *source.GetPixelPtr(x, y) &= 0x00FFFFFFu;
    PixChannel mask(source.GetSize());
    tonetest::FillMask(mask);
    FxFishEye effect;
    effect.InitParams(false);
    effect.Value = 80;
    const std::vector<uint32_t> out = tonetest::RenderWhole(effect, source, &mask);
    const std::vector<uint32_t> in = tonetest::Pixels(source);
    int closed = 0;
    for (size_t i = 0; i < out.size(); ++i)
        if (mask.GetBits()[i] == 0)
        {
            ++closed;
            ASSERT_EQ(out[i], in[i]) << "pixel " << i;
        }
    // Guards the loop above: with hardly any closed mask pixels it would pass without having
    // compared anything.
    EXPECT_GT(closed, 100);
}

TEST(FxFishEye, TheSameBytesInEveryTilingWithAndWithoutMaskAndInACopy)
{
    const PixMapARGB32 source = radialcheck::RandomPicture(tonetest::kWidth, tonetest::kHeight);
    FxFishEye effect;
    effect.InitParams(false);
    // One bulge and one pinch, since the sign of the strength chooses a different radius and
    // decides whether background appears.
    for (int value : {64, -30})
    {
        effect.Value = value;
        radialcheck::CheckRender(effect, source, radialcheck::WholeSourcePixel, true,
                                 tonetest::kWidth * tonetest::kHeight / 2);
    }
}

TEST(FxFishEye, OnlyRectanglesOfMoreThan160000PixelsReportProgressAndACancelLeavesThePicture)
{
    // A strength is set because the effect counts as neutral at its default of 0.
    colourcheck::CheckRowProgress<FxFishEye>([](FxFishEye& e) { e.Value = 30; });
}

TEST(FxFishEye, ParametersMarginNeutralAndClampedStoredSets)
{
    FxFishEye effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.Value, 0);
    EXPECT_TRUE(effect.IsNeutral());
    effect.Value = 33;
    // The sides differ on purpose: half the height would give 300 × 33 × 0.01 = 99, so 165 in both
    // places shows that the longer side sets both margins.
    const GPoint size(1001, 600);
    // 1001 / 2 = 500, × 33 × 0.01 = 165.
    EXPECT_EQ(effect.GetMargin(&size), std::make_pair(165, 165));
    // A negative strength pulls the picture inwards: no margin, never a negative one.
    effect.Value = -40;
    EXPECT_EQ(effect.GetMargin(&size), std::make_pair(0, 0));
    effect.Value = 33;

    GParamSet params;
    params.SetInt("Value", 700);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Value, 100);
    params.SetInt("Value", -700);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Value, -100);
    // The last load left −100 here, so a value inside the range is set before the round trip; 12
    // also differs from the default that the second effect starts with.
    effect.Value = 12;
    GParamSet saved;
    effect.SaveParamsToSet(saved);
    FxFishEye other;
    other.InitParams(false);
    other.LoadParamsFromSet(saved);
    EXPECT_EQ(other.Value, 12);
    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());

    // The table has to agree with the checks above: the limits −100 and 100 are those that stored
    // values were clamped to, and 0 is the value InitParams sets.
    EXPECT_EQ(colourcheck::TableAsReadByScript(effect), "size=96 version=1 id=58 count=1\n"
                                                        "int -100 100 0 Effect\n");
}

TEST(FxFishEye, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxFishEye effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxFishEyeDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Fisheye perspective");
    EXPECT_EQ(std::string(panel->Label5->GetCaption().c_str()), "Effect:");
    EXPECT_EQ(panel->HorzBar->GetMin(), 0);
    EXPECT_EQ(panel->HorzBar->GetMax(), 100);
    effect.Value = 64;
    effect.UpdatePanel();
    EXPECT_EQ(panel->HorzBar->GetPosition(), 64);
    EXPECT_EQ(panel->HorzEdit->GetPosition(), 64);
    // Refreshing the panel moves its bar and edit, but this must not come back as a change made by
    // the user.
    EXPECT_EQ(counter.calls, 0);
    // A negative strength from a stored set survives a refresh of the panel, whose bar starts at 0.
    effect.Value = -30;
    effect.UpdatePanel();
    EXPECT_EQ(effect.Value, -30);
    EXPECT_EQ(panel->HorzBar->GetPosition(), 0);
    panel->HorzBar->SetPosition(5);
    EXPECT_EQ(effect.Value, 5);
    EXPECT_EQ(panel->HorzEdit->GetPosition(), 5);
    // Moving the bar also updates the edit, and the two together may report just one change.
    EXPECT_EQ(counter.calls, 1);

    paneltest::ShowAndShoot(panel, "fisheye-panel.png");
}

} // namespace
