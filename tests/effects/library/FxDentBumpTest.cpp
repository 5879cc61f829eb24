// Dent and bump: the nearest-pixel render against vips with the coordinate map of the deformation,
// bilinear neighbours of positions just left of the picture, the centre kept, the mask scaling the
// deformation and switching it off at 0, alpha, the same bytes in any tiling, parameters and panel.
#include "FxDentBump.h"
#include "TFxDentBumpDlg.h"

#include "ColourEffectCheck.h"
#include "Headless.h"
#include "OracleTools.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TCheckBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "WaveEffectTesting.h"
#include "window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

using wavetest::MapPoint;

struct Deformed
{
    MapPoint at;
    float from; // the source distance D
    float radius;
};

// The source position of a pixel, written out from the definition of the dent and the bump.
Deformed DentPosition(int x, int y, int w, int h, int faktor, unsigned m)
{
    // Keep the mix of float and double as it is. The nearest-pixel test truncates these positions
    // to whole pixels and compares the results exactly, so a difference in the last bit can select
    // another pixel.
    const float pi = 3.14159265358979f;
    const float cx = float(w) * 0.5f, cy = float(h) * 0.5f;
    const float R = float(std::min(w, h)) * 0.5f;
    // Strength 100 gives k = 0.625 and -100 gives k = -1. Strength 0 takes the second branch with
    // q = 0, where g equals d and nothing moves.
    const float k = faktor > 0 ? float(faktor) * 0.00625f : float(faktor) * 0.01f;
    const double ddx = double(cx - float(x)), ddy = double(cy - float(y));
    const float d = float(std::sqrt(ddx * ddx + ddy * ddy));
    // The distance is 0 only at the centre pixel of a picture with even sides. The fixed direction
    // avoids 0 / 0 and has no effect on the result, because D is then 0 as well and the position
    // is the centre itself.
    const float ux = d == 0 ? 1.0f : (float(x) - cx) / d;
    const float uy = d == 0 ? 1.0f : (float(y) - cy) / d;
    float D = d;
    if (k > 0)
    {
        // The factor is 0 at the centre and at the rim, so the deformation joins the untouched
        // surroundings without a step. With R = 32, d = 16 and k = 0.625 it is cos(45°) * 0.625 *
        // 0.5 = 0.221, and with m = 255 the pixel reads from D = 1.221 * 16 = 19.5, farther out.
        const float f = d <= R ? std::cos(d / R * pi / 2) * k * (d / R) : 0.0f;
        D = (float(m) * f / 255.0f + 1.0f) * d;
    }
    else if (d / R <= 1)
    {
        // The enclosing check keeps asin's argument at 1 or below; outside the circle D stays d.
        // With R = 32, d = 16 and q = 1, asin(0.5) is 30 degrees and g = 30 * 32 / 90 = 10.7,
        // nearer the centre. At d = R it gives R again.
        const float q = -k;
        const float g = std::asin(d / R) * (180.0f / pi) * R / 90.0f * q + (1.0f - q) * d;
        // The mask blends two distances, not two colours: with g = 10.7, d = 16 and m = 51 the
        // pixel reads from 14.9.
        D = (float(m) * g + (255.0f - float(m)) * d) / 255.0f;
    }
    return Deformed{MapPoint{cx + D * ux, cy + D * uy}, D, R};
}

class FxDentBumpTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        effect.InitParams(false);
    }
    FxDentBump effect;
};

TEST_F(FxDentBumpTest, NearestPixelMatchesVipsMapimWithTheDeformationsCoordinateMap)
{
    REQUIRE_TOOLS("vips");
    struct Case
    {
        int w, h, faktor;
        bool masked;
    };
    // The sizes mix even and odd sides, because the centre falls on a pixel for even sides and
    // between pixels for odd ones: 48 for width 96, 48.5 for width 97.
    const Case cases[] = {{96, 64, 100, false}, {97, 63, 55, false}, {80, 81, -100, false},
                          {81, 96, -37, false}, {97, 63, 70, true},  {90, 91, -92, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " strength " +
                     std::to_string(c.faktor) + (c.masked ? " masked" : ""));
        PixMapARGB32 source(GPoint(c.w, c.h));
        tonetest::FillSource(source);
        PixChannel mask(GPoint(c.w, c.h));
        wavetest::FillPartialMask(mask);
        effect.Faktor = c.faktor;
        effect.HQ = false;
        std::vector<MapPoint> map;
        int moved = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
            {
                const unsigned m = c.masked ? mask.GetBits()[y * c.w + x] : 255u;
                const Deformed p = DentPosition(x, y, c.w, c.h, c.faktor, m);
                // int() cuts towards zero, so a position of -0.5 becomes pixel 0 and still passes
                // the range test below, while -1.0 does not.
                const int X = int(p.at.x), Y = int(p.at.y);
                // The pixel's own position is the default: it stays for mask 0, for a source
                // distance that reaches the radius and for a source outside the picture. The map
                // holds whole numbers, so interpolation in vips has no fraction to blend and picks
                // exact pixels.
                MapPoint whole{float(x), float(y)};
                if (m != 0 && p.from < p.radius && X >= 0 && X < c.w && Y >= 0 && Y < c.h)
                    whole = MapPoint{float(X), float(Y)};
                moved += whole.x != float(x) || whole.y != float(y);
                map.push_back(whole);
            }
        ASSERT_GT(moved, c.w * c.h / 5);
        const std::vector<uint32_t> theirs = wavetest::VipsMapim(source, map, "dent-vips");
        ASSERT_FALSE(theirs.empty());
        const std::vector<uint32_t> ours = tonetest::RenderWhole(effect, source, c.masked ? &mask : nullptr);
        PixMapARGB32 before(source.GetSize());
        tonetest::FillDestination(before);
        const std::vector<uint32_t> untouched = tonetest::Pixels(before);
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t i = 0; i < ours.size(); ++i)
        {
            // A masked-out pixel is not written at all.
            const uint32_t want = c.masked && mask.GetBits()[i] == 0 ? untouched[i] : theirs[i];
            ASSERT_EQ(ours[i], want) << "pixel " << i % size_t(c.w) << ", " << i / size_t(c.w);
        }
    }
}

