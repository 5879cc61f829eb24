// Colour balance: the weights of the three tonal ranges, every pixel against tables built from
// them, a channel without shifts unchanged at every level, keeping brightness, stored sets and
// the panel with its linked channels and its ranges.
#include "FxColorBalance.h"
#include "TFxColorBalanceDlg.h"

#include "ColourEffectCheck.h"
#include "GFunctor.h"
#include "GcCheckBox.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TCheckBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TRadioButton.h"
#include "TTrackBar.h"
#include "window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{

using namespace colourcheck;

// Recomputes the colour balance independently and holds the effect to it. Weight gives the share
// of a tonal range at a level, Level adds the weighted shifts to one channel, and Balanced and
// KeptBrightness build whole colours from that. The rendering tests hand these two to CheckRender
// as the expected colour, while the other tests look at the weights and tables directly, at stored
// sets and at the panel. Throughout, range 0 is the shadows, 1 the mid tones and 2 the lights, and
// channels run red, green, blue.
FxColorBalance& AsBalance(Effect& effect)
{
    return dynamic_cast<FxColorBalance&>(effect);
}

// The field order matches the range index of FxColorBalance::Shift, and the array index matches
// its channel. The cases stay within -100 to 100, the limits that loading a stored set enforces.
struct Shifts
{
    int low[3], med[3], high[3]; // red, green, blue
};

// Overwrites all nine shifts and the flag, so one effect can be reused for several cases without
// anything left over. The range shown by the panel is not touched.
void Set(FxColorBalance& effect, const Shifts& s, bool keepLum)
{
    for (int c = 0; c < 3; ++c)
    {
        effect.Shift(0, c) = s.low[c];
        effect.Shift(1, c) = s.med[c];
        effect.Shift(2, c) = s.high[c];
    }
    effect.KeepLum = keepLum;
}

// The shadows fall from 255 at level 0 to nothing at 128, the lights rise from nothing at 127 to
// 255 at 255, the mid tones peak in between.
int Weight(int range, int level)
{
    // The three weights add up to 255 at every level: 55 + 200 + 0 at level 100, 0 + 110 + 145 at
    // level 200. Equal shifts in all ranges therefore move every level by exactly that shift.
    if (range == 0)
        return level < 128 ? 255 - 2 * level : 0;
    if (range == 2)
        return level > 127 ? 2 * level - 255 : 0;
    // The peak is shared by two levels, 127 and 128, both with 254, so a mid tone shift never acts
    // in full.
    return level < 128 ? 2 * level : 510 - 2 * level;
}

uint32_t Level(const Shifts& s, int channel, uint32_t level)
{
    const int i = int(level);
    // The products are summed first and divided once. With shifts -40, 25 and -100 at level 100
    // the sum is -2200 + 5000 + 0 = 2800, which gives 10; dividing each product separately would
    // give -8 + 19 = 11.
    const int sum =
        s.low[channel] * Weight(0, i) + s.med[channel] * Weight(1, i) + s.high[channel] * Weight(2, i);
    // Truncated toward zero.
    const int shift = sum < 0 ? -(-sum / 255) : sum / 255;
    // Clamped while still signed, because a negative level would wrap to a huge unsigned value.
    return uint32_t(std::clamp(i + shift, 0, 255));
}

uint32_t Balanced(const Shifts& s, uint32_t c)
{
    return Rgb(Level(s, 0, Red(c)), Level(s, 1, Green(c)), Level(s, 2, Blue(c)));
}

// The balanced colour scaled back to the source's largest channel: same hue and saturation.
uint32_t KeptBrightness(const Shifts& s, uint32_t c)
{
    const uint32_t n = Balanced(s, c);
    const double target = std::max({Red(c), Green(c), Blue(c)});
    const double now = std::max({Red(n), Green(n), Blue(n)});
    // A balanced black has no hue to scale and would divide by zero, so it becomes a grey of the
    // source's brightness.
    if (now == 0)
        return uint32_t(target) * 0x010101u;
    // No clamp is needed: v is at most now, so the result is at most target. With a target of 200,
    // the balanced colour 50, 100, 25 becomes 100, 200, 50.
    auto scale = [&](uint32_t v) { return uint32_t(std::lround(v * target / now)); };
    return Rgb(scale(Red(n)), scale(Green(n)), scale(Blue(n)));
}

