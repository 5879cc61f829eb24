// The red/green/blue adjustment: offsets clamped per channel, an unchanged channel unchanged at
// every level, its parameters, table and panel.
#include "FxRGB.h"
#include "TFxRGBDlg.h"

#include "ColourEffectCheck.h"
#include "GFunctor.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "TestEnv.h"
#include "window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{

using namespace colourcheck;

FxRGB& AsRGB(Effect& effect)
{
    // The cast to a reference throws std::bad_cast if the effect has another type, so a wrong
    // effect fails the test without a null check by the callers.
    return dynamic_cast<FxRGB&>(effect);
}

TEST(FxRGB, EveryPixelGetsItsOffsetsClamped)
{
    std::unique_ptr<Effect> effect = Make(kEffectIdRGB);
    ASSERT_NE(effect, nullptr);
    const struct
    {
        // The cases hold both extremes, offsets of 1 and -1 next to them, and zeros beside a
        // channel that does change.
        int red, green, blue;
    } cases[] = {{77, 10, -148}, {255, -255, 1}, {-1, 0, 200}, {0, 0, -30}};
    for (const auto& c : cases)
    {
        AsRGB(*effect).Red = c.red;
        AsRGB(*effect).Green = c.green;
        AsRGB(*effect).Blue = c.blue;
        // The sum is formed as a signed int, because an unsigned one would wrap below zero: 10 -
        // 148 gives -138 and is clamped to 0.
        auto add = [](uint32_t level, int offset)
        { return uint32_t(std::clamp(int(level) + offset, 0, 255)); };
        // The text names the offsets in a failure message, for example 77/10/-148.
        CheckRender(
            *effect,
            [&](uint32_t s) { return Rgb(add(Red(s), c.red), add(Green(s), c.green), add(Blue(s), c.blue)); },
            std::to_string(c.red) + "/" + std::to_string(c.green) + "/" + std::to_string(c.blue));
    }
}

TEST(FxRGB, TheCasesOfTheEffect)
{
    std::unique_ptr<Effect> effect = Make(kEffectIdRGB);
    ASSERT_NE(effect, nullptr);
    FxRGB& rgb = AsRGB(*effect);
    Pictures p;
    // Preset 0 on mid grey.
    rgb.SelectPreset(0);
    EXPECT_EQ(rgb.Red, 77);
    EXPECT_EQ(rgb.Green, 10);
    EXPECT_EQ(rgb.Blue, -148);
    std::vector<uint32_t> out = p.RenderWhole(rgb);
    // Pixel 128 of the source is mid grey: 128 + 77 = 205, 128 + 10 = 138, and 128 - 148 = -20
    // becomes 0.
    EXPECT_EQ(out[128] & 0xFFFFFF, Rgb(205, 138, 0));
    // Preset 3 changes nothing, so Red keeps the 77 of preset 0.
    rgb.SelectPreset(3);
    EXPECT_EQ(rgb.Red, 77);

    // +255 makes the channel 255 everywhere, -255 makes it 0; the untouched channel keeps every
    // level exactly.
    rgb.Red = 255;
    rgb.Green = 0;
    rgb.Blue = -255;
    // The picture is rendered again with the new offsets; `out` still held the result of the
    // preset.
    out = p.RenderWhole(rgb);
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        ASSERT_EQ(Red(out[i]), 255u) << i;
        ASSERT_EQ(Green(out[i]), Green(p.Source(i))) << i;
        ASSERT_EQ(Blue(out[i]), 0u) << i;
    }

    // All offsets 0 is neutral: Apply copies the colours even under a mask and keeps alpha.
    rgb.ResetParams();
    EXPECT_TRUE(rgb.IsNeutral());
    out = p.RenderWhole(rgb, &p.mask);
    for (int i = 0; i < kWidth * kHeight; ++i)
        ASSERT_EQ(out[i], (Pictures::DestinationStart(i) & 0xFF000000u) | (p.Source(i) & 0xFFFFFF)) << i;
}