// Pixels of the first column outside the circle sample their own position, which rounding may put
// a hair left of the picture: the bilinear sample then lies between the outside neighbour (the pixel
// itself) and the first column, and takes nothing of the second column.
TEST_F(FxDentBumpTest, PositionsJustLeftOfThePictureTakeNothingOfTheSecondColumn)
{
    const int strengths[] = {-100, -15, 37, 100};
    int justLeft = 0;
    effect.HQ = true;
    // In the 3x8 picture the centre is (1.5, 4) and the radius 1.5, so pixel (0, 4) lies exactly
    // on the rim. In the 300x101 picture column 0 is at least 150 from the centre, far outside the
    // radius of 50.5.
    for (const GPoint size : {GPoint(3, 17), GPoint(3, 8), GPoint(300, 101)})
    {
        const int w = size.x, h = size.y;
        PixMapARGB32 source(size);
        // Only the first column is black, so a share of the white second column that survives
        // rounding makes the result nonzero.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *source.GetPixelPtr(x, y) = x == 0 ? 0xFF000000u : 0xFFFFFFFFu;
        for (int faktor : strengths)
        {
            for (int y = 0; y < h; ++y)
            {
                const float sx = DentPosition(0, y, w, h, faktor, 255).at.x;
                justLeft += sx < 0 && sx > -1;
            }
            effect.Faktor = faktor;
            const std::vector<uint32_t> out = tonetest::RenderWhole(effect, source, nullptr);
            for (int y = 0; y < h; ++y)
                ASSERT_EQ(out[size_t(y * w)] & 0xFFFFFF, 0u)
                    << w << "x" << h << " strength " << faktor << " row " << y;
        }
    }
    // The case the test is about does occur (a narrow picture's bump puts column 0 at -1.2e-7).
    EXPECT_GT(justLeft, 0);
}

TEST_F(FxDentBumpTest, CentrePixelOfEvenSizedPicturesIsKeptForEveryStrength)
{
    for (const GPoint size : {GPoint(64, 48), GPoint(2, 2), GPoint(100, 30)})
        for (bool hq : {false, true})
            for (int faktor : {-100, -92, -1, 1, 50, 100})
            {
                PixMapARGB32 source(size);
                tonetest::FillSource(source);
                // For even sides this pixel sits exactly on the deformation's centre: index 24 *
                // 64 + 32 = 1568 in the 64x48 picture and index 3, the last pixel, in the 2x2 one.
                const size_t centre = size_t(size.y / 2) * size_t(size.x) + size_t(size.x / 2);
                effect.Faktor = faktor;
                effect.HQ = hq;
                const uint32_t got = tonetest::RenderWhole(effect, source, nullptr)[centre];
                EXPECT_EQ(got & 0xFFFFFF, tonetest::Pixels(source)[centre] & 0xFFFFFF)
                    << size.x << "x" << size.y << " hq " << hq << " strength " << faktor;
            }
}

TEST_F(FxDentBumpTest, HighQualityKeepsTheDestinationsAlphaAndAPartialMaskDeformsLess)
{
    PixMapARGB32 source(GPoint(120, 90));
    tonetest::FillSource(source);
    PixChannel mask(GPoint(120, 90));
    wavetest::FillPartialMask(mask);
    PixMapARGB32 before(source.GetSize());
    tonetest::FillDestination(before);
    const std::vector<uint32_t> untouched = tonetest::Pixels(before);
    effect.HQ = true;
    effect.Faktor = -80;
    const std::vector<uint32_t> full = tonetest::RenderWhole(effect, source, nullptr);
    const std::vector<uint32_t> masked = tonetest::RenderWhole(effect, source, &mask);
    int zeros = 0, differing = 0;
    for (size_t i = 0; i < full.size(); ++i)
    {
        ASSERT_EQ(full[i] >> 24, untouched[i] >> 24) << "alpha of pixel " << i;
        if (mask.GetBits()[i] == 0)
        {
            ++zeros;
            ASSERT_EQ(masked[i], untouched[i]) << "masked-out pixel " << i;
        }
        else if (mask.GetBits()[i] < 200)
            differing += masked[i] != full[i];
    }
    // Both counts guard the loop above: the mask has to contain zeros, and enough partly masked
    // pixels have to differ from the full deformation. Mask values from 200 up are left out of the
    // second count, as they come close to the full deformation of 255.
    EXPECT_GT(zeros, 0);
    EXPECT_GT(differing, 100);
}

