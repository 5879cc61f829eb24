// The threshold effect: the mean of a pixel against the threshold, its parameters kept within
// their ranges, its panel, and ImageMagick's threshold on grey pictures.
#include "FxThreshold.h"
#include "TFxThresholdDlg.h"

#include "GFunctor.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "ToneEffectTesting.h"
#include "window.h"

#include <cstdlib>
#include <fstream>
#include <memory>

namespace
{

using namespace tonetest;

// Each test gets its own fixture, with the effect back at its defaults and the shared source and
// mask patterns filled in.
class FxThresholdTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        effect.InitParams(false);
        FillSource(source);
        FillMask(mask);
    }

    // The colour a pixel of the given channels takes with the current parameters.
    uint32_t Take(int r, int g, int b)
    {
        // Source alpha is 0xFF and destination alpha 0x7F, so the check on the top byte shows that
        // the destination's alpha is kept. Both checks are EXPECT because ASSERT cannot be used in
        // a function that returns a value.
        PixMapARGB32 one(GPoint(1, 1)), out(GPoint(1, 1));
        *one.GetPixelPtr(0, 0) = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        *out.GetPixelPtr(0, 0) = 0x7F000000u;
        EXPECT_EQ(effect.Apply(GRect(0, 0, 1, 1), out, one, nullptr), kEffectDone);
        const uint32_t c = *out.GetPixelPtr(0, 0);
        EXPECT_EQ(c >> 24, 0x7Fu);
        return c & 0xFFFFFF;
    }

    // Members are initialised in the order they are declared, so this call runs before the effect
    // and the pixmaps below are constructed. Moved lower, it would run after them. The comma
    // expression only gives the call a value to store.
    bool m_memory = (testenv::UsePixelMemory(), true);
    FxThreshold effect;
    PixMapARGB32 source{GPoint(kWidth, kHeight)};
    PixChannel mask{GPoint(kWidth, kHeight)};
};

TEST_F(FxThresholdTest, TheTruncatedMeanAgainstTheThreshold)
{
    struct Case
    {
        int threshold, min, max;
        int r, g, b;
        uint32_t expected;
    };
    // A mean below the threshold takes min, otherwise max. In the crossed rows 90 / 3 = 30 is
    // below 187 and takes min, here 255, while 570 / 3 = 190 takes max, here 0.
    const Case cases[] = {
        {127, 0, 255, 127, 127, 128, 0xFFFFFF},  // 382 / 3 = 127: at the threshold
        {127, 0, 255, 126, 127, 127, 0x000000},  // 380 / 3 = 126
        {127, 0, 255, 0, 0, 255, 0x000000},      // 85
        {0, 10, 200, 0, 0, 0, 0xC8C8C8},         // threshold 0: every pixel the maximum
        {256, 10, 200, 255, 255, 255, 0x0A0A0A}, // threshold 256: every pixel the minimum
        {255, 10, 200, 255, 255, 254, 0x0A0A0A}, // 764 / 3 = 254
        {255, 10, 200, 255, 255, 255, 0xC8C8C8},
        {187, 255, 0, 20, 30, 40, 0xFFFFFF},    // crossed: dark turns white
        {187, 255, 0, 200, 190, 180, 0x000000}, // and light black
    };
    for (const Case& c : cases)
    {
        // The fields are written directly rather than through LoadParamsFromSet, so 256 and a
        // minimum above the maximum arrive as they stand in the table.
        effect.Threshold = c.threshold;
        effect.Min = c.min;
        effect.Max = c.max;
        EXPECT_EQ(Take(c.r, c.g, c.b), c.expected)
            << "threshold " << c.threshold << " pixel " << c.r << "," << c.g << "," << c.b;
    }
}