// The first three rows each use a single range, so a failure points to its weight; the last mixes
// ranges and signs, where the order of summing and truncating matters.
const Shifts kCases[] = {
    {{100, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {{0, 0, 0}, {100, -100, 37}, {0, 0, 0}},
    {{0, 0, 0}, {0, 0, 0}, {-100, 55, 100}},
    {{-40, 70, -3}, {25, -90, 100}, {-100, 1, -60}},
};

TEST(FxColorBalance, EveryPixelThroughTheTablesOfItsShifts)
{
    std::unique_ptr<Effect> effect = Make(kEffectIdColorBalance);
    ASSERT_NE(effect, nullptr);
    for (size_t k = 0; k < std::size(kCases); ++k)
    {
        // The same effect serves all the cases, so this also shows that new shifts take hold after
        // an earlier render.
        Set(AsBalance(*effect), kCases[k], false);
        CheckRender(
            *effect, [&](uint32_t c) { return Balanced(kCases[k], c); }, "case " + std::to_string(k));
    }
}

TEST(FxColorBalance, KeepingBrightnessKeepsTheLargestChannel)
{
    std::unique_ptr<Effect> effect = Make(kEffectIdColorBalance);
    ASSERT_NE(effect, nullptr);
    for (size_t k = 0; k < std::size(kCases); ++k)
    {
        Set(AsBalance(*effect), kCases[k], true);
        CheckRender(
            *effect, [&](uint32_t c) { return KeptBrightness(kCases[k], c); }, "case " + std::to_string(k),
            1);
    }
}

TEST(FxColorBalance, TheWeightsAndTheCasesOfTheShifts)
{
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ(FxColorBalance::ShadowWeight(i), Weight(0, i)) << i;
        EXPECT_EQ(FxColorBalance::MidWeight(i), Weight(1, i)) << i;
        EXPECT_EQ(FxColorBalance::LightWeight(i), Weight(2, i)) << i;
    }
    // Fixed numbers beside the loop, so an error made in both weight formulas at the peak would
    // still show.
    EXPECT_EQ(FxColorBalance::MidWeight(127), 254);
    EXPECT_EQ(FxColorBalance::MidWeight(128), 254);

    uint8_t table[256];
    // Shadows +100: +100 at 0, nothing from 128 on.
    FxColorBalance::FillTable(table, 100, 0, 0);
    EXPECT_EQ(table[0], 100);
    // The shadow weight at 127 is 1, and 100 * 1 / 255 truncates to 0, so the level stays.
    EXPECT_EQ(table[127], 127 + 100 / 255);
    EXPECT_EQ(table[128], 128);
    EXPECT_EQ(table[255], 255);
    // Shadows -100 at 0 and 127.
    FxColorBalance::FillTable(table, -100, 0, 0);
    // Here the full shift would give -100, which is held at 0.
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[127], 127);
    // 5500 / 255 is 21.57, truncated to 21, so the level becomes 79. Rounding the negative shift
    // downward would give 78.
    EXPECT_EQ(table[100], 100 - 100 * 55 / 255);
    // Mid tones +100: 99 at 127 (100 × 254 / 255 truncated), nothing at 0 and 255.
    FxColorBalance::FillTable(table, 0, 100, 0);
    EXPECT_EQ(table[127], 127 + 99);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 255);
    // Mid tones -100 at 0 and 127.
    FxColorBalance::FillTable(table, 0, -100, 0);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[127], 127 - 99);
    // Lights -100 lower 255 to 155 and leave 127.
    FxColorBalance::FillTable(table, 0, 0, -100);
    // At 255 the light weight is 255, so the whole shift applies, while at 127 it is 0.
    EXPECT_EQ(table[255], 155);
    EXPECT_EQ(table[127], 127);
    // No shifts: every level as it was.
    FxColorBalance::FillTable(table, 0, 0, 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[i], i);
}

