// Brightness, contrast and gamma: the exact tables, identity for identity parameters at every
// level, parameters kept within their ranges, renders, and the panel storing what was typed.
#include "FxBrightContrast.h"
#include "TFxBrightContrastDlg.h"
#include "ToneGammaTable.h"

#include "GFunctor.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TFloatEdit.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "ToneEffectTesting.h"
#include "window.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace
{

using namespace tonetest;

// Checks an effect that sends the colour channels of a picture through two 256-entry tables,
// contrast with brightness first and gamma second. The table tests call the builders directly,
// while the render test composes the same two tables into an expected colour per pixel, so it
// checks how they are applied rather than what they hold. The parameter test feeds out-of-range
// numbers through parameter sets and descriptor tables and expects the nearest limit. The panel
// tests join an effect to its dialog and a counting listener: a refresh must report nothing, a
// change made in the panel must be reported once.
TEST(FxBrightContrastTables, ContrastAndBrightnessCases)
{
    // Contrast 127: a threshold at 128 (128 maps to 256, clamped to 255).
    const std::array<int, 256> hard = FxBrightContrast::BuildContrastTable(127, 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(hard[size_t(i)], i <= 127 ? 0 : 255) << i;
    // Contrast -128: a uniform grey 128.
    for (int v : FxBrightContrast::BuildContrastTable(-128, 0))
        ASSERT_EQ(v, 128);
    // Brightness 255 makes every level white, -255 black.
    for (int v : FxBrightContrast::BuildContrastTable(0, 255))
        ASSERT_EQ(v, 255);
    for (int v : FxBrightContrast::BuildContrastTable(0, -255))
        ASSERT_EQ(v, 0);
    // Contrast 0 is the identity at every level; brightness shifts it with clamping.
    const std::array<int, 256> plain = FxBrightContrast::BuildContrastTable(0, 0);
    const std::array<int, 256> lighter = FxBrightContrast::BuildContrastTable(0, 30);
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ(plain[size_t(i)], i);
        // Levels from 225 up all land on 255 here, since 225 + 30 is the first sum to reach the
        // limit.
        ASSERT_EQ(lighter[size_t(i)], std::min(i + 30, 255));
    }
    // A flatter ramp for -64: from 64 rising to 191 (the fixed-point ramp of 128 levels over 255).
    const std::array<int, 256> flat = FxBrightContrast::BuildContrastTable(-64, 0);
    EXPECT_EQ(flat[0], 64);
    // The slope is 129 * 65536 / 255 = 33153 in 16.16 fixed point, so level 128 gives 64 + 64 =
    // 128 and level 255 gives 64 + 128 = 192. The expected value repeats the integer divisions in
    // this order because both of them drop a remainder.
    EXPECT_EQ(flat[128], 64 + 128 * ((129 * 65536) / 255) / 65536);
    EXPECT_EQ(flat[255], 64 + 255 * ((129 * 65536) / 255) / 65536);
    // Contrast 64: black below 64, white from 192 on, rising between.
    const std::array<int, 256> steep = FxBrightContrast::BuildContrastTable(64, 0);
    EXPECT_EQ(steep[63], 0);
    EXPECT_EQ(steep[64], 0);
    EXPECT_EQ(steep[192], 255);
    // The rise must be strict over the whole ramp, so no two neighbouring levels between 64 and
    // 191 may merge into one.
    for (int i = 65; i < 192; ++i)
        ASSERT_GT(steep[size_t(i)], steep[size_t(i - 1)]) << i;
    // Contrasts outside -128..127 are the nearest of them, never a ramp over a reversed range.
    EXPECT_EQ(FxBrightContrast::BuildContrastTable(500, 0), hard);
    EXPECT_EQ(FxBrightContrast::BuildContrastTable(-500, 0), FxBrightContrast::BuildContrastTable(-128, 0));
}

TEST(FxBrightContrastTables, GammaCases)
{
    // Gamma 1 (and a gamma a hair above, as older sets stored a typed 1) keeps every level.
    for (float gamma : {1.0f, 1.0001f})
    {
        const std::array<int, 256> table = BuildGammaTable(gamma);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(table[size_t(i)], i) << "gamma " << gamma << " level " << i;
    }
    // (64 / 255)^0.5 × 255 = 127.75, truncated.
    EXPECT_EQ(BuildGammaTable(2.0f)[64], 127);
    // The exponent is the inverse of the gamma, so 0.5 squares the level: 128 * 128 / 255 = 64.25,
    // stored as 64.
    EXPECT_EQ(BuildGammaTable(0.5f)[128], int(std::pow(128 / 255.0, 2.0) * 255));
    // 7.0 lies beyond the 2.5 that loading allows, yet the table has to follow the curve for it as
    // well. The builder limits the low end, and the upper limit belongs to the effect's parameter.
    for (float gamma : {0.25f, 0.6f, 1.83f, 2.5f, 7.0f})
    {
        const std::array<int, 256> table = BuildGammaTable(gamma);
        EXPECT_EQ(table[0], 0) << gamma;
        EXPECT_EQ(table[255], 255) << gamma;
        for (int i = 1; i < 256; ++i)
            ASSERT_GE(table[size_t(i)], table[size_t(i - 1)]) << gamma;
        // Within one level of the curve, never above it.
        for (int i = 0; i < 256; ++i)
        {
            const double exact = std::pow(i / 255.0, 1.0 / gamma) * 255.0;
            // The small tolerance covers floating-point differences between this pow and the
            // builder's own calculation. The strict lower bound on the next line then leaves
            // truncation as the accepted way to reach an integer.
            ASSERT_LE(table[size_t(i)], exact + 1e-6) << gamma << " " << i;
            ASSERT_GT(table[size_t(i)], exact - 1.0) << gamma << " " << i;
        }
    }
    // No gamma leaves an entry unset: 0, negatives and not-a-number are the smallest gamma.
    const std::array<int, 256> smallest = BuildGammaTable(0.25f);
    EXPECT_EQ(BuildGammaTable(0.0f), smallest);
    EXPECT_EQ(BuildGammaTable(-3.0f), smallest);
    // Comparisons with not-a-number are false, so a plain "less than the minimum" test would let
    // it through. It needs handling that catches it as well.
    EXPECT_EQ(BuildGammaTable(std::numeric_limits<float>::quiet_NaN()), smallest);
}

class FxBrightContrastTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        effect.InitParams(false);
        FillRamps(source);
        FillMask(mask);
    }

    // Members are initialised in the order they are declared, so this one must stay above the two
    // maps: it selects the pixel memory before they are constructed. The comma expression merely
    // gives the call a value to store.
    bool m_memory = (testenv::UsePixelMemory(), true);
    FxBrightContrast effect;
    PixMapARGB32 source{GPoint(kWidth, kHeight)};
    PixChannel mask{GPoint(kWidth, kHeight)};
};

