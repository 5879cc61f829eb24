// The rotation blur: the centre and every pixel too close to it for one step keep their colour,
// the number of samples and their side in each mode, amount 1 neutral in the render as in the short
// cut, the same bytes in any tiling, progress from 40000 pixels, its parameters and panel.
#include "FxRotationBlur.h"
#include "TFxRotationBlurDlg.h"

#include "Config.h"
#include "GFunctor.h"
#include "Headless.h"
#include "SampledBlurCheck.h"
#include "TComboBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Renders without the neutral short cut of Apply.
class OpenRotationBlur : public FxRotationBlur
{
  public:
    using FxRotationBlur::Render;
};

PixMapARGB32 RandomPicture(int w, int h)
{
    testenv::UsePixelMemory();
    PixMapARGB32 picture(GPoint(w, h));
    tonetest::FillSource(picture);
    return picture;
}

TEST(FxRotationBlur, TheCentreAndItsNeighbourhoodKeepTheirColourOnEvenAndOddSizes)
{
    FxRotationBlur effect;
    effect.InitParams(false);
    effect.Distance = 100;
    // At amount 100 the angle is 0.19635 radians: a pixel up to 5 from the centre has no step.
    const std::pair<int, int> sizes[] = {{401, 400}, {400, 401}, {400, 400}, {401, 401}, {2, 3}};
    for (const auto& [w, h] : sizes)
        for (int mode = 0; mode < 3; ++mode)
        {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " mode " << mode);
            const PixMapARGB32 source = RandomPicture(w, h);
            effect.Mode = mode;
            const std::vector<uint32_t> in = tonetest::Pixels(source);
            const std::vector<uint32_t> out = tonetest::RenderWhole(effect, source, nullptr);
            const int cx = w / 2, cy = h / 2;
            int kept = 0, far = 0, farChanged = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const double r = std::hypot(x - cx, y - cy);
                    const size_t i = size_t(y * w + x);
                    if (r < 6)
                    {
                        ASSERT_EQ(out[i] & 0xFFFFFF, in[i] & 0xFFFFFF) << x << "," << y;
                        ++kept;
                    }
                    else if (r >= 8 && r < 20)
                    {
                        ++far;
                        farChanged += (out[i] & 0xFFFFFF) != (in[i] & 0xFFFFFF);
                    }
                }
            EXPECT_GT(kept, 0);
            // Just outside, pixels do turn.
            if (w > 100)
            {
                EXPECT_GT(farChanged, far * 3 / 4);
            }
        }
}