TEST(FxColorBalance, AChannelWithoutShiftsKeepsEveryLevel)
{
    std::unique_ptr<Effect> effect = Make(kEffectIdColorBalance);
    ASSERT_NE(effect, nullptr);
    FxColorBalance& balance = AsBalance(*effect);
    Pictures p;
    for (int still = 0; still < 3; ++still)
    {
        // The other two channels get strong shifts, so any leak between channels would alter the
        // one held still.
        Shifts s{{60, 60, 60}, {-45, -45, -45}, {90, 90, 90}};
        s.low[still] = s.med[still] = s.high[still] = 0;
        Set(balance, s, false);
        const std::vector<uint32_t> out = p.RenderWhole(balance);
        // Red sits at bit 16, green at 8 and blue at 0.
        const int shift = 16 - 8 * still;
        for (int i = 0; i < kWidth * kHeight; ++i)
            ASSERT_EQ(out[i] >> shift & 0xFF, p.Source(i) >> shift & 0xFF)
                << "channel " << still << " pixel " << i;
    }

    // Keeping brightness without shifts is no short cut, yet every colour survives the round trip.
    Set(balance, Shifts{}, true);
    EXPECT_FALSE(balance.IsNeutral());
    // Without shifts the largest channel before and after is the same, so the scale is exactly 1.
    // Alpha is left out of the comparison.
    const std::vector<uint32_t> out = p.RenderWhole(balance);
    for (int i = 0; i < kWidth * kHeight; ++i)
        ASSERT_EQ(out[i] & 0xFFFFFF, p.Source(i) & 0xFFFFFF) << i;
    balance.KeepLum = false;
    EXPECT_TRUE(balance.IsNeutral());
}

TEST(FxColorBalance, ParametersNamesAndStoredSets)
{
    std::unique_ptr<Effect> effect = Make(kEffectIdColorBalance);
    ASSERT_NE(effect, nullptr);
    FxColorBalance& balance = AsBalance(*effect);
    EXPECT_EQ(balance.GetInfoPair(), std::make_pair(0, 1));
    EXPECT_FALSE(balance.GetParamDescriptors());
    EXPECT_TRUE(balance.IsNeutral());

    // Every key, clamped; the range the panel shows is no parameter.
    const char* keys[] = {"LowRed",  "LowGreen", "LowBlue",   "MedRed",  "MedGreen",
                          "MedBlue", "HighRed",  "HighGreen", "HighBlue"};
    GParamSet params;
    // Signs alternate and sizes grow from 90 to 170: the first value is inside the limits, the
    // second exactly on one at -100, the rest beyond. Key k belongs to range k / 3 and channel k %
    // 3, so MedBlue, k = 5, is range 1, channel 2.
    for (int k = 0; k < 9; ++k)
        params.SetInt(keys[k], (k % 2 ? -1 : 1) * (90 + 10 * k));
    params.SetBool("KeepLum", true);
    // Set to something other than 0 so that the reset by SetNeutralParams, checked at the end, can
    // be seen.
    balance.Range = 2;
    balance.LoadParamsFromSet(params);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(balance.Shift(k / 3, k % 3), std::clamp((k % 2 ? -1 : 1) * (90 + 10 * k), -100, 100))
            << keys[k];
    EXPECT_TRUE(balance.KeepLum);
    GParamSet saved;
    balance.SaveParamsToSet(saved);
    for (int k = 0; k < 9; ++k)
    {
        int value = 0;
        // Stops at a missing key, as value would otherwise be compared while still 0.
        ASSERT_TRUE(saved.GetInt(GString(keys[k]), value)) << keys[k];
        EXPECT_EQ(value, balance.Shift(k / 3, k % 3));
    }
    bool keep = false;
    ASSERT_TRUE(saved.GetBool(GString("KeepLum"), keep));
    EXPECT_TRUE(keep);
    EXPECT_FALSE(saved.HasInt(GString("Range")));

    EXPECT_TRUE(balance.SetNeutralParams());
    EXPECT_TRUE(balance.IsNeutral());
    EXPECT_EQ(balance.Range, 0);
}