TEST_F(FxThresholdTest, WholeTilesMaskAlphaAndCopy)
{
    effect.Threshold = 140;
    effect.Min = 30;
    effect.Max = 220;
    CheckRender(effect, source, mask,
                [](uint32_t c)
                {
                    // The three bytes add up to at most 765 and the division drops the remainder:
                    // 419 / 3 = 139 gives 30, 420 / 3 = 140 gives 220. Multiplying by 0x010101
                    // repeats the level in each colour byte, so 30 becomes 0x1E1E1E.
                    const int mean = int((c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF)) / 3;
                    return (mean < 140 ? 30u : 220u) * 0x010101u;
                });
    // The copy starts at the defaults 127, 0 and 255, so if it kept its own values it would render
    // other levels than 30 and 220.
    FxThreshold copy;
    copy.InitParams(false);
    CheckCopyRendersAlike(effect, copy, source);
}

TEST(FxThreshold, ParametersAreKeptWithinTheirRanges)
{
    FxThreshold effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.GetInfoPair(), std::make_pair(0, 1));
    EXPECT_EQ(effect.Max, 255);
    EXPECT_EQ(effect.Min, 0);
    EXPECT_EQ(effect.Threshold, 127);
    // Never neutral, and cannot be made so.
    EXPECT_FALSE(effect.IsNeutral());
    EXPECT_FALSE(effect.SetNeutralParams());

    // The threshold keeps its own range, 0..256, not its edit's 0..255.
    struct Case
    {
        // One number feeds all three parameters, negated for Min: -5 gives Threshold 0, Max 0 and
        // Min 5. The row of 200 must stay last, because the check after the loop expects the
        // threshold still to be 200.
        int stored, threshold;
    } cases[] = {{256, 256}, {257, 256}, {-5, 0}, {1000000, 256}, {200, 200}};
    for (const Case& c : cases)
    {
        GParamSet params;
        params.SetInt("Threshold", c.stored);
        params.SetInt("Max", c.stored);
        params.SetInt("Min", -c.stored);
        effect.LoadParamsFromSet(params);
        EXPECT_EQ(effect.Threshold, c.threshold) << c.stored;
        EXPECT_EQ(effect.Max, std::min(std::max(c.stored, 0), 255)) << c.stored;
        EXPECT_EQ(effect.Min, std::min(std::max(-c.stored, 0), 255)) << c.stored;
    }
    // Missing keys and keys of another type keep the values.
    GParamSet other;
    // The key exists but holds a bool, while Max and Min are absent.
    other.SetBool("Threshold", true);
    effect.LoadParamsFromSet(other);
    EXPECT_EQ(effect.Threshold, 200);

    GParamSet saved;
    // Max is below Min on purpose: the round trip must not sort or swap them. All three values
    // differ from the defaults that the second effect starts with.
    effect.Threshold = 256;
    effect.Max = 12;
    effect.Min = 34;
    effect.SaveParamsToSet(saved);
    FxThreshold back;
    back.InitParams(false);
    back.LoadParamsFromSet(saved);
    EXPECT_EQ(back.Threshold, 256);
    EXPECT_EQ(back.Max, 12);
    EXPECT_EQ(back.Min, 34);

    // Preset 0 crosses the levels: means of 187 and above turn black, darker ones white.
    effect.SelectPreset(0);
    EXPECT_EQ(effect.Max, 0);
    EXPECT_EQ(effect.Min, 255);
    EXPECT_EQ(effect.Threshold, 187);
    effect.SelectPreset(1);
    EXPECT_EQ(effect.Threshold, 187);

    // The third number in a row is the default, not the current value: the threshold stands at 187
    // here, yet its row says 127. The row order also fixes the indices used with SetValue below.
    EXPECT_EQ(ReadDescriptors(effect, "threshold-table"), "size=256 version=1 id=10 count=3\n"
                                                          "int 0 255 255 Maximum\n"
                                                          "int 0 255 0 Minimum\n"
                                                          "int 0 256 127 Threshold\n");
    std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    // 300 is beyond the row's range and must end as 255, while 256 is within the threshold's range
    // and must survive.
    table->SetValue(0, 300);
    table->SetValue(1, 7);
    table->SetValue(2, 256);
    effect.TakeDescriptorValues(*table);
    EXPECT_EQ(effect.Max, 255);
    EXPECT_EQ(effect.Min, 7);
    EXPECT_EQ(effect.Threshold, 256);
}

