// Bump map lighting: the light spot on a uniform picture by the worked values, metallic and
// coloured light, every pixel by the definition on a picture with slopes, parameters kept in
// range, the same bytes in any tiling, and its panel.
#include "FxBumpMap.h"
#include "TFxBumpMapDlg.h"

#include "GFunctor.h"
#include "GParamSet.h"
#include "Headless.h"
#include "NeighbourhoodTesting.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TBitBtn.h"
#include "TCheckBox.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace tonetest;

// Renders a bump map lighting effect and compares it with values found in three ways. The spot
// tests use a uniform picture, where slopes vanish away from the borders and the light can be
// worked out by hand. The definition test recomputes the pixels of a blocky picture from Height,
// following the steps of heights, slopes, light and colour. The remaining tests compare renders
// with one another across tilings, masks, copies and out-of-range members, and check that
// parameters survive saving and that the panel and the effect follow each other.
PixMapARGB32 Uniform(int w, int h, uint32_t colour)
{
    // Called here because the spot fixture builds its picture in a member initialiser, which runs
    // before SetUp.
    testenv::UsePixelMemory();
    PixMapARGB32 map(GPoint(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *map.GetPixelPtr(x, y) = colour;
    return map;
}

uint32_t At(const std::vector<uint32_t>& pixels, int w, int x, int y)
{
    // Pixels lie row by row without gaps, and the alpha byte is masked off so that expected values
    // are plain colours.
    return pixels[size_t(y * w + x)] & 0xFFFFFF;
}

// A 101 x 101 picture of red 100, green 150, blue 10 lit from (50, 50) with kx = ky = 0.1.
class FxBumpMapSpot : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The beam factor is (101 - width) * 0.01, so 91 gives 0.1 and a width of 1 gives 1: a
        // larger width makes the light fall off more slowly. The intensity of 50 gives k = 50 *
        // 0.1 = 5.
        effect.LightWidth = 91;
        effect.LightHeight = 91;
        effect.Intensity = 50;
    }

    PixMapARGB32 source = Uniform(101, 101, 0xFF64960Au);
    FxBumpMap effect;
};

TEST_F(FxBumpMapSpot, MetallicWhiteLightGivesTheSpotInGrey)
{
    // Worked by hand: at (33, 64) u = trunc(17 * 0.1) = 1, v = trunc(-14 * 0.1) = -1, F =
    // trunc(255 - 1.414 * 5) = 247; at (3, 50) u = 4, F = 235; at the centre F = 255. The last
    // column is no flat area: its height counts the missing neighbour as 0, 4 * 150 / 5 = 120,
    // so dx = 30, u = trunc(30 - 5) = 25, v = -1, F = trunc(255 - 25.02 * 5) = 129, and with no
    // pixel to its right the highlight is 255 + 150: 129 * 405 / 255 = 204.
    const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
    EXPECT_EQ(At(out, 101, 50, 50), 0xFFFFFFu);
    EXPECT_EQ(At(out, 101, 33, 64), 0xF7F7F7u);
    EXPECT_EQ(At(out, 101, 3, 50), 0xEBEBEBu);
    EXPECT_EQ(At(out, 101, 100, 64), 0xCCCCCCu);
    // The spot is symmetric about its centre where the offsets are.
    EXPECT_EQ(At(out, 101, 67, 36), 0xF7F7F7u);
}

TEST_F(FxBumpMapSpot, ALightColourScalesTheSpot)
{
    // F = 247 at (33, 64): 247 * 0x80 / 255 = 123, 247 * 0x40 / 255 = 61, 247 * 0x20 / 255 = 30.
    effect.Color = 0x804020;
    std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
    EXPECT_EQ(At(out, 101, 33, 64), uint32_t(123 << 16 | 61 << 8 | 30));
    // Black light must blacken the highlight too, since the colour is multiplied in after the
    // highlight has been added.
    effect.Color = 0;
    out = RenderWhole(effect, source, nullptr);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i] & 0xFFFFFF, 0u) << "pixel " << i;
}

TEST_F(FxBumpMapSpot, WithoutMetalTheSpotScalesThePicturesColours)
{
    // c * F / 128, or 255 past 32640: F 247 gives 192, 255 (37050), 19; F 255 gives 199, 255, 19.
    effect.Metallic = false;
    const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
    EXPECT_EQ(At(out, 101, 33, 64), uint32_t(192 << 16 | 255 << 8 | 19));
    EXPECT_EQ(At(out, 101, 50, 50), uint32_t(199 << 16 | 255 << 8 | 19));
}

