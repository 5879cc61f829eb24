// Relief: the samples behind a pixel subtracted from those ahead of it, clamped at the borders,
// shown as grey or coloured edges or added to the picture; the neutral parameters leave the
// picture as it is; the same bytes in any tiling; its parameters and panel.
#include "FxRelief.h"
#include "TFxReliefDlg.h"

#include "GFunctor.h"
#include "GParamSet.h"
#include "Headless.h"
#include "NeighbourhoodTesting.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TRadioGroup.h"
#include "TTrackBar.h"
#include "window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace tonetest;

// Renders without the neutral short cut of Apply.
class OpenRelief : public FxRelief
{
  public:
    using FxRelief::Render;
};

// The definition for the four axis directions, whose steps are whole pixels: the samples at
// k * (dx, dy), k = -depth .. depth - 1, each coordinate clamped, the negative k subtracted.
uint32_t Expected(const PixMapARGB32& map, int x, int y, int depth, int dx, int dy, int mode)
{
    const int w = map.GetWidth(), h = map.GetHeight();
    int sum[3] = {0, 0, 0};
    for (int k = -depth; k < depth; ++k)
    {
        const uint32_t p =
            *map.GetPixelPtr(std::clamp(x + k * dx, 0, w - 1), std::clamp(y + k * dy, 0, h - 1));
        for (int c = 0; c < 3; ++c)
            sum[c] += (k < 0 ? -1 : 1) * int(p >> (8 * c) & 0xFF);
    }
    const uint32_t own = *map.GetPixelPtr(x, y);
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c)
    {
        int v = mode == 0   ? (sum[0] + sum[1] + sum[2]) / 3 + 128
                : mode == 1 ? sum[c] + 128
                            : sum[c] + int(own >> (8 * c) & 0xFF);
        out |= uint32_t(std::clamp(v, 0, 255)) << (8 * c);
    }
    return out;
}

TEST(FxRelief, AxisDirectionsSubtractThePixelsBehindFromThoseAhead)
{
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(47, 31));
    FillSource(source);
    // 90 degrees looks down the picture: the pixels below count positively.
    const struct
    {
        int degrees, dx, dy;
    } directions[] = {{0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1}};
    for (const auto& dir : directions)
        for (int depth : {0, 1, 2, 5, 20})
            for (int mode : {0, 1, 2})
            {
                SCOPED_TRACE(std::to_string(dir.degrees) + " degrees, depth " + std::to_string(depth) +
                             ", mode " + std::to_string(mode));
                OpenRelief effect;
                effect.Direction = dir.degrees;
                effect.Distance = depth;
                effect.Mode = mode;
                const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
                for (int y = 0; y < 31; ++y)
                    for (int x = 0; x < 47; ++x)
                        ASSERT_EQ(out[size_t(y * 47 + x)] & 0xFFFFFF,
                                  Expected(source, x, y, depth, dir.dx, dir.dy, mode))
                            << x << "," << y;
            }
}

TEST(FxRelief, TheGreyOfNegativeSumsTruncatesTowardZero)
{
    // Depth 1 to the right: the sum at x = 1 is p(1) - p(0) = (-1, -1, -2), -4 / 3 = -1, grey 127
    // (126 if it rounded down); at x = 0 the clamped sample is the pixel itself: 128.
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(2, 1));
    *source.GetPixelPtr(0, 0) = 0xFF010102u;
    *source.GetPixelPtr(1, 0) = 0xFF000000u;
    FxRelief effect;
    effect.Distance = 1;
    const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
    EXPECT_EQ(out[0] & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(out[1] & 0xFFFFFF, 0x7F7F7Fu);
}

TEST(FxRelief, ObliqueStepsRoundTowardMinusInfinity)
{
    // 45 degrees: the step is trunc(cos * 65536) = 46340 in x and y, so k = -1 samples (-1, -1),
    // k = 0 the pixel and k = 1 (0, 0) again: with depth 1 the sum is p(x, y) - p(x - 1, y - 1).
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(30, 20));
    FillSource(source);
    FxRelief effect;
    effect.Direction = 45;
    effect.Distance = 1;
    effect.Mode = 1;
    const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
    for (int y = 1; y < 20; ++y)
        for (int x = 1; x < 30; ++x)
        {
            const uint32_t p = *source.GetPixelPtr(x, y), q = *source.GetPixelPtr(x - 1, y - 1);
            uint32_t want = 0;
            for (int c = 0; c < 24; c += 8)
                want |= uint32_t(std::clamp(int(p >> c & 0xFF) - int(q >> c & 0xFF) + 128, 0, 255)) << c;
            ASSERT_EQ(out[size_t(y * 30 + x)] & 0xFFFFFF, want) << x << "," << y;
        }
}

TEST(FxRelief, NeutralParametersLeaveThePicture)
{
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(40, 30));
    FillSource(source);
    OpenRelief effect;
    effect.Direction = 123;
    EXPECT_FALSE(effect.IsNeutral());
    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());
    EXPECT_EQ(effect.Direction, 123);
    EXPECT_EQ(effect.Distance, 0);
    EXPECT_EQ(effect.Mode, 2);
    // The render agrees with the short cut that skips it.
    PixMapARGB32 out(source.GetSize());
    FillDestination(out);
    ASSERT_EQ(effect.Render(GRect(0, 0, 40, 30), out, source, nullptr), kEffectDone);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(*out.GetPixelPtr(x, y) & 0xFFFFFF, *source.GetPixelPtr(x, y) & 0xFFFFFF);
    effect.Mode = 0;
    EXPECT_FALSE(effect.IsNeutral());
}

