// The twirl: the source positions of turned pixels, pixels on and outside the inscribed circle and
// masked-out ones copied whole, a partial mask weakening the turn, factor 0 rendering what the
// neutral short cut gives, the same bytes in any tiling, its parameters and panel.
#include "FxTwirl.h"
#include "TFxTwirlDlg.h"

#include "GFunctor.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "RadialEffectCheck.h"
#include "SkinColors.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Renders without the neutral short cut of Apply.
class OpenTwirl : public FxTwirl
{
  public:
    using FxTwirl::Render;
};

// Each pixel's own position: x in the low 12 bits, y in the next 12, alpha 0x5A; the twirl copies
// whole pixels, so every result tells where it came from.
PixMapARGB32 Positions(int w, int h)
{
    testenv::UsePixelMemory();
    PixMapARGB32 map(GPoint(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *map.GetPixelPtr(x, y) = 0x5A000000u | uint32_t(y) << 12 | uint32_t(x);
    return map;
}

uint32_t Position(int x, int y)
{
    return 0x5A000000u | uint32_t(y) << 12 | uint32_t(x);
}

TEST(FxTwirl, TakesEachPixelFromItsTurnedPosition)
{
    // 500 × 500: centre (250, 250), ρ = 250. F = 100 turns (375, 250), at r = 125, by
    // −0.4 × √125 × cos²(π/4) = −2.236 radians: from (250 − 77, 250 − 98). With a mask byte of 128
    // the angle is 128/255 of that. Positions worked out in single precision as the render does.
    struct Case
    {
        int w, h, factor, x, y, mask;
        int sx, sy;
    } cases[] = {
        {500, 500, 100, 375, 250, 255, 173, 152},
        {500, 500, 100, 250, 100, 255, 102, 268},
        {500, 500, 100, 251, 250, 255, 250, 250},
        {500, 500, -300, 100, 300, 255, 331, 385},
        {500, 500, 100, 375, 250, 128, 304, 138},
        {500, 400, 500, 260, 190, 255, 246, 187},
        // The centre, the circle's edge and beyond, and a closed mask: the pixel itself.
        {500, 500, 100, 250, 250, 255, 250, 250},
        {500, 500, 100, 0, 250, 255, 0, 250},
        {500, 500, 100, 0, 0, 255, 0, 0},
        {500, 500, 100, 375, 250, 0, 375, 250},
    };
    for (const Case& c : cases)
    {
        const PixMapARGB32 source = Positions(c.w, c.h);
        PixChannel mask(source.GetSize());
        for (int i = 0; i < c.w * c.h; ++i)
            mask.GetBits()[i] = (unsigned char)c.mask;
        FxTwirl effect;
        effect.InitParams(false);
        effect.Factor = c.factor;
        const std::vector<uint32_t> out =
            tonetest::Render(effect, source, {GRect(c.x, c.y, c.x + 1, c.y + 1)}, &mask);
        EXPECT_EQ(radialcheck::At(out, c.w, c.x, c.y), Position(c.sx, c.sy))
            << c.factor << " at " << c.x << "," << c.y << " mask " << c.mask;
    }
}

TEST(FxTwirl, PixelsOnAndOutsideTheInscribedCircleAndOnePixelWidePicturesStay)
{
    for (const auto& [w, h] : {std::pair{120, 80}, std::pair{1, 50}, std::pair{50, 1}})
    {
        const PixMapARGB32 source = Positions(w, h);
        FxTwirl effect;
        effect.InitParams(false);
        effect.Factor = 500;
        const std::vector<uint32_t> out = tonetest::RenderWhole(effect, source, nullptr);
        const int cx = w / 2, cy = h / 2;
        const double rho = std::min(cx, cy);
        int inside = 0, moved = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const uint32_t p = radialcheck::At(out, w, x, y);
                // Every pixel is a whole source pixel.
                ASSERT_EQ(p >> 24, 0x5Au);
                if (std::hypot(double(cx - x), double(cy - y)) >= rho + 0.001)
                {
                    ASSERT_EQ(p, Position(x, y)) << x << "," << y;
                }
                else if (std::hypot(double(cx - x), double(cy - y)) < rho - 0.001)
                {
                    ++inside;
                    moved += p != Position(x, y);
                }
            }
        if (w > 1 && h > 1)
        {
            EXPECT_GT(moved, inside / 2);
        }
    }
}

TEST(FxTwirl, FactorZeroRendersWhatTheNeutralShortCutGives)
{
    const PixMapARGB32 source = radialcheck::RandomPicture(97, 64);
    PixChannel mask(source.GetSize());
    tonetest::FillMask(mask);
    OpenTwirl effect;
    effect.InitParams(false);
    effect.Factor = 0;
    ASSERT_TRUE(effect.IsNeutral());
    for (const PixChannel* m : {(const PixChannel*)nullptr, (const PixChannel*)&mask})
    {
        const std::vector<uint32_t> shortCut = tonetest::RenderWhole(effect, source, m);
        PixMapARGB32 destination(source.GetSize());
        tonetest::FillDestination(destination);
        ASSERT_EQ(effect.Render(GRect(0, 0, 97, 64), destination, source, m), kEffectDone);
        EXPECT_EQ(tonetest::Pixels(destination), shortCut);
    }
    // The smallest factor does turn.
    effect.Factor = 1;
    EXPECT_NE(tonetest::RenderWhole(effect, source, nullptr), tonetest::RenderWhole(effect, source, &mask));
}

TEST(FxTwirl, TheSameBytesInEveryTilingWithAndWithoutMaskAndInACopy)
{
    const PixMapARGB32 source = radialcheck::RandomPicture(tonetest::kWidth, tonetest::kHeight);
    FxTwirl effect;
    effect.InitParams(false);
    for (int factor : {-20, 333})
    {
        effect.Factor = factor;
        radialcheck::CheckRender(effect, source, radialcheck::WholeSourcePixel, false,
                                 tonetest::kWidth * tonetest::kHeight / 4);
    }
}

TEST(FxTwirl, OnlyRectanglesOfMoreThan160000PixelsReportProgressAndACancelLeavesThePicture)
{
    colourcheck::CheckRowProgress<FxTwirl>([](FxTwirl& e) { e.Factor = 30; });
}

TEST(FxTwirl, ParametersNamesNeutralAndClampedStoredSets)
{
    FxTwirl effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.Factor, -20);
    EXPECT_FALSE(effect.IsNeutral());
    GParamSet params;
    params.SetInt("Factor", 9000);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Factor, 500);
    params.SetInt("Factor", -501);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Factor, -500);
    effect.Factor = 123;
    GParamSet saved;
    effect.SaveParamsToSet(saved);
    FxTwirl other;
    other.InitParams(false);
    other.LoadParamsFromSet(saved);
    EXPECT_EQ(other.Factor, 123);
    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_EQ(effect.Factor, 0);
    // No built-in preset.
    effect.Factor = 40;
    effect.SelectPreset(0);
    EXPECT_EQ(effect.Factor, 40);

    EXPECT_EQ(colourcheck::TableAsReadByScript(effect), "size=96 version=1 id=26 count=1\n"
                                                        "int -500 500 0 Rotate\n");
    std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    table->SetValue(0, -77);
    effect.TakeDescriptorValues(*table);
    EXPECT_EQ(effect.Factor, -77);
}

TEST(FxTwirl, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxTwirl effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxTwirlDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Warp");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Left rotation");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Right rotation");
    EXPECT_EQ(panel->FaktorBar->GetMin(), -500);
    EXPECT_EQ(panel->FaktorBar->GetMax(), 500);

    effect.Factor = 250;
    effect.UpdatePanel();
    EXPECT_EQ(panel->FaktorBar->GetPosition(), 250);
    EXPECT_EQ(counter.calls, 0);
    panel->FaktorBar->SetPosition(-300);
    EXPECT_EQ(effect.Factor, -300);
    EXPECT_EQ(counter.calls, 1);

    paneltest::ShowAndShoot(panel, "twirl-panel.png");
}

} // namespace
