// Emboss: flat areas shaded by the worked values, slopes lit from the chosen side, the height field
// clamped at the borders, parameters kept in range (no division by zero from a stored set), the
// same bytes in any tiling, and its panel.
#include "FxEmboss.h"
#include "TFxEmbossDlg.h"

#include "GFunctor.h"
#include "GParamSet.h"
#include "Headless.h"
#include "NeighbourhoodTesting.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TDirectionControl.h"
#include "TGroupBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace tonetest;

PixMapARGB32 Uniform(int w, int h, uint32_t colour)
{
    testenv::UsePixelMemory();
    PixMapARGB32 map(GPoint(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *map.GetPixelPtr(x, y) = colour;
    return map;
}

uint32_t Clamped(int r, int g, int b)
{
    return uint32_t(std::clamp(r, 0, 255)) << 16 | uint32_t(std::clamp(g, 0, 255)) << 8 |
           uint32_t(std::clamp(b, 0, 255));
}

// The height of a position by its definition: the nine clamped neighbours' brightest channels
// summed and divided by 25, blended with the pixel's own brightest channel.
int Height(const PixMapARGB32& map, int px, int py, int smooth)
{
    const int w = map.GetWidth(), h = map.GetHeight();
    auto brightest = [&](int x, int y)
    {
        const uint32_t c = *map.GetPixelPtr(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1));
        return int(std::max({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}));
    };
    int sum = 0;
    for (int y = py - 1; y <= py + 1; ++y)
        for (int x = px - 1; x <= px + 1; ++x)
            sum += brightest(x, y);
    const int s255 = smooth * 255 / 100;
    return (brightest(px, py) * (255 - s255) + sum / 25 * s255) / 255;
}

TEST(FxEmboss, FlatAreasTakeTheWorkedShade)
{
    // Worked by hand from the lighting steps. Defaults: k = 0.165, the light vector (0, 42.075) is
    // the whole gradient, len = 42.075, v = 121, E = 257, I = 240, a = -8. Inclination 90: no light
    // vector, v = 255, I = 506 -> G[250] = trunc(((1 - cos(250 pi / 255)) / 2)^(1 / 1.1) * 255) =
    // 254, I = 509, a = 126. EnvLight 100: E = 130, I = 474 -> G[218] = 243, a = 121. EnvLight 1:
    // E = 382, I = 160, a = -48. Neither depth nor direction changes a flat area.
    const struct
    {
        const char* name;
        int depth, envLight, inclination, direction;
        uint32_t light;
        int a;
    } cases[] = {
        {"defaults", 75, 50, 0, 0, 0xFFFFFF, -8},         {"depth 1", 1, 50, 0, 0, 0xFFFFFF, -8},
        {"depth 100", 100, 50, 0, 9000, 0xFFFFFF, -8},    {"incidence 90", 75, 50, 90, 0, 0xFFFFFF, 126},
        {"bright ambient", 75, 100, 0, 0, 0xFFFFFF, 121}, {"dim ambient", 75, 1, 0, 0, 0xFFFFFF, -48},
        {"coloured light", 75, 50, 0, 0, 0x80C020, -8},   {"black light", 75, 50, 90, 0, 0x000000, 126},
    };
    const uint32_t colour = 0xFF64C80Au; // red 100, green 200, blue 10
    const PixMapARGB32 source = Uniform(23, 17, colour);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FxEmboss effect;
        effect.Depth = c.depth;
        effect.EnvLight = c.envLight;
        effect.Inclination = c.inclination;
        effect.Direction = c.direction;
        effect.Color = c.light;
        const int cr = int(c.light >> 16 & 0xFF), cg = int(c.light >> 8 & 0xFF), cb = int(c.light & 0xFF);
        const uint32_t want = Clamped(100 + cr + c.a - 255, 200 + cg + c.a - 255, 10 + cb + c.a - 255);
        const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i] & 0xFFFFFF, want) << "pixel " << i;
    }
}

