// The barrel and pincushion correction: sample positions of the radial mapping, the centre kept,
// the radius that keeps the background out or lets it in, masked-out pixels left exactly as they
// were (transparent ones too), the same bytes in any tiling, its parameters and panel, and
// ImageMagick's barrel distortion with the matching coefficients.
#include "FxBarrelPin.h"
#include "TFxBarrelPinDlg.h"

#include "GFunctor.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "RadialEffectCheck.h"
#include "SkinColors.h"
#include "TBitBtn.h"
#include "TCheckBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using radialcheck::At;

TEST(FxBarrelPin, SamplesWhereTheRadialMappingSays)
{
    // 200 × 200: centre (100, 100). Value 75 gives s = 0.1 and R = 100, so (150, 100) samples at
    // 100 + 50 × (0.1 × 0.25 + 0.9) = 146.25 and (100, 20) at row 100 − 80 × 0.964 = 22.88; the
    // corner lies at distance 1.41 R and samples at (−10, −10), outside. Value −75 (s = −0.1)
    // takes the half diagonal as R: (150, 100) samples at 100 + 50 × (−0.0125 + 1.1) = 154.375.
    // Red and green of the ramps are 7 × (position mod 32), mixed by the fraction and truncated.
    struct Case
    {
        int value;
        bool avoidBorders;
        int x, y;
        uint32_t expected;
    } cases[] = {
        {75, false, 150, 100, 0xFF000000u | 127u << 16 | 28u << 8 | 77u},
        {75, false, 100, 20, 0xFF000000u | 28u << 16 | 160u << 8 | 77u},
        {75, false, 0, 0, 0xFF00FF00u},
        {-75, false, 150, 100, 0xFF000000u | 184u << 16 | 28u << 8 | 77u},
        // Barrel with borders avoided: R = the half diagonal, the corner samples the corner.
        {75, true, 0, 0, 0xFF000000u | 0u << 16 | 0u << 8 | 77u},
    };
    const PixMapARGB32 source = radialcheck::PositionRamps(200, 200);
    FxBarrelPin effect;
    effect.InitParams(false);
    effect.Color = 0x00FF00;
    for (const Case& c : cases)
    {
        effect.Value = c.value;
        effect.AvoidBorders = c.avoidBorders;
        const std::vector<uint32_t> out =
            tonetest::Render(effect, source, {GRect(c.x, c.y, c.x + 1, c.y + 1)}, nullptr);
        EXPECT_EQ(At(out, 200, c.x, c.y), c.expected) << c.value << " at " << c.x << "," << c.y;
    }
}

TEST(FxBarrelPin, TheCentreOfAnEvenPictureKeepsItsColourAndBordersShowOnlyWhereTheRadiusLetsThem)
{
    const PixMapARGB32 source = radialcheck::RandomPicture(120, 80);
    // No source pixel is the background, so any background in the result was sampled outside. A
    // pincushion with the half diagonal samples beyond the sides; with half the smaller side it does not.
    PixMapARGB32 dim(source.GetSize());
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            *dim.GetPixelPtr(x, y) = (*source.GetPixelPtr(x, y) & 0x7F7F7F7Fu) | 0xFF000000u;
    FxBarrelPin effect;
    effect.InitParams(false);
    effect.Color = 0xFFFFFF;
    struct Case
    {
        int value;
        bool avoidBorders;
        bool backgroundShows;
    } cases[] = {
        {100, true, false}, {100, false, true}, {1, false, false}, {-100, false, true}, {-100, true, false}};
    for (const Case& c : cases)
    {
        effect.Value = c.value;
        effect.AvoidBorders = c.avoidBorders;
        const std::vector<uint32_t> out = tonetest::RenderWhole(effect, dim, nullptr);
        EXPECT_EQ(At(out, 120, 60, 40), *dim.GetPixelPtr(60, 40)) << c.value;
        int background = 0;
        for (uint32_t p : out)
            background += p == 0xFFFFFFFFu;
        EXPECT_EQ(background > 0, c.backgroundShows) << c.value << (c.avoidBorders ? " avoiding" : "");
        if (c.backgroundShows && c.value > 0)
        {
            EXPECT_EQ(out[0], 0xFFFFFFFFu);
        }
    }
}