TEST(FxRGB, ParametersNamesAndStoredSets)
{
    std::unique_ptr<Effect> effect = Make(kEffectIdRGB);
    ASSERT_NE(effect, nullptr);
    FxRGB& rgb = AsRGB(*effect);
    EXPECT_EQ(rgb.GetInfoPair(), std::make_pair(0, 1));
    EXPECT_TRUE(rgb.HasParams());
    EXPECT_TRUE(rgb.IsNeutral());

    // A stored set out of range is clamped to -255..255; a missing key keeps the member.
    rgb.Blue = 12;
    // The set has no entry for Blue, which is the missing key; its 12 must therefore outlast the
    // load.
    GParamSet params;
    params.SetInt("Red", 9999);
    params.SetInt("Green", -300);
    rgb.LoadParamsFromSet(params);
    EXPECT_EQ(rgb.Red, 255);
    EXPECT_EQ(rgb.Green, -255);
    EXPECT_EQ(rgb.Blue, 12);
    GParamSet saved;
    rgb.SaveParamsToSet(saved);
    int value = 0;
    // The saved value is the limited -255, not the -300 that was loaded.
    ASSERT_TRUE(saved.GetInt(GString("Green"), value));
    EXPECT_EQ(value, -255);

    rgb.Red = 5;
    EXPECT_TRUE(rgb.SetNeutralParams());
    EXPECT_TRUE(rgb.IsNeutral());

    std::optional<EffectParamTable> table = rgb.GetParamDescriptors();
    ASSERT_TRUE(table);
    ASSERT_EQ(table->GetCount(), 3);
    const char* labels[] = {"Red", "Green", "Blue"};
    // The rows come in the order red, green, blue; the indices passed to SetValue below rely on
    // it.
    for (int e = 0; e < 3; ++e)
    {
        EXPECT_EQ(table->GetEntry(e).minimum, -255);
        EXPECT_EQ(table->GetEntry(e).maximum, 255);
        EXPECT_EQ(table->GetEntry(e).value, 0);
        EXPECT_EQ(std::string(table->GetEntry(e).label.data()), labels[e]);
    }
    table->SetValue(0, -40);
    // 700 is above the maximum of the row and reaches Green as 255, while its neighbours inside
    // the range pass unchanged.
    table->SetValue(1, 700);
    table->SetValue(2, 3);
    rgb.TakeDescriptorValues(*table);
    EXPECT_EQ(rgb.Red, -40);
    EXPECT_EQ(rgb.Green, 255);
    EXPECT_EQ(rgb.Blue, 3);
}

TEST(FxRGB, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    paneltest::UseLightHeadlessDisplay();
    std::unique_ptr<Effect> effect = Make(kEffectIdRGB);
    ASSERT_NE(effect, nullptr);
    FxRGB& rgb = AsRGB(*effect);
    // The total runs through the whole test: 0 after the refresh, 1 after the bar, 2 after the
    // edit.
    paneltest::ChangeCounter counter(rgb);
    auto* panel = dynamic_cast<TFxRGBDlg*>(rgb.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Red/Green/Blue");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Red:");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Green:");
    EXPECT_EQ(std::string(panel->Label3->GetCaption().c_str()), "Blue:");
    EXPECT_EQ(panel->RedBar->GetMin(), -255);
    EXPECT_EQ(panel->BlueEdit->GetMax(), 255);

    rgb.Red = 77;
    rgb.Green = -10;
    rgb.Blue = -148;
    // Assigning the members does not touch the controls by itself here; this call carries the
    // three values into the bars and edits.
    rgb.UpdatePanel();
    EXPECT_EQ(panel->RedBar->GetPosition(), 77);
    EXPECT_EQ(panel->GreenEdit->GetPosition(), -10);
    EXPECT_EQ(panel->BlueBar->GetPosition(), -148);
    EXPECT_EQ(counter.calls, 0);

    // One move of the bar must reach both the effect and the edit beside it, and still count as a
    // single change.
    panel->GreenBar->SetPosition(100);
    EXPECT_EQ(rgb.Green, 100);
    EXPECT_EQ(panel->GreenEdit->GetPosition(), 100);
    EXPECT_EQ(counter.calls, 1);
    // What the user typed (the edit's change event fires only then).
    panel->BlueEdit->SetPosition(-3);
    // The handler is called by hand with the edit as its sender, since setting the position from
    // the program does not run it. It then writes Blue and moves the bar along.
    panel->BlueEdit->OnChange(panel->BlueEdit);
    EXPECT_EQ(rgb.Blue, -3);
    EXPECT_EQ(panel->BlueBar->GetPosition(), -3);
    EXPECT_EQ(counter.calls, 2);

    paneltest::ShowAndShoot(panel, "rgb-panel.png");
}

TEST(FxRGB, OnlyLargeRectanglesReportProgressAndACancelLeavesThePicture)
{
    // The offset makes the effect differ from neutral, which would only copy the colours. The
    // check itself is shared and creates its effect from the type given.
    CheckRowProgress<FxRGB>([](FxRGB& e) { e.Green = -20; });
}

} // namespace