TEST(FxRotationBlur, SamplesOnEachSideAsTheModeSays)
{
    // 1000 × 1000 at amount 100: the pixel 400 right of the centre has n = 400 × 0.19635 = 78 steps
    // of about one pixel of arc each. With the rows below the centre white and the others black,
    // turning forward (k > 0) samples white rows and turning back black ones; the pixel itself is
    // black. Mode 0: 78 white of 157; mode 1 (k from 0 to n): 78 of 79; mode 2: none of 79.
    testenv::UsePixelMemory();
    const int size = 1000, cx = 500, cy = 500;
    PixMapARGB32 source(GPoint(size, size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            *source.GetPixelPtr(x, y) = y > cy ? 0xFFFFFFFFu : 0xFF000000u;
    FxRotationBlur effect;
    effect.InitParams(false);
    effect.Distance = 100;
    const int expected[] = {255 * 78 / 157, 255 * 78 / 79, 0};
    for (int mode = 0; mode < 3; ++mode)
    {
        effect.Mode = mode;
        const GRect pixel(cx + 400, cy, cx + 401, cy + 1);
        const std::vector<uint32_t> out = tonetest::Render(effect, source, {pixel}, nullptr);
        const uint32_t grey = uint32_t(expected[mode]) * 0x010101u;
        EXPECT_EQ(blurcheck::At(out, size, cx + 400, cy), grey) << "mode " << mode;
    }
}

TEST(FxRotationBlur, AmountOneLeavesThePictureAsTheNeutralShortCutDoes)
{
    // Large enough that pixels more than 510 from the centre exist, where a step of the smallest
    // angle would reach one pixel.
    const PixMapARGB32 source = RandomPicture(1100, 1100);
    OpenRotationBlur effect;
    effect.InitParams(false);
    for (int mode = 0; mode < 3; ++mode)
    {
        effect.Distance = 1;
        effect.Mode = mode;
        EXPECT_TRUE(effect.IsNeutral());
        const std::vector<uint32_t> shortCut = tonetest::RenderWhole(effect, source, nullptr);
        PixMapARGB32 destination(source.GetSize());
        tonetest::FillDestination(destination);
        ASSERT_EQ(effect.Render(GRect(0, 0, 1100, 1100), destination, source, nullptr), kEffectDone);
        EXPECT_EQ(tonetest::Pixels(destination), shortCut) << "mode " << mode;
    }
    // Amount 2 is a real blur there.
    effect.Distance = 2;
    effect.Mode = 0;
    EXPECT_FALSE(effect.IsNeutral());
    const std::vector<uint32_t> in = tonetest::Pixels(source);
    const std::vector<uint32_t> out = tonetest::RenderWhole(effect, source, nullptr);
    EXPECT_NE(blurcheck::At(out, 1100, 0, 0), in[0] & 0xFFFFFF);
}

TEST(FxRotationBlur, TilesRowsMaskAlphaCopyAndFlatPictures)
{
    const PixMapARGB32 source = RandomPicture(tonetest::kWidth, tonetest::kHeight);
    FxRotationBlur effect;
    effect.InitParams(false);
    for (int mode = 0; mode < 3; ++mode)
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        effect.Distance = 30;
        effect.Mode = mode;
        blurcheck::CheckRender(effect, source, tonetest::kWidth * tonetest::kHeight / 2);
        effect.Distance = 100;
        blurcheck::CheckFlatStaysFlat(effect, 61, 40);
    }
    // A mode from nowhere blurs both ways.
    effect.Distance = 30;
    effect.Mode = 0;
    const std::vector<uint32_t> both = tonetest::RenderWhole(effect, source, nullptr);
    effect.Mode = 7;
    EXPECT_EQ(tonetest::RenderWhole(effect, source, nullptr), both);
}

TEST(FxRotationBlur, RectanglesOfMoreThan40000PixelsReportProgress)
{
    const PixMapARGB32 source = RandomPicture(401, 401);
    colourcheck::CountingProgress<FxRotationBlur> effect;
    effect.InitParams(false);
    effect.Distance = 50;
    PixMapARGB32 destination(source.GetSize());
    tonetest::FillDestination(destination);
    EXPECT_EQ(effect.Apply(GRect(0, 0, 200, 200), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(effect.begins, 0);
    effect.steps = 0;
    EXPECT_EQ(effect.Apply(GRect(0, 0, 201, 200), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(effect.begins, 1);
    EXPECT_EQ(effect.lastTotal, 199u);
    EXPECT_EQ(effect.steps, 200);

    // A cancel where the rows could not be put back is not taken: the whole rectangle is blurred.
    const GRect middle(0, 0, 300, 300);
    const std::vector<uint32_t> full = tonetest::Render(effect, source, {middle}, nullptr);
    effect.cancelAt = 10;
    EXPECT_EQ(tonetest::Render(effect, source, {middle}, nullptr), full);

    // A large one stops and leaves the destination as it was.
    tonetest::FillDestination(destination);
    const std::vector<uint32_t> before = tonetest::Pixels(destination);
    EXPECT_EQ(effect.Apply(GRect(0, 0, 401, 401), destination, source, nullptr), kEffectCancelled);
    EXPECT_EQ(tonetest::Pixels(destination), before);
}

TEST(FxRotationBlur, ParametersNamesPresetAndNeutral)
{
    FxRotationBlur effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.GetId(), 18);
    EXPECT_EQ(std::string(effect.GetInternalName().GetData()), "RotationBlur");
    EXPECT_EQ(std::string(effect.GetDisplayName().GetData()), "Rotation blur");
    EXPECT_EQ(effect.GetCategory(), 12000);
    EXPECT_EQ(effect.GetInfoPair(), std::make_pair(0, 0));
    EXPECT_EQ(effect.Distance, 10);
    EXPECT_EQ(effect.Mode, 0);
    EXPECT_FALSE(effect.IsNeutral());
    const GPoint size(1000, 600);
    // 1000 × 1.41421 = 1414.2 and 600 × 1.41421 = 848.5, truncated, less the sides.
    EXPECT_EQ(effect.GetMargin(&size), std::make_pair(414, 248));

    GParamSet params;
    params.SetInt("Distance", 1000);
    params.SetInt("Mode", 9);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Distance, 100);
    EXPECT_EQ(effect.Mode, 2);
    params.SetInt("Distance", -3);
    params.SetInt("Mode", -1);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Distance, 1);
    EXPECT_EQ(effect.Mode, 0);
    effect.Distance = 44;
    effect.Mode = 1;
    GParamSet saved;
    effect.SaveParamsToSet(saved);
    FxRotationBlur other;
    other.InitParams(false);
    other.LoadParamsFromSet(saved);
    EXPECT_EQ(other.Distance, 44);
    EXPECT_EQ(other.Mode, 1);

    effect.Mode = 2;
    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());
    EXPECT_EQ(effect.Mode, 0);
    effect.Mode = 1;
    EXPECT_TRUE(effect.IsNeutral());
    effect.SelectPreset(0);
    EXPECT_EQ(effect.Distance, 58);
    EXPECT_EQ(effect.Mode, 0);
    effect.SelectPreset(3);
    EXPECT_EQ(effect.Distance, 58);
}

TEST(FxRotationBlur, TheDescriptorTableReadByAnIndependentReader)
{
    FxRotationBlur effect;
    EXPECT_EQ(colourcheck::TableAsReadByScript(effect),
              "size=176 version=1 id=18 count=2\n"
              "int 1 100 10 Amount\n"
              "int 0 2 0 Mode\n0: Amount\n1: Left-rotate\n2: Right-rotate\n");
    std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    table->SetValue(0, 0);
    table->SetValue(1, 2);
    effect.TakeDescriptorValues(*table);
    EXPECT_EQ(effect.Distance, 1);
    EXPECT_EQ(effect.Mode, 2);
}

TEST(FxRotationBlur, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    display::UseHeadless();
    testenv::UsePixelMemory();
    g_config.colors[kDialogBgColor] = GColor(0xD4D0C8u);
    FxRotationBlur effect;
    effect.InitParams(false);
    struct Counter
    {
        void Told(Effect*) { ++calls; }
        int calls = 0;
    } counter;
    effect.SetListener(std::make_unique<GFunctor1_void<Counter, Effect*>>(&counter, &Counter::Told));
    auto* panel = dynamic_cast<TFxRotationBlurDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Rotation");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Amount:");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Mode:");
    ASSERT_EQ(panel->ModeBox->GetItems()->GetCount(), 3);
    EXPECT_EQ(std::string(panel->ModeBox->GetItems()->GetStrings(2).c_str()), "Right-rotate");
    EXPECT_EQ(panel->DistBar->GetMin(), 1);
    EXPECT_EQ(panel->DistBar->GetMax(), 100);

    effect.Distance = 64;
    effect.Mode = 1;
    effect.UpdatePanel();
    EXPECT_EQ(panel->DistBar->GetPosition(), 64);
    EXPECT_EQ(panel->DistEdit->GetPosition(), 64);
    EXPECT_EQ(panel->ModeBox->GetItemIndex(), 1);
    EXPECT_EQ(counter.calls, 0);

    panel->DistBar->SetPosition(20);
    EXPECT_EQ(effect.Distance, 20);
    EXPECT_EQ(panel->DistEdit->GetPosition(), 20);
    panel->ModeBox->SetItemIndex(2);
    panel->ModeBoxChange();
    EXPECT_EQ(effect.Mode, 2);
    EXPECT_EQ(counter.calls, 2);

    // Three digits fit the edit.
    effect.Distance = 100;
    effect.UpdatePanel();
    panel->Show();
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
        win32::SaveWindowPng(panel->GetHandle(), std::string(dir) + "/rotation-blur-panel.png");
    panel->Hide();
}

} // namespace