TEST_F(FxBumpMapSpot, FullIntensityWithANarrowBeamLeavesTheCornersDark)
{
    // kx = ky = 1, k = 10: F = 255 - 10 * distance, dark from 25.5 pixels on.
    effect.LightWidth = 1;
    effect.LightHeight = 1;
    effect.Intensity = 100;
    const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
    EXPECT_EQ(At(out, 101, 0, 0), 0u);
    // At distance 25 the light is 255 - 250 = 5, and one pixel further it would be -5, which must
    // be held at 0 and not wrap round to a bright value.
    EXPECT_EQ(At(out, 101, 50, 75), 0x050505u);
    EXPECT_EQ(At(out, 101, 50, 76), 0u);
    EXPECT_EQ(At(out, 101, 74, 50), 0x0F0F0Fu);
    EXPECT_EQ(At(out, 101, 50, 60), 0x9B9B9Bu);
}

// The definition pixel by pixel.
int Height(const PixMapARGB32& map, int x, int y)
{
    const int w = map.GetWidth(), h = map.GetHeight();
    int best = 0;
    for (int c = 0; c < 24; c += 8)
    {
        int sum = 0;
        // The pixel and its four direct neighbours; diagonal ones do not count.
        const int nx[5] = {x, x - 1, x + 1, x, x}, ny[5] = {y, y, y, y - 1, y + 1};
        for (int n = 0; n < 5; ++n)
            if (nx[n] >= 0 && nx[n] < w && ny[n] >= 0 && ny[n] < h)
                sum += int(*map.GetPixelPtr(nx[n], ny[n]) >> c & 0xFF);
        // Divides by 5 even where neighbours are missing, so heights drop along the border. The
        // height is the largest of the three channel averages, not the average of the largest
        // channels.
        best = std::max(best, sum / 5);
    }
    return best;
}

TEST(FxBumpMap, EveryPixelFollowsItsHeightsAndHighlight)
{
    testenv::UsePixelMemory();
    // Width and height differ, so an exchange of the two axes would show.
    PixMapARGB32 source(GPoint(61, 47));
    neighbourtest::FillBlocks(source, 7, 5);
    for (bool metallic : {true, false})
    {
        SCOPED_TRACE(metallic);
        FxBumpMap effect;
        effect.Metallic = metallic;
        effect.HorzPos = 30;
        effect.VertPos = 80;
        effect.Roughness = 37;
        effect.Intensity = 22;
        effect.Color = 0xC0FF40;
        const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
        // Integer division puts the light at (18, 37), cut down from 18.3 and 37.6.
        const int lx = 30 * 61 / 100, ly = 80 * 47 / 100;
        const float kx = float(11 * 0.01), ky = float(11 * 0.01), r = float(37 * 0.05), k = float(22 * 0.1);
        for (int y = 0; y < 47; ++y)
            for (int x = 0; x < 61; ++x)
            {
                const int h = Height(source, x, y);
                // The slope is the left neighbour's height minus the pixel's own, and 0 in the
                // first column, where there is nothing to compare with. The row above serves dy in
                // the same way.
                const int dx = x >= 1 ? Height(source, x - 1, y) - h : 0;
                const int dy = y >= 1 ? Height(source, x, y - 1) - h : 0;
                // The slope is truncated before the light offset is added, and the sum is
                // truncated again. With dx = 3 at x = 1 this is 5 + 1.87, giving 6, whereas a
                // single truncation of 5.55 + 1.87 would give 7.
                const int u = int(float(int(float(dx) * r)) + float(lx - x) * kx);
                const int v = int(float(int(float(dy) * r)) + float(ly - y) * ky);
                const float light = 255.0f - float(std::sqrt(double(u * u + v * v))) * k;
                const int f = light > 0 ? int(light) : 0;
                const uint32_t c = *source.GetPixelPtr(x, y);
                uint32_t want = 0;
                if (metallic)
                {
                    // Neighbours beyond the picture count as black. In the last column the whole
                    // value of the pixel above therefore becomes the rise, while in the first row
                    // there is no rise at all.
                    const uint32_t above = y > 0 ? *source.GetPixelPtr(x, y - 1) : 0;
                    const uint32_t right = x < 60 ? *source.GetPixelPtr(x + 1, y) : 0;
                    // Starting from 0 means the highlight can brighten a pixel but not darken it.
                    int rise = 0;
                    for (int s = 0; s < 24; s += 8)
                        rise = std::max(rise, int(above >> s & 0xFF) - int(right >> s & 0xFF));
                    // With f = 200, a rise of 60 gives 200 * 315 / 255 = 247, and a rise of 100
                    // would give 278, held at 255.
                    const int l = std::min(f * (255 + rise) / 255, 255);
                    want = uint32_t(l * 0xC0 / 255) << 16 | uint32_t(l) << 8 | uint32_t(l * 0x40 / 255);
                }
                else
                    for (int s = 0; s < 24; s += 8)
                    {
                        // 32640 is 255 * 128, so larger products are set to 255 before they can
                        // overflow the channel. A light of 128 leaves the colour as it is.
                        const int value = int(c >> s & 0xFF) * f;
                        want |= uint32_t(value > 32640 ? 255 : value / 128) << s;
                    }
                ASSERT_EQ(out[size_t(y * 61 + x)] & 0xFFFFFF, want) << x << "," << y;
            }
    }
}