TEST(FxBarrelPin, MaskedOutPixelsStayExactlyAsTheyWereTransparentOnesToo)
{
    // A transparent object: every source pixel has alpha 0. Outside the mask nothing may become
    // opaque.
    PixMapARGB32 source = radialcheck::RandomPicture(90, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 90; ++x)
            *source.GetPixelPtr(x, y) &= 0x00FFFFFFu;
    PixChannel mask(source.GetSize());
    tonetest::FillMask(mask);
    FxBarrelPin effect;
    effect.InitParams(false);
    effect.Value = 60;
    const std::vector<uint32_t> out = tonetest::RenderWhole(effect, source, &mask);
    int closed = 0;
    for (size_t i = 0; i < out.size(); ++i)
        if (mask.GetBits()[i] == 0)
        {
            ++closed;
            ASSERT_EQ(out[i], tonetest::Pixels(source)[i]) << "pixel " << i;
        }
    EXPECT_GT(closed, 100);
}

TEST(FxBarrelPin, TheSameBytesInEveryTilingWithAndWithoutMaskAndInACopy)
{
    const PixMapARGB32 source = radialcheck::RandomPicture(tonetest::kWidth, tonetest::kHeight);
    FxBarrelPin effect;
    effect.InitParams(false);
    for (const auto& [value, avoid] : {std::pair{73, false}, std::pair{-41, true}})
    {
        effect.Value = value;
        effect.AvoidBorders = avoid;
        effect.Color = 0x123456;
        radialcheck::CheckRender(effect, source, radialcheck::WholeSourcePixel, true,
                                 tonetest::kWidth * tonetest::kHeight / 2);
    }
}

TEST(FxBarrelPin, OnlyRectanglesOfMoreThan160000PixelsReportProgressAndACancelLeavesThePicture)
{
    colourcheck::CheckRowProgress<FxBarrelPin>([](FxBarrelPin& e) { e.Value = 30; });
}

TEST(FxBarrelPin, ParametersNamesNeutralAndClampedStoredSets)
{
    FxBarrelPin effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.Value, 0);
    EXPECT_FALSE(effect.AvoidBorders);
    EXPECT_EQ(effect.Color, 0xFFFFFFu);
    EXPECT_TRUE(effect.IsNeutral());

    GParamSet params;
    params.SetInt("Value", 250);
    params.SetBool("AvoidBorders", true);
    params.SetInt("Color", int(0xFF102030u));
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Value, 100);
    EXPECT_TRUE(effect.AvoidBorders);
    EXPECT_EQ(effect.Color, 0x102030u);
    params.SetInt("Value", -1000);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Value, -100);

    effect.Value = -37;
    effect.Color = 0x445566;
    GParamSet saved;
    effect.SaveParamsToSet(saved);
    FxBarrelPin other;
    other.InitParams(false);
    other.LoadParamsFromSet(saved);
    EXPECT_EQ(other.Value, -37);
    EXPECT_TRUE(other.AvoidBorders);
    EXPECT_EQ(other.Color, 0x445566u);

    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());
}