TEST_F(FxBrightContrastTest, WholeTilesMaskAlphaAndCopy)
{
    struct Case
    {
        int brightness, contrast;
        float gamma;
    } cases[] = {{0, 127, 1.0f}, {-40, 30, 1.83f}, {90, -70, 0.4f}, {0, 0, 2.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.brightness << "/" << c.contrast << "/" << c.gamma);
        effect.Brightness = c.brightness;
        effect.Contrast = c.contrast;
        effect.Gamma = c.gamma;
        // BuildContrastTable takes the contrast first, while the case rows above list the
        // brightness first.
        const std::array<int, 256> first = FxBrightContrast::BuildContrastTable(c.contrast, c.brightness);
        const std::array<int, 256> second = BuildGammaTable(c.gamma);
        // The order matters: the contrast result is the index into the gamma table, which is why
        // it has to stay within 0..255. In the last case level 64 stays 64 in the first table and
        // becomes 127 in the second.
        auto level = [&](uint32_t v) { return uint32_t(second[size_t(first[v])]); };
        CheckRender(effect, source, mask,
                    [&](uint32_t p)
                    { return level(p >> 16 & 0xFF) << 16 | level(p >> 8 & 0xFF) << 8 | level(p & 0xFF); });
    }
    // The effect still holds the last case, gamma 2, so a copy that kept its initial parameters
    // would render differently.
    FxBrightContrast copy;
    copy.InitParams(false);
    CheckCopyRendersAlike(effect, copy, source);
}

TEST_F(FxBrightContrastTest, AGammaAHairAboveOneChangesNoPixel)
{
    effect.Gamma = 1.0001f;
    // The gamma is not neutral by the effect's own test, so the unchanged pixels below have to
    // come from a table that is the identity, not from parameters counted as neutral.
    EXPECT_FALSE(effect.IsNeutral());
    const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
    const std::vector<uint32_t> in = Pixels(source);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i] & 0xFFFFFF, in[i] & 0xFFFFFF) << i;
}