TEST(FxColorBalance, ThePanelLinksTheChannelsAndShowsTheSelectedRange)
{
    paneltest::UseLightHeadlessDisplay();
    std::unique_ptr<Effect> effect = Make(kEffectIdColorBalance);
    ASSERT_NE(effect, nullptr);
    FxColorBalance& balance = AsBalance(*effect);
    paneltest::ChangeCounter counter(balance);
    auto* panel = dynamic_cast<TFxColorBalanceDlg*>(balance.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Color balance");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "cyan - red");
    EXPECT_EQ(std::string(panel->Label3->GetCaption().c_str()), "Yellow - blue");
    EXPECT_EQ(std::string(panel->MediumRadio->GetCaption().c_str()), "Mid tones");
    EXPECT_EQ(std::string(panel->BrightBox->GetCaption().c_str()), "Keep brightness");

    // Nine different values, so a control showing the wrong range or channel is noticed. The high
    // blue starts at 80 to leave less room than the linked step below needs.
    Set(balance, Shifts{{1, 2, 3}, {4, 5, 6}, {7, 8, 80}}, false);
    balance.Range = 2;
    balance.UpdatePanel();
    EXPECT_TRUE(panel->LightsRadio->GetChecked());
    EXPECT_EQ(panel->RedBar->GetPosition(), 7);
    EXPECT_EQ(panel->GreenEdit->GetPosition(), 8);
    EXPECT_EQ(panel->BlueBar->GetPosition(), 80);
    EXPECT_EQ(counter.calls, 0);

    // Unlinked: only the moved channel.
    panel->RedBar->SetPosition(17);
    EXPECT_EQ(balance.HighRed, 17);
    EXPECT_EQ(panel->RedEdit->GetPosition(), 17);
    EXPECT_EQ(balance.HighGreen, 8);
    EXPECT_EQ(counter.calls, 1);

    // Linked: the others move by the same step, held at 100.
    panel->GetLinkBox()->SetChecked(true);
    // The step is 47 - 17 = 30: green goes from 8 to 38, and blue would reach 110 but stops at
    // 100.
    panel->RedBar->SetPosition(47);
    EXPECT_EQ(balance.HighRed, 47);
    EXPECT_EQ(balance.HighGreen, 38);
    EXPECT_EQ(balance.HighBlue, 100);
    EXPECT_EQ(panel->BlueEdit->GetPosition(), 100);
    EXPECT_EQ(panel->GreenEdit->GetPosition(), 38);
    // Typed into an edit, linked.
    panel->GreenEdit->SetPosition(28);
    // The handler is called by hand to stand for typing, after the new number has been put in the
    // edit.
    panel->GreenEdit->OnChange(panel->GreenEdit);
    // The step of -10 starts from the values held now, so blue drops from 100 to 90; the 10 cut
    // off at the limit is not remembered.
    EXPECT_EQ(balance.HighGreen, 28);
    EXPECT_EQ(balance.HighRed, 37);
    EXPECT_EQ(balance.HighBlue, 90);
    // The other ranges are untouched.
    EXPECT_EQ(balance.LowRed, 1);
    EXPECT_EQ(balance.MedBlue, 6);

    // Switching the range shows its values and changes no parameter.
    const int told = counter.calls;
    GParamSet before;
    // Whole sets are compared before and after, which covers all the stored parameters and not
    // just the displayed ones.
    balance.SaveParamsToSet(before);
    panel->ShadowRadio->SetChecked(true);
    EXPECT_EQ(balance.Range, 0);
    EXPECT_EQ(panel->RedBar->GetPosition(), 1);
    EXPECT_EQ(panel->GreenEdit->GetPosition(), 2);
    EXPECT_EQ(panel->BlueBar->GetPosition(), 3);
    GParamSet after;
    balance.SaveParamsToSet(after);
    EXPECT_TRUE(after == before);
    EXPECT_EQ(counter.calls, told);

    panel->BrightBox->SetChecked(true);
    EXPECT_TRUE(balance.KeepLum);
    // Counted from the saved number, so exactly one notification belongs to this click.
    EXPECT_EQ(counter.calls, told + 1);

    paneltest::ShowAndShoot(panel, "colour-balance-panel.png");
}

TEST(FxColorBalance, OnlyLargeRectanglesReportProgressAndACancelLeavesThePicture)
{
    // Keeping brightness alone makes the effect non-neutral, so no shifts are needed for it to
    // have work to do.
    CheckRowProgress<FxColorBalance>([](FxColorBalance& e) { e.KeepLum = true; });
}

} // namespace