TEST(FxRelief, TilesRowsMaskAlphaAndCopyAgree)
{
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(kWidth, kHeight));
    FillSource(source);
    PixChannel mask(source.GetSize());
    FillMask(mask);
    for (int mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        OpenRelief effect;
        effect.Distance = 20;
        effect.Direction = 200 + mode * 50;
        effect.Mode = mode;
        neighbourtest::CheckTilings(effect, source, nullptr);
        neighbourtest::CheckTilings(effect, source, &mask);
        neighbourtest::CheckMaskAndAlpha(effect, source, mask, [](uint32_t c) { return c; });
        FxRelief copy;
        CheckCopyRendersAlike(effect, copy, source);
    }
}

TEST(FxRelief, ParametersAreKeptInTheirRanges)
{
    const struct
    {
        const char* key;
        int stored, kept;
        int FxRelief::*member;
    } cases[] = {
        {"Distance", 21, 20, &FxRelief::Distance},
        {"Distance", -1, 0, &FxRelief::Distance},
        {"Distance", 20, 20, &FxRelief::Distance},
        {"Direction", 360, 359, &FxRelief::Direction},
        {"Direction", -90, 0, &FxRelief::Direction},
        {"Mode", 3, 2, &FxRelief::Mode},
        {"Mode", -1, 0, &FxRelief::Mode},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        FxRelief effect;
        GParamSet params;
        params.SetInt(GString(c.key), c.stored);
        effect.LoadParamsFromSet(params);
        EXPECT_EQ(effect.*c.member, c.kept);
    }
    // Members out of range (only code can set them) render as their limits.
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(50, 40));
    FillSource(source);
    OpenRelief wild, limit;
    wild.Distance = 1000;
    wild.Direction = -5;
    wild.Mode = 7;
    limit.Distance = 20;
    limit.Direction = 0;
    limit.Mode = 2;
    EXPECT_EQ(RenderWhole(wild, source, nullptr), RenderWhole(limit, source, nullptr));
}

TEST(FxRelief, NamesPresetAndDescriptors)
{
    FxRelief effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.Distance, 2);
    EXPECT_EQ(effect.Direction, 0);
    EXPECT_EQ(effect.Mode, 0);
    effect.Distance = 9;
    effect.Direction = 33;
    effect.Mode = 1;
    effect.SelectPreset(1);
    EXPECT_EQ(effect.Distance, 9);
    effect.SelectPreset(0);
    EXPECT_EQ(effect.Distance, 2);
    EXPECT_EQ(effect.Direction, 0);
    EXPECT_EQ(effect.Mode, 0);

    std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    table->SetValue(0, 25);
    table->SetValue(1, 270);
    table->SetValue(2, 2);
    effect.TakeDescriptorValues(*table);
    EXPECT_EQ(effect.Distance, 20);
    EXPECT_EQ(effect.Direction, 270);
    EXPECT_EQ(effect.Mode, 2);
}

TEST(FxRelief, ThePanelFollowsTheEffect)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxRelief effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxReliefDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetClientWidth(), 211);
    EXPECT_EQ(panel->GetClientHeight(), 166);
    EXPECT_EQ(std::string(panel->DistLabel->GetCaption().c_str()), "Depth:");
    EXPECT_EQ(std::string(panel->DirLabel->GetCaption().c_str()), "Direction:");
    ASSERT_EQ(panel->ModeGroup->GetItems()->GetCount(), 3);
    EXPECT_EQ(std::string(panel->ModeGroup->GetItems()->GetStrings(2).c_str()), "Add to image");
    EXPECT_EQ(panel->DistBar->GetMax(), 20);
    EXPECT_EQ(panel->DirBar->GetMax(), 359);

    effect.Distance = 7;
    effect.Direction = 135;
    effect.Mode = 1;
    effect.UpdatePanel();
    EXPECT_EQ(panel->DistEdit->GetPosition(), 7);
    EXPECT_EQ(panel->DirBar->GetPosition(), 135);
    EXPECT_EQ(panel->ModeGroup->GetItemIndex(), 1);
    EXPECT_EQ(counter.calls, 0);

    panel->DirBar->SetPosition(300);
    EXPECT_EQ(effect.Direction, 300);
    EXPECT_EQ(panel->DirEdit->GetPosition(), 300);
    EXPECT_GE(counter.calls, 1);
    // What the user typed is taken when the field is left.
    panel->DistEdit->SetPosition(12);
    panel->DistEdit->OnChange(panel->DistEdit);
    EXPECT_EQ(effect.Distance, 12);
    EXPECT_EQ(panel->DistBar->GetPosition(), 12);
    panel->ModeGroup->SetItemIndex(2);
    EXPECT_EQ(effect.Mode, 2);

    paneltest::ShowAndShoot(panel, "relief-panel.png");
}

} // namespace