TEST_F(FxDentBumpTest, SameBytesWholeInHalvesTilesAndRowsAndForACopy)
{
    PixMapARGB32 source(GPoint(150, 131));
    tonetest::FillSource(source);
    PixChannel mask(GPoint(150, 131));
    wavetest::FillPartialMask(mask);
    for (int faktor : {-77, 64})
        for (bool hq : {false, true})
        {
            SCOPED_TRACE(std::to_string(faktor) + (hq ? " high quality" : " nearest"));
            effect.Faktor = faktor;
            effect.HQ = hq;
            wavetest::CheckTiling(effect, source, nullptr);
            wavetest::CheckTiling(effect, source, &mask);
            std::unique_ptr<Effect> copy = colourcheck::Make(kEffectIdDentBump);
            ASSERT_NE(copy, nullptr);
            tonetest::CheckCopyRendersAlike(effect, *copy, source);
        }
}

// The using-declaration gives LoadPreset public access in this class, so the test can call it
// directly.
class PresetDentBump : public FxDentBump
{
  public:
    using FxDentBump::LoadPreset;
};

TEST_F(FxDentBumpTest, ParametersNeutralPresetDescriptorsAndStoredSetsClamped)
{
    EXPECT_EQ(effect.Faktor, 0);
    EXPECT_TRUE(effect.HQ);
    EXPECT_TRUE(effect.IsNeutral());
    effect.Faktor = 5;
    EXPECT_FALSE(effect.IsNeutral());
    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_EQ(effect.Faktor, 0);
    const std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->ToBytes().size(), 168u);

    PresetDentBump preset;
    preset.InitParams(false);
    // HQ is switched off first so that its return to true can only come from LoadPreset. Presets 0
    // and 1 are expected to give the same strength.
    preset.HQ = false;
    preset.LoadPreset(0);
    EXPECT_EQ(preset.Faktor, -92);
    EXPECT_TRUE(preset.HQ);
    preset.LoadPreset(1);
    EXPECT_EQ(preset.Faktor, -92);

    for (const auto& [stored, want] : {std::pair{-1000, -100}, std::pair{101, 100}, std::pair{-3, -3}})
    {
        GParamSet params;
        params.SetInt("Faktor", stored);
        effect.LoadParamsFromSet(params);
        EXPECT_EQ(effect.Faktor, want);
    }
    // One-pixel pictures have a radius of a half: no division by zero.
    for (const GPoint size : {GPoint(1, 1), GPoint(1, 40), GPoint(40, 1)})
    {
        // The single pixel of the 1x1 picture is 0.71 from the centre (0.5, 0.5) and so outside
        // the radius of 0.5; in the 1x40 picture pixel (0, 20) is exactly on the rim.
        PixMapARGB32 source(size);
        tonetest::FillSource(source);
        for (int faktor : {-100, 100})
        {
            effect.Faktor = faktor;
            const std::vector<uint32_t> out = tonetest::RenderWhole(effect, source, nullptr);
            EXPECT_EQ(out.size(), size_t(size.x) * size_t(size.y));
        }
    }
}

TEST(FxDentBumpPanel, ControlsFollowTheParametersAndSetThem)
{
    testenv::UsePixelMemory();
    paneltest::UseLightHeadlessDisplay();
    FxDentBump effect;
    effect.InitParams(false);
    effect.Faktor = -40;
    auto* panel = dynamic_cast<TFxDentBumpDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    effect.UpdatePanel();
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Dent/bump");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Bump");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Dent");
    EXPECT_EQ(panel->FaktorBar->GetPosition(), -40);
    EXPECT_EQ(panel->FaktorEdit->GetPosition(), -40);
    EXPECT_TRUE(panel->HQBox->GetChecked());
    // Bar and edit show the same strength, so a change in one has to reach both the effect and the
    // other control.
    panel->FaktorBar->SetPosition(75);
    EXPECT_EQ(effect.Faktor, 75);
    EXPECT_EQ(panel->FaktorEdit->GetPosition(), 75);
    // As typed: the edit's handler acts on every change.
    panel->FaktorEdit->SetPosition(-12);
    panel->FaktorEdit->OnChange(panel->FaktorEdit);
    EXPECT_EQ(effect.Faktor, -12);
    EXPECT_EQ(panel->FaktorBar->GetPosition(), -12);
    panel->HQBox->SetChecked(false);
    EXPECT_FALSE(effect.HQ);

    paneltest::ShowAndShoot(panel, "dent-bump-panel.png");
}

} // namespace