TEST(FxEmboss, SlopesAreLitFromTheLightsSide)
{
    // A grey 100 picture with one pixel of 97 at (10, 11), no smoothing: the pixel above it has
    // hy = -3: gy = -3 / 0.165 + 42.075 = 23.89, v = 178, I = 352 -> G[96] = 88, I = 343, a = 43.
    // With the light from 90 degrees the vector is (-42.075, 0): len = 45.8, v = 109, I = 216, a = -20.
    PixMapARGB32 source = Uniform(20, 20, 0xFF646464u);
    *source.GetPixelPtr(10, 11) = 0xFF616161u;
    FxEmboss effect;
    effect.Smooth = 0;
    std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
    EXPECT_EQ(out[10 * 20 + 10] & 0xFFFFFF, 0x8F8F8Fu); // 100 + 43
    EXPECT_EQ(out[3 * 20 + 3] & 0xFFFFFF, 0x5C5C5Cu);   // flat: 100 - 8
    effect.Direction = 9000;
    out = RenderWhole(effect, source, nullptr);
    EXPECT_EQ(out[10 * 20 + 10] & 0xFFFFFF, 0x505050u); // 100 - 20
}

TEST(FxEmboss, EveryPixelFollowsItsClampedHeightField)
{
    // Smooth block edges give the whole range of slopes; the bottom and right borders read clamped
    // neighbourhoods.
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(90, 70));
    neighbourtest::FillBlocks(source, 9, 7);
    for (int smooth : {0, 37, 100})
    {
        SCOPED_TRACE(smooth);
        FxEmboss effect;
        effect.Smooth = smooth;
        effect.Direction = 12345;
        effect.Depth = 10;
        effect.Color = 0xE0FF90;
        const FxEmboss::Shade shade(12345, 10, 50, 100, 0, 0);
        const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 90; ++x)
            {
                const int h0 = Height(source, x, y, smooth);
                const int a =
                    shade(Height(source, x + 1, y, smooth) - h0, Height(source, x, y + 1, smooth) - h0);
                const uint32_t c = *source.GetPixelPtr(x, y);
                const uint32_t want = Clamped(int(c >> 16 & 0xFF) + 0xE0 + a - 255, int(c >> 8 & 0xFF) + a,
                                              int(c & 0xFF) + 0x90 + a - 255);
                ASSERT_EQ(out[size_t(y * 90 + x)] & 0xFFFFFF, want) << x << "," << y;
            }
    }
}

// The ranges stored values are kept within are in the table of every effect (EffectInfoTableTest).
TEST(FxEmboss, SavedParametersComeBack)
{
    // Saved and loaded again, every parameter comes back.
    FxEmboss first, second;
    first.Direction = 27000;
    first.Depth = 3;
    first.EnvLight = 99;
    first.Smooth = 12;
    first.Glanz = 250;
    first.Inclination = 45;
    first.Metal = 200;
    first.Color = 0x123456;
    GParamSet saved;
    first.SaveParamsToSet(saved);
    second.LoadParamsFromSet(saved);
    EXPECT_EQ(second.Direction, 27000);
    EXPECT_EQ(second.Depth, 3);
    EXPECT_EQ(second.EnvLight, 99);
    EXPECT_EQ(second.Smooth, 12);
    EXPECT_EQ(second.Glanz, 250);
    EXPECT_EQ(second.Inclination, 45);
    EXPECT_EQ(second.Metal, 200);
    EXPECT_EQ(second.Color, 0x123456u);
}

TEST(FxEmboss, MembersOutOfRangeRenderAsTheirLimits)
{
    // Depth 141 made k zero in the old render and divided by it.
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(40, 30));
    FillSource(source);
    const struct
    {
        int depth, envLight, limitDepth, limitEnv;
    } cases[] = {{141, 50, 100, 50},  {200, 50, 100, 50}, {INT_MAX, 151, 100, 100},
                 {-5, INT_MIN, 1, 1}, {75, 151, 75, 100}, {0, 0, 1, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.depth) + " " + std::to_string(c.envLight));
        FxEmboss wild, limit;
        wild.Depth = c.depth;
        wild.EnvLight = c.envLight;
        limit.Depth = c.limitDepth;
        limit.EnvLight = c.limitEnv;
        EXPECT_EQ(RenderWhole(wild, source, nullptr), RenderWhole(limit, source, nullptr));
    }
}

