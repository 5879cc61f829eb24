// Colorize: the ramp from black through the colour to white indexed by the largest channel, the
// colour as stored and as the descriptor table gives it, and the panel's swatch.
#include "FxColorize.h"
#include "TFxColorizeDlg.h"

#include "ColourEffectCheck.h"
#include "GFunctor.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TBitBtn.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TLabel.h"
#include "window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{

using namespace colourcheck;

FxColorize& AsColorize(Effect& effect)
{
    return dynamic_cast<FxColorize&>(effect);
}

// The ramp of one channel value by its two straight pieces, in real numbers truncated.
uint32_t Ramp(uint32_t m, uint32_t v)
{
    if (m < 128)
        return uint32_t(double(m) * v / 128.0);
    const double k = m - 128.0;
    return uint32_t((v * (127.0 - k) + 255.0 * k) / 127.0 + 1e-9);
}

TEST(FxColorize, EveryPixelTakesTheRampEntryOfItsLargestChannel)
{
    std::unique_ptr<Effect> effect = Make(kEffectIdColorize);
    ASSERT_NE(effect, nullptr);
    for (uint32_t colour : {0x80503Cu, 0xFFFFFFu, 0x000000u, 0x12FE7Au, 0x808080u})
    {
        AsColorize(*effect).Color = colour;
        CheckRender(
            *effect,
            [&](uint32_t s)
            {
                const uint32_t m = std::max({Red(s), Green(s), Blue(s)});
                return Rgb(Ramp(m, Red(colour)), Ramp(m, Green(colour)), Ramp(m, Blue(colour)));
            },
            "colour " + std::to_string(colour));
    }
}

TEST(FxColorize, TheCasesOfTheRamp)
{
    const uint32_t colours[] = {0x80503Cu, 0x12FE7Au, 0xFFFFFFu, 0x010203u};
    for (uint32_t colour : colours)
    {
        for (int c = 0; c < 3; ++c)
        {
            const uint32_t v = colour >> (8 * c) & 0xFF;
            // Black stays black and white white; entry 128 is the colour; 127 is v × 127 / 128.
            EXPECT_EQ(FxColorize::RampEntry(0, v), 0u);
            EXPECT_EQ(FxColorize::RampEntry(255, v), 255u);
            EXPECT_EQ(FxColorize::RampEntry(128, v), v);
            EXPECT_EQ(FxColorize::RampEntry(127, v), v * 127 / 128);
        }
    }
    // White: grey levels of about twice the index below 128, white from 128 on.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(FxColorize::RampEntry(i, 255), i < 128 ? uint32_t(255 * i / 128) : 255u) << i;

    std::unique_ptr<Effect> effect = Make(kEffectIdColorize);
    ASSERT_NE(effect, nullptr);
    FxColorize& colorize = AsColorize(*effect);
    EXPECT_EQ(colorize.Color, 0x80503Cu);
    Pictures p;
    const std::vector<uint32_t> out = p.RenderWhole(colorize);
    // The grey of 128 and pure red, green and blue of 128 take exactly the colour.
    EXPECT_EQ(out[128] & 0xFFFFFF, 0x80503Cu);
    EXPECT_EQ(out[kWidth + 128] & 0xFFFFFF, 0x80503Cu);
    EXPECT_EQ(out[2 * kWidth + 128] & 0xFFFFFF, 0x80503Cu);
    EXPECT_EQ(out[3 * kWidth + 128] & 0xFFFFFF, 0x80503Cu);
    EXPECT_EQ(out[0] & 0xFFFFFF, 0u);
    EXPECT_EQ(out[255] & 0xFFFFFF, 0xFFFFFFu);

    // Mid grey as the colour leaves every grey level as it was.
    colorize.Color = 0x808080;
    const std::vector<uint32_t> grey = p.RenderWhole(colorize);
    for (uint32_t level = 0; level < 256; ++level)
        EXPECT_EQ(grey[level] & 0xFFFFFF, level * 0x010101u) << level;
}

TEST(FxColorize, ParametersNamesAndStoredSets)
{
    std::unique_ptr<Effect> effect = Make(kEffectIdColorize);
    ASSERT_NE(effect, nullptr);
    FxColorize& colorize = AsColorize(*effect);
    EXPECT_EQ(colorize.GetInfoPair(), std::make_pair(0, 1));
    EXPECT_FALSE(colorize.IsNeutral());
    EXPECT_FALSE(colorize.SetNeutralParams());

    // A colour with the dialog's alpha byte keeps only red, green and blue.
    GParamSet params;
    params.SetInt("Color", int(0xFF20A0E0u));
    colorize.LoadParamsFromSet(params);
    EXPECT_EQ(colorize.Color, 0x20A0E0u);
    GParamSet saved;
    colorize.SaveParamsToSet(saved);
    int stored = 0;
    ASSERT_TRUE(saved.GetInt(GString("Color"), stored));
    EXPECT_EQ(stored, 0x20A0E0);
    colorize.LoadParamsFromSet(GParamSet());
    EXPECT_EQ(colorize.Color, 0x20A0E0u);

    colorize.SelectPreset(0);
    EXPECT_EQ(colorize.Color, 0x80503Cu);

    std::optional<EffectParamTable> table = colorize.GetParamDescriptors();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->ToBytes().size(), 256u);
    ASSERT_EQ(table->GetCount(), 3);
    EXPECT_EQ(table->GetEntry(0).value, 128);
    EXPECT_EQ(table->GetEntry(1).value, 80);
    EXPECT_EQ(table->GetEntry(2).value, 60);
    EXPECT_EQ(std::string(table->GetEntry(2).label.data()), "Blue");
    table->SetValue(0, 1);
    table->SetValue(1, 300);
    table->SetValue(2, 3);
    colorize.TakeDescriptorValues(*table);
    EXPECT_EQ(colorize.Color, 0x01FF03u);
}

TEST(FxColorize, ThePanelShowsTheColourInItsSwatch)
{
    paneltest::UseLightHeadlessDisplay();
    std::unique_ptr<Effect> effect = Make(kEffectIdColorize);
    ASSERT_NE(effect, nullptr);
    FxColorize& colorize = AsColorize(*effect);
    auto* panel = dynamic_cast<TFxColorizeDlg*>(colorize.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Dye");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Color:");

    colorize.Color = 0x2080E0;
    colorize.UpdatePanel();
    const uint32_t expected = panel->GammaCorrectColor(0x2080E0);
    TBitmap* glyph = panel->ColorButton->GetGlyph();
    ASSERT_NE(glyph, nullptr);
    // Window order: red in the low byte.
    const TColor pixel = glyph->GetCanvas()->GetPixels(10, 8);
    EXPECT_EQ(uint32_t(pixel) & 0xFFFFFF,
              (expected >> 16 & 0xFF) | (expected & 0xFF00) | (expected & 0xFF) << 16);

    paneltest::ShowAndShoot(panel, "colorize-panel.png");
}

TEST(FxColorize, OnlyLargeRectanglesReportProgressAndACancelLeavesThePicture)
{
    CheckRowProgress<FxColorize>([](FxColorize& e) { e.Color = 0x336699; });
}

} // namespace