TEST(FxBarrelPin, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxBarrelPin effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxBarrelPinDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Barrel/Pincushion Correction");
    EXPECT_EQ(std::string(panel->Label5->GetCaption().c_str()), "Effect:");
    EXPECT_EQ(std::string(panel->BorderBox->GetCaption().c_str()), "Avoid borders");
    EXPECT_EQ(std::string(panel->Label7->GetCaption().c_str()), "Background:");
    EXPECT_EQ(panel->HorzBar->GetMin(), -100);
    EXPECT_EQ(panel->HorzBar->GetMax(), 100);

    effect.Value = -64;
    effect.AvoidBorders = false;
    effect.UpdatePanel();
    EXPECT_EQ(panel->HorzBar->GetPosition(), -64);
    EXPECT_EQ(panel->HorzEdit->GetPosition(), -64);
    // The box shows the negation of the switch.
    EXPECT_TRUE(panel->BorderBox->GetChecked());
    EXPECT_EQ(counter.calls, 0);

    panel->HorzBar->SetPosition(35);
    EXPECT_EQ(effect.Value, 35);
    EXPECT_EQ(panel->HorzEdit->GetPosition(), 35);
    panel->BorderBox->SetChecked(false);
    panel->BorderBox->OnClick(panel->BorderBox);
    EXPECT_TRUE(effect.AvoidBorders);
    EXPECT_GE(counter.calls, 2);

    paneltest::ShowAndShoot(panel, "barrel-panel.png");
}

TEST(FxBarrelPinImageMagick, WithinACoupleOfLevelsOfTheBarrelDistortionWithMatchingCoefficients)
{
    REQUIRE_TOOLS("convert-im6.q16");
    // A smooth photo: the rose enlarged, 210 × 138.
    const std::string input = "rose: -resize 300%";
    const std::string size = tonetest::ImageMagickSize("rose: -resize 300%");
    ASSERT_EQ(size, "210x138");
    const int w = 210, h = 138;
    const std::string rgb = tonetest::ImageMagickRgb(input);
    ASSERT_EQ(rgb.size(), size_t(w * h * 3));
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(w, h));
    tonetest::FromRgb(source, rgb);

    // ImageMagick takes the source radius r·(A r³ + B r² + C r + D), r in units of half the smaller
    // side; ours is R·v·(s v² + 1 − s) with v = d / R, that is B = s (half-side / R)², D = 1 − s. Its
    // pixel centres lie at +0.5, hence the centre half a pixel on.
    const double halfSide = h * 0.5, halfDiagonal = std::sqrt(105.0 * 105.0 + 69.0 * 69.0);
    struct Case
    {
        int value;
        bool avoidBorders;
        double radius;
    } cases[] = {
        {50, false, halfSide}, {-50, false, halfDiagonal}, {100, true, halfDiagonal}, {-80, true, halfSide}};
    FxBarrelPin effect;
    effect.InitParams(false);
    effect.Color = 0xFFFFFF;
    for (const Case& c : cases)
    {
        effect.Value = c.value;
        effect.AvoidBorders = c.avoidBorders;
        const double s = c.value / 750.0;
        const double b = s * (halfSide / c.radius) * (halfSide / c.radius);
        char coefficients[160];
        std::snprintf(coefficients, sizeof coefficients, "'0 %.12f 0 %.12f %.1f %.1f'", b, 1 - s,
                      w * 0.5 + 0.5, h * 0.5 + 0.5);
        const std::string theirs = tonetest::ImageMagickRgb(
            input,
            std::string("-background white -virtual-pixel background -distort Barrel ") + coefficients);
        ASSERT_EQ(theirs.size(), rgb.size()) << coefficients;
        const std::vector<uint32_t> ours = tonetest::RenderWhole(effect, source, nullptr);
        double total = 0;
        for (size_t i = 0; i < ours.size(); ++i)
            for (int ch = 0; ch < 3; ++ch)
                total += std::abs(int(ours[i] >> (16 - 8 * ch) & 0xFF) -
                                  int((unsigned char)theirs[i * 3 + size_t(ch)]));
        const double mean = total / double(ours.size() * 3);
        EXPECT_LT(mean, 2.0) << "value " << c.value << " coefficients " << coefficients;
        std::printf("barrel %d: mean difference %.3f\n", c.value, mean);
    }
}

} // namespace