TEST(FxBrightContrast, ParametersAreKeptWithinTheirRanges)
{
    FxBrightContrast effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.GetInfoPair(), std::make_pair(0, 1));
    EXPECT_TRUE(effect.IsNeutral());

    GParamSet params;
    params.SetInt("Brightness", 999);
    params.SetInt("Contrast", -999);
    params.SetFloat("Gamma", 0.0f);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Brightness, 255);
    EXPECT_EQ(effect.Contrast, -128);
    EXPECT_EQ(effect.Gamma, 0.25f);
    // The set is reused, so the brightness of 999 is still in it. The contrast of 128 tests the
    // value just one past its upper limit, and the gamma tests a value that has no nearest limit.
    params.SetFloat("Gamma", std::numeric_limits<float>::quiet_NaN());
    params.SetInt("Contrast", 128);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Gamma, 0.25f);
    EXPECT_EQ(effect.Contrast, 127);
    params.SetFloat("Gamma", 9.0f);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Gamma, 2.5f);

    // Stored as they are: a gamma of 1 stays exactly 1.
    effect.ResetParams();
    effect.Brightness = -12;
    GParamSet saved;
    effect.SaveParamsToSet(saved);
    // Starts at 0 so that a read which left the variable alone could not pass as the stored 1.
    float gamma = 0;
    EXPECT_TRUE(saved.GetFloat(GString("Gamma"), gamma));
    // Exact equality is needed, because a gamma of 1.0001 already stops the effect from being
    // neutral.
    EXPECT_EQ(gamma, 1.0f);
    FxBrightContrast back;
    back.InitParams(false);
    back.LoadParamsFromSet(saved);
    EXPECT_EQ(back.Brightness, -12);
    EXPECT_EQ(back.Contrast, 0);
    EXPECT_EQ(back.Gamma, 1.0f);

    effect.SelectPreset(0);
    EXPECT_EQ(effect.Brightness, 7);
    EXPECT_EQ(effect.Contrast, 12);
    EXPECT_EQ(effect.Gamma, 1.83f);
    // Preset 0 left 7 and 12 behind, so the zeros below show that a preset also writes the
    // parameters it holds at their neutral values.
    effect.SelectPreset(1);
    EXPECT_EQ(effect.Brightness, 0);
    EXPECT_EQ(effect.Contrast, 0);
    EXPECT_FLOAT_EQ(effect.Gamma, 1.5f);
    EXPECT_FALSE(effect.IsNeutral());
    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());

    // The descriptor order is contrast, brightness, gamma, and the indices passed to SetValue
    // below follow it. Gamma travels as a whole number of hundredths, so its 100 stands for 1.0.
    EXPECT_EQ(ReadDescriptors(effect, "brightcontrast-table"), "size=256 version=1 id=6 count=3\n"
                                                               "int -127 128 0 Contrast\n"
                                                               "int -255 255 0 Brightness\n"
                                                               "int 0 250 100 Gamma\n");
    std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    // 128 is allowed by the descriptor's range but is one above what the parameter holds, so
    // taking it must give 127. In the same way the gamma of 10 hundredths is raised from 0.1 to
    // 0.25.
    table->SetValue(0, 128);
    table->SetValue(1, -20);
    table->SetValue(2, 10);
    effect.TakeDescriptorValues(*table);
    EXPECT_EQ(effect.Contrast, 127);
    EXPECT_EQ(effect.Brightness, -20);
    EXPECT_EQ(effect.Gamma, 0.25f);
    table->SetValue(2, 183);
    effect.TakeDescriptorValues(*table);
    EXPECT_FLOAT_EQ(effect.Gamma, 1.83f);
}