TEST(FxThreshold, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    // Display and pixel memory are set up before the effect and its panel are made.
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxThreshold effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    // The cast gives null for a panel of another class, and the ASSERT then stops the test before
    // the pointer is used.
    auto* panel = dynamic_cast<TFxThresholdDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Threshold");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Minimum:");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Maximum:");
    EXPECT_EQ(std::string(panel->ThresholdLabel->GetCaption().c_str()), "Threshold:");
    EXPECT_EQ(panel->ThresholdBar->GetMax(), 256);
    EXPECT_EQ(panel->ThresholdEdit->GetMax(), 255);

    // A threshold of 256 shows 255 in its edit, and the refresh leaves it 256.
    effect.Threshold = 256;
    effect.Min = 40;
    effect.Max = 210;
    // Writing the fields does not go through the panel, so the controls are compared only after
    // this refresh.
    effect.UpdatePanel();
    EXPECT_EQ(panel->ThresholdBar->GetPosition(), 256);
    EXPECT_EQ(panel->ThresholdEdit->GetPosition(), 255);
    EXPECT_EQ(panel->MinBar->GetPosition(), 40);
    EXPECT_EQ(panel->MinEdit->GetPosition(), 40);
    EXPECT_EQ(panel->MaxBar->GetPosition(), 210);
    EXPECT_EQ(panel->MaxEdit->GetPosition(), 210);
    EXPECT_EQ(effect.Threshold, 256);
    // Filling the controls must not count as a change by the user.
    EXPECT_EQ(counter.calls, 0);

    // Moving a bar must reach both the parameter and the edit beside it. Two moves give exactly
    // two changes, so the edit following its bar must not report a second one.
    panel->ThresholdBar->SetPosition(90);
    EXPECT_EQ(effect.Threshold, 90);
    EXPECT_EQ(panel->ThresholdEdit->GetPosition(), 90);
    panel->MinBar->SetPosition(5);
    EXPECT_EQ(effect.Min, 5);
    EXPECT_EQ(counter.calls, 2);

    paneltest::ShowAndShoot(panel, "threshold-panel.png");
}

TEST(FxThresholdImageMagick, TheDriverOutputEqualsThresholdOnGrey)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const std::string dir = testenv::MakeScratchDir("threshold");
    const std::string input = dir + "in.png";
    int status = 0;
    // A grey photo, stored as colour so that the driver reads three equal channels.
    testenv::RunCommand(std::string(Convert()) +
                            " rose: -colorspace gray -depth 8 -define png:color-type=2 " + Quote(input) +
                            " 2>&1",
                        &status);
    ASSERT_EQ(status, 0);
    const std::string grey = ImageMagickRgb(Quote(input));
    // The built-in rose picture is 70 x 46 pixels, three bytes each.
    ASSERT_EQ(grey.size(), size_t(70 * 46 * 3));
    // For threshold 100 the level passed is 99 * 257 = 25443. Grey 99 scales to exactly that and
    // stays black; grey 100 scales to 25700 and turns white.
    for (int threshold : {1, 64, 100, 127, 180, 255})
    {
        SCOPED_TRACE(threshold);
        const std::string params = dir + "t.ini";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the driver reads it.
        std::ofstream(params) << "[Threshold]\nThreshold=Int[1]:" << threshold << "\n";
        const std::string output = dir + "out.png";
        std::string log;
        ASSERT_TRUE(RunDriver(kEffectIdThreshold, input, output, log, params)) << log;
        // ImageMagick makes black what is not above its level: ours is below the threshold, so at
        // most threshold - 1, in 16-bit steps of 257.
        const std::string expected =
            ImageMagickRgb(Quote(input), "-threshold " + std::to_string((threshold - 1) * 257));
        ASSERT_EQ(expected.size(), grey.size());
        const std::string ours = ImageMagickRgb(Quote(output));
        EXPECT_EQ(ours, expected);
        // Both black and white appear, so the comparison tells thresholds apart.
        if (threshold > 1 && threshold < 255)
        {
            // At 1 and 255 the photo may lack one of the two colours, so those thresholds are left
            // out of this check.
            EXPECT_NE(ours.find('\0'), std::string::npos);
            EXPECT_NE(ours.find('\xFF'), std::string::npos);
        }
    }
}

} // namespace