TEST(FxBumpMap, TilesRowsMaskAlphaAndCopyAgree)
{
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(kWidth, kHeight));
    FillSource(source);
    PixChannel mask(source.GetSize());
    FillMask(mask);
    for (bool metallic : {true, false})
    {
        FxBumpMap effect;
        effect.Metallic = metallic;
        effect.HorzPos = 70;
        effect.VertPos = 20;
        effect.LightWidth = 40;
        effect.Intensity = 5;
        effect.Color = 0xFFE0C0;
        // A pixel needs the heights to its left and above, and those averages reach two pixels
        // away. At a tile's edge these must still come from the picture, or seams would appear
        // where tiles meet.
        neighbourtest::CheckTilings(effect, source, nullptr);
        neighbourtest::CheckTilings(effect, source, &mask);
        neighbourtest::CheckMaskAndAlpha(effect, source, mask, [](uint32_t c) { return c; });
        FxBumpMap copy;
        CheckCopyRendersAlike(effect, copy, source);
    }
}

// The ranges stored values are kept within are in the table of every effect (EffectInfoTableTest).
TEST(FxBumpMap, SavedParametersComeBackAndMembersOutOfRangeRenderAsTheirLimits)
{
    FxBumpMap first, second;
    // The numbers all differ, so two parameters exchanged in saving or loading would be noticed.
    first.HorzPos = 10;
    first.VertPos = 90;
    first.LightWidth = 5;
    first.LightHeight = 6;
    first.Roughness = 7;
    first.Intensity = 8;
    first.Metallic = false;
    first.Color = 0x102030;
    GParamSet saved;
    first.SaveParamsToSet(saved);
    second.LoadParamsFromSet(saved);
    EXPECT_EQ(second.HorzPos, 10);
    EXPECT_EQ(second.VertPos, 90);
    EXPECT_EQ(second.LightWidth, 5);
    EXPECT_EQ(second.LightHeight, 6);
    EXPECT_EQ(second.Roughness, 7);
    EXPECT_EQ(second.Intensity, 8);
    EXPECT_FALSE(second.Metallic);
    EXPECT_EQ(second.Color, 0x102030u);

    // Members out of range (only code can set them) render as their limits.
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(40, 30));
    FillSource(source);
    FxBumpMap wild, limit;
    // These are set directly and not through LoadParamsFromSet, so the render itself has to apply
    // the limits: 1000 becomes 100, while -3 and 0 become 1.
    wild.HorzPos = 1000;
    wild.LightWidth = -3;
    wild.Intensity = 0;
    limit.HorzPos = 100;
    limit.LightWidth = 1;
    limit.Intensity = 1;
    EXPECT_EQ(RenderWhole(wild, source, nullptr), RenderWhole(limit, source, nullptr));
}

TEST(FxBumpMap, ThePanelFollowsTheEffect)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxBumpMap effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxBumpMapDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetClientWidth(), 195);
    EXPECT_EQ(panel->GetClientHeight(), 381);
    EXPECT_EQ(std::string(panel->PositionBox->GetCaption().c_str()), "position");
    EXPECT_EQ(std::string(panel->Label5->GetCaption().c_str()), "Width of beam");
    EXPECT_EQ(std::string(panel->MetallicBox->GetCaption().c_str()), "Metallic");
    EXPECT_EQ(panel->WidthBar->GetMin(), 1);
    EXPECT_EQ(panel->VertBar->GetMin(), 0);

    effect.HorzPos = 20;
    effect.VertPos = 70;
    effect.Intensity = 55;
    effect.Metallic = false;
    effect.UpdatePanel();
    EXPECT_EQ(panel->HorzBar->GetPosition(), 20);
    EXPECT_EQ(panel->VertBar->GetPosition(), 70);
    EXPECT_EQ(panel->IntensBar->GetPosition(), 55);
    EXPECT_FALSE(panel->MetallicBox->GetChecked());
    // The light colour plays a part in the metallic formula alone, so its button is disabled while
    // Metallic is off.
    EXPECT_FALSE(panel->ColorButton->GetEnabled());
    // Refreshing the panel moved bars and cleared the box, yet none of that may count as a change
    // by the user.
    EXPECT_EQ(counter.calls, 0);

    panel->RoughBar->SetPosition(64);
    EXPECT_EQ(effect.Roughness, 64);
    EXPECT_EQ(counter.calls, 1);
    // Runs the other way from the refresh: the box writes the effect, and the colour controls must
    // become usable at once, without another UpdatePanel.
    panel->MetallicBox->SetChecked(true);
    EXPECT_TRUE(effect.Metallic);
    EXPECT_TRUE(panel->ColorButton->GetEnabled());
    EXPECT_TRUE(panel->Lichtfarbe->GetEnabled());

    paneltest::ShowAndShoot(panel, "bumpmap-panel.png");
}

} // namespace