class FxBrightContrastPanel : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        display::UseHeadless();
        testenv::UsePixelMemory();
        g_skinColors[kDialogBgColor] = GColor(0xD4D0C8u);
        effect.InitParams(false);
        // The effect owns the listener, which keeps a plain pointer to this fixture. That holds
        // because the effect is a member and goes away with the fixture.
        effect.SetListener(std::make_unique<GFunctor1_void<FxBrightContrastPanel, Effect*>>(
            this, &FxBrightContrastPanel::Told));
        panel = dynamic_cast<TFxBrightContrastDlg*>(effect.GetPanel());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // panel without checking it again.
        ASSERT_NE(panel, nullptr);
    }

    void Told(Effect*) { ++told; }

    void Pump()
    {
        MSG msg;
        // Stops as soon as the queue is empty. The cap ends the loop even if handling one message
        // keeps posting another.
        for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    // Types the text into the gamma edit and leaves it, as the user does.
    void TypeGamma(const char* text)
    {
        panel->Show();
        SetActiveWindow(panel->GetHandle());
        // The gamma edit must have the focus before its text is set, so that moving on to
        // BrightEdit really leaves it. The second Pump handles what this has queued before the
        // caller looks at the effect.
        panel->GammaEdit->SetFocus();
        Pump();
        panel->GammaEdit->SetText(text);
        panel->BrightEdit->SetFocus();
        Pump();
    }

    FxBrightContrast effect;
    TFxBrightContrastDlg* panel = nullptr;
    int told = 0;
};

TEST_F(FxBrightContrastPanel, CaptionsRangesAndTheRefresh)
{
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Brightness/Contrast");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Brightness:");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Contrast:");
    EXPECT_EQ(std::string(panel->Label3->GetCaption().c_str()), "Gamma:");
    EXPECT_EQ(panel->BrightBar->GetMin(), -255);
    EXPECT_EQ(panel->BrightBar->GetMax(), 255);
    EXPECT_EQ(panel->ContrastBar->GetMin(), -128);
    EXPECT_EQ(panel->ContrastBar->GetMax(), 127);
    EXPECT_EQ(panel->GammaBar->GetMin(), 25);
    EXPECT_EQ(panel->GammaBar->GetMax(), 250);

    // The refresh shows the parameters and rewrites none (1.837 is no whole hundredth).
    effect.Brightness = 33;
    effect.Contrast = -20;
    effect.Gamma = 1.837f;
    effect.UpdatePanel();
    EXPECT_EQ(panel->BrightBar->GetPosition(), 33);
    EXPECT_EQ(panel->BrightEdit->GetPosition(), 33);
    EXPECT_EQ(panel->ContrastBar->GetPosition(), -20);
    EXPECT_EQ(panel->ContrastEdit->GetPosition(), -20);
    // 1.837 is 183.7 hundredths and the bar cuts it to 183, while the edit shows the full value.
    // If moving the bar during a refresh wrote back, the gamma would now be 1.83 and the listener
    // would have been told.
    EXPECT_EQ(panel->GammaBar->GetPosition(), 183);
    EXPECT_EQ(panel->GammaEdit->GetPosition(), 1.837f);
    EXPECT_EQ(effect.Gamma, 1.837f);
    EXPECT_EQ(told, 0);

    // The bars write the parameters, their edits follow, the listener hears of it.
    panel->GammaBar->SetPosition(150);
    EXPECT_FLOAT_EQ(effect.Gamma, 1.5f);
    EXPECT_FLOAT_EQ(panel->GammaEdit->GetPosition(), 1.5f);
    panel->ContrastBar->SetPosition(100);
    EXPECT_EQ(effect.Contrast, 100);
    EXPECT_EQ(panel->ContrastEdit->GetPosition(), 100);
    // One report per moved bar: the edits that follow a bar must not report the same change a
    // second time.
    EXPECT_EQ(told, 2);

    paneltest::ShowAndShoot(panel, "brightcontrast-panel.png");
}

TEST_F(FxBrightContrastPanel, ATyped1KeepsTheEffectNeutral)
{
    // Moves the gamma away from 1 first, so that typing 1 is a real change.
    panel->GammaBar->SetPosition(150);
    ASSERT_FLOAT_EQ(effect.Gamma, 1.5f);
    TypeGamma("1");
    EXPECT_EQ(effect.Gamma, 1.0f);
    EXPECT_EQ(panel->GammaBar->GetPosition(), 100);
    EXPECT_TRUE(effect.IsNeutral());
    // Any typed value stays as typed, not cut to the bar's hundredths.
    TypeGamma("1.237");
    EXPECT_EQ(effect.Gamma, 1.237f);
    // The bar can hold just 123 of 123.7 hundredths, and its move must not feed 1.23 back into the
    // effect.
    EXPECT_EQ(panel->GammaBar->GetPosition(), 123);
    // Counts the bar move and the two typed values, one report for each.
    EXPECT_EQ(told, 3);
    panel->Hide();
}

} // namespace
