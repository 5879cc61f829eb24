// The zoom blur: the centre and every pixel with too short a smear keep their colour, the samples
// along the ray on the side each mode says, its parameters and panel (strength 1 and the tilings:
// RadialBlurTest).
#include "FxZoomBlur.h"
#include "TFxZoomBlurDlg.h"

#include "GFunctor.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "SampledBlurCheck.h"
#include "SkinColors.h"
#include "TComboBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// A noisy source picture, so that a blurred pixel is unlikely to end up with its old colour. Pixel
// memory is set up before the map is built, which lets callers use this without any setup of their
// own.
PixMapARGB32 RandomPicture(int w, int h)
{
    testenv::UsePixelMemory();
    PixMapARGB32 picture(GPoint(w, h));
    tonetest::FillSource(picture);
    return picture;
}

// At strength 100 a pixel r from the centre smears over about 100 * r / radius steps, radius being
// the distance from centre to corner. For 400 x 400 the centre is (200, 200) and radius is 282, so
// r up to 2 gives no whole step and must keep its colour, while r from 9 up gives at least three
// steps and should mostly change. The pixels between are left unchecked.
TEST(FxZoomBlur, TheCentreAndPixelsWithoutASmearKeepTheirColourOnEvenAndOddSizes)
{
    FxZoomBlur effect;
    effect.InitParams(false);
    effect.Distance = 100;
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
            // Both lengths are cut to whole numbers, so the limits below compare integers only.
            // For 2 x 3 the radius is 1, and only the centre pixel itself falls under the first
            // limit.
            const int radius = int(std::sqrt(double(cx * cx + cy * cy)));
            int kept = 0, far = 0, farChanged = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const int r = int(std::sqrt(double((x - cx) * (x - cx) + (y - cy) * (y - cy))));
                    const size_t i = size_t(y * w + x);
                    if (100 * r < radius)
                    {
                        // Alpha is masked off on both sides; only the colour is compared.
                        ASSERT_EQ(out[i] & 0xFFFFFF, in[i] & 0xFFFFFF) << x << "," << y;
                        ++kept;
                    }
                    else if (100 * r >= 3 * radius)
                    {
                        ++far;
                        farChanged += (out[i] & 0xFFFFFF) != (in[i] & 0xFFFFFF);
                    }
                }
            EXPECT_GT(kept, 0);
            if (w > 100)
            {
                // Not every far pixel has to change, as an average over noise can hit the old
                // value by chance; hence three quarters. The 2 x 3 picture has too few far pixels
                // for such a share.
                EXPECT_GT(farChanged, far * 3 / 4);
            }
        }
    // The exact centre of each size in particular.
    for (const auto& [w, h] : sizes)
    {
        // The mode is still 2 from the last round of the loop above, so the centre is checked here
        // with outward sampling.
        const PixMapARGB32 source = RandomPicture(w, h);
        const std::vector<uint32_t> out = tonetest::RenderWhole(effect, source, nullptr);
        EXPECT_EQ(blurcheck::At(out, w, w / 2, h / 2), *source.GetPixelPtr(w / 2, h / 2) & 0xFFFFFF);
    }
}