TEST(FxEmboss, TilesRowsMaskAlphaAndCopyAgree)
{
    // Large enough that the whole render shades through its table of slopes while the tiles shade
    // each pixel directly.
    testenv::UsePixelMemory();
    PixMapARGB32 blocks(GPoint(520, 400));
    neighbourtest::FillBlocks(blocks, 11, 5);
    PixMapARGB32 random(GPoint(kWidth, kHeight));
    FillSource(random);
    PixChannel mask(blocks.GetSize());
    FillMask(mask);
    for (int smooth : {0, 100})
    {
        FxEmboss effect;
        effect.Smooth = smooth;
        effect.Direction = 31000;
        effect.Inclination = 30;
        effect.Glanz = 20;
        effect.Metal = 130;
        effect.Color = 0xF0E0FF;
        neighbourtest::CheckTilings(effect, blocks, nullptr);
        neighbourtest::CheckTilings(effect, random, nullptr);
        neighbourtest::CheckTilings(effect, blocks, &mask);
        neighbourtest::CheckMaskAndAlpha(effect, blocks, mask, [](uint32_t c) { return c; });
        FxEmboss copy;
        CheckCopyRendersAlike(effect, copy, blocks);
    }
}

TEST(FxEmboss, ThePanelFollowsTheEffect)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxEmboss effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxEmbossDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetClientWidth(), 204);
    EXPECT_EQ(panel->GetClientHeight(), 347);
    EXPECT_EQ(std::string(panel->LightBox->GetCaption().c_str()), "Light");
    EXPECT_EQ(std::string(panel->PropBox->GetCaption().c_str()), "Properties");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Direction:");
    EXPECT_EQ(std::string(panel->Label5->GetCaption().c_str()), "Depth:");
    EXPECT_EQ(std::string(panel->Label4->GetCaption().c_str()), "Shine:");
    EXPECT_EQ(panel->GlanzBar->GetMax(), 300);
    EXPECT_EQ(panel->MetalBar->GetMax(), 255);
    EXPECT_EQ(panel->DepthBar->GetMin(), 1);

    effect.Direction = 9050;
    effect.Depth = 33;
    effect.Glanz = 200;
    effect.Inclination = 45;
    effect.UpdatePanel();
    EXPECT_EQ(panel->Direction->GetDirection(), 9050);
    EXPECT_EQ(panel->DirEdit->GetPosition(), 90);
    EXPECT_EQ(panel->DepthBar->GetPosition(), 33);
    EXPECT_EQ(panel->DepthEdit->GetPosition(), 33);
    EXPECT_EQ(panel->GlanzEdit->GetPosition(), 200);
    EXPECT_EQ(panel->InclEdit->GetPosition(), 45);
    EXPECT_EQ(counter.calls, 0);

    panel->SmoothBar->SetPosition(40);
    EXPECT_EQ(effect.Smooth, 40);
    EXPECT_EQ(panel->SmoothEdit->GetPosition(), 40);
    EXPECT_EQ(counter.calls, 1);
    // What the user typed is taken when the field is left.
    panel->MetalEdit->SetPosition(77);
    panel->MetalEdit->OnChange(panel->MetalEdit);
    EXPECT_EQ(effect.Metal, 77);
    EXPECT_EQ(panel->MetalBar->GetPosition(), 77);

    // The dial: a press straight to the left of its centre lights from 270 degrees.
    panel->Show();
    const POINT left = panel->Direction->PointAt(27000, 15);
    SendMessage(panel->Direction->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(left.x, left.y));
    SendMessage(panel->Direction->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(left.x, left.y));
    EXPECT_EQ(effect.Direction, 27000);
    EXPECT_EQ(panel->DirEdit->GetPosition(), 270);

    // The direction edit in whole degrees, taken only when the user changed it.
    panel->DirEdit->SetPosition(45);
    panel->DirEdit->SetModified(false);
    panel->DirEditChange();
    EXPECT_EQ(effect.Direction, 27000);
    panel->DirEdit->SetModified(true);
    panel->DirEditChange();
    EXPECT_EQ(effect.Direction, 4500);
    EXPECT_EQ(panel->Direction->GetDirection(), 4500);

    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
        win32::SaveWindowPng(panel->GetHandle(), std::string(dir) + "/emboss-panel.png");
    panel->Hide();
}

} // namespace