TEST(FxZoomBlur, SamplesAlongTheRayOnTheSideTheModeSays)
{
    // 800 × 600 at strength 50 (R = 500): a pixel 250 from the centre smears over n = 25 steps.
    // Half-planes of white beyond the pixel, seen along the ray: mode 0 takes 25 white of 51
    // samples, mode 1 (toward the centre) none of 26, mode 2 (outward) 25 of 26. Straight below
    // the centre the ray's sine is 65535/65536, so each outward step lands one row short.
    testenv::UsePixelMemory();
    const int w = 800, h = 600;
    struct Case
    {
        const char* what;
        int x, y;
        std::function<bool(int, int)> white;
        // Indexed by mode, with the divisions truncated: 255 * 25 / 51 is 125 and 255 * 25 / 26 is
        // 245; below the centre, 24 white samples give 120 and 235. The white tests are strict, so
        // the pixel's own sample is black. All smears end inside the picture, the furthest at row
        // 575 of 600, so no edge handling enters the numbers.
        int expected[3];
    } cases[] = {
        {"right", 650, 300, [](int x, int) { return x > 650; }, {255 * 25 / 51, 0, 255 * 25 / 26}},
        {"left", 150, 300, [](int x, int) { return x < 150; }, {255 * 25 / 51, 0, 255 * 25 / 26}},
        {"below", 400, 550, [](int, int y) { return y > 550; }, {255 * 24 / 51, 0, 255 * 24 / 26}},
    };
    FxZoomBlur effect;
    effect.InitParams(false);
    effect.Distance = 50;
    for (const Case& c : cases)
    {
        PixMapARGB32 source(GPoint(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *source.GetPixelPtr(x, y) = c.white(x, y) ? 0xFFFFFFFFu : 0xFF000000u;
        for (int mode = 0; mode < 3; ++mode)
        {
            effect.Mode = mode;
            const std::vector<uint32_t> out =
                tonetest::Render(effect, source, {GRect(c.x, c.y, c.x + 1, c.y + 1)}, nullptr);
            // The multiplication repeats the grey in all three channels: 125, or 0x7D, becomes
            // 0x7D7D7D.
            EXPECT_EQ(blurcheck::At(out, w, c.x, c.y), uint32_t(c.expected[mode]) * 0x010101u)
                << c.what << " mode " << mode;
        }
    }
}

TEST(FxZoomBlur, OnlyRectanglesOfMoreThan160000PixelsReportProgress)
{
    colourcheck::CheckRowProgress<FxZoomBlur>([](FxZoomBlur& e) { e.Distance = 30; });
}

TEST(FxZoomBlur, ParametersNamesAndNeutral)
{
    FxZoomBlur effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.Distance, 20);
    EXPECT_EQ(effect.Mode, 0);
    EXPECT_FALSE(effect.IsNeutral());
    const GPoint size(1000, 600);
    EXPECT_EQ(effect.GetMargin(&size), std::make_pair(20, 20));

    GParamSet params;
    // One past the upper end of each range, then below the lower end further down: stored values
    // are clamped, not rejected. The strength stops at 1, the mode at 0.
    params.SetInt("Distance", 101);
    params.SetInt("Mode", 3);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Distance, 100);
    EXPECT_EQ(effect.Mode, 2);
    params.SetInt("Distance", 0);
    params.SetInt("Mode", -8);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Distance, 1);
    EXPECT_EQ(effect.Mode, 0);
    effect.Distance = 71;
    effect.Mode = 2;
    GParamSet saved;
    effect.SaveParamsToSet(saved);
    FxZoomBlur other;
    // The defaults are 20 and 0, so 71 and 2 can only have come from the saved set.
    other.InitParams(false);
    other.LoadParamsFromSet(saved);
    EXPECT_EQ(other.Distance, 71);
    EXPECT_EQ(other.Mode, 2);

    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());
    // The mode was 2 before, so the neutral set resets it as well as the strength.
    EXPECT_EQ(effect.Mode, 0);
    // No built-in preset.
    effect.Distance = 40;
    // 40 differs from the default 20, so a preset that reset the strength would show.
    effect.SelectPreset(0);
    EXPECT_EQ(effect.Distance, 40);
}

TEST(FxZoomBlur, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxZoomBlur effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxZoomBlurDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Camera zoom");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Strength:");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Mode:");
    // An assertion that stops the test, since the next line reads item 1 of the list.
    ASSERT_EQ(panel->ModeBox->GetItems()->GetCount(), 3);
    EXPECT_EQ(std::string(panel->ModeBox->GetItems()->GetStrings(1).c_str()), "Zoom In");
    EXPECT_EQ(panel->DistBar->GetMin(), 1);
    EXPECT_EQ(panel->DistBar->GetMax(), 100);

    effect.Distance = 64;
    effect.Mode = 2;
    // Refreshing the panel moves its controls without reporting a change, so the counter stays at
    // 0.
    effect.UpdatePanel();
    EXPECT_EQ(panel->DistBar->GetPosition(), 64);
    EXPECT_EQ(panel->DistEdit->GetPosition(), 64);
    EXPECT_EQ(panel->ModeBox->GetItemIndex(), 2);
    EXPECT_EQ(counter.calls, 0);

    // Moving the bar alone writes the effect, brings the edit field along and counts as one
    // change.
    panel->DistBar->SetPosition(5);
    EXPECT_EQ(effect.Distance, 5);
    EXPECT_EQ(panel->DistEdit->GetPosition(), 5);
    panel->ModeBox->SetItemIndex(1);
    // The handler is called by hand after the index is set. The total of 2, one for the bar and
    // one for this call, shows that setting the index reported nothing itself.
    panel->ModeBox->OnChange(panel->ModeBox);
    EXPECT_EQ(effect.Mode, 1);
    EXPECT_EQ(counter.calls, 2);

    paneltest::ShowAndShoot(panel, "zoom-blur-panel.png");
}

} // namespace
