// The tilting effect: depth 0 maps every pixel to itself, the tilted picture keeps its bottom
// edge and shows the background where it no longer covers the frame, all four bytes written, the
// same bytes in any tiling, stored sets clamped, its table and its panel.
#include "FxPerspective.h"
#include "TFxPerspectiveDlg.h"

#include "ColourEffectCheck.h"
#include "GFunctor.h"
#include "Headless.h"
#include "MovedPixelCheck.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TBitBtn.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TRadioButton.h"
#include "TTrackBar.h"
#include "TestEnv.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using colourcheck::kHeight;
using colourcheck::kWidth;
using colourcheck::Pictures;

// The render itself, which Apply skips for neutral parameters.
class OpenPerspective : public FxPerspective
{
  public:
    using FxPerspective::Render;
};

std::unique_ptr<OpenPerspective> MakePerspective(int depth, bool toFront, int32_t background = -1)
{
    auto effect = std::make_unique<OpenPerspective>();
    effect->InitParams(false);
    effect->Depth = depth;
    effect->ToFront = toFront;
    effect->BackgroundColor = background;
    return effect;
}

TEST(FxPerspective, DepthZeroMapsEveryPixelToItself)
{
    Pictures p;
    auto effect = MakePerspective(0, true, 0x11223344);
    for (const bool toFront : {true, false})
    {
        effect->ToFront = toFront;
        PixMapARGB32 destination(GPoint(kWidth, kHeight));
        ASSERT_EQ(effect->Render(GRect(0, 0, kWidth, kHeight), destination, p.source, nullptr), kEffectDone);
        const uint32_t* d = Pictures::Bits(destination);
        for (int i = 0; i < kWidth * kHeight; ++i)
            ASSERT_EQ(d[i], p.Source(i)) << "pixel " << i % kWidth << "," << i / kWidth;
    }
}

// The source position a pixel shows, found by meeting the pixel's ray with the tilted picture: the
// picture's top edge at depth z1 = 1 + t (t negative towards the viewer), its bottom edge on the
// screen at depth 1, the pinhole at the origin and the picture's centre on the axis.
struct Position
{
    double u, v;
};

Position Reference(int x, int y, int width, int height, int depth, bool toFront)
{
    const double hw = width * 0.5, hh = height * 0.5;
    const double z1 = 1 + (toFront ? -1.0 : 1.0) * depth / 45.0;
    // A point of the picture at the share r of its height: y = -hh + H r, depth z1 + (1 - z1) r;
    // the ray reaches y = (y - hh) λ at depth λ.
    const double r = ((y - hh) * z1 + hh) / (height - (y - hh) * (1 - z1));
    const double lambda = z1 + (1 - z1) * r;
    return {(x - hw) * lambda + hw, height * r};
}

// A 100 × 100 opaque picture whose red is twice the row and whose green is twice the column, so
// that a pixel tells the position it shows; the background is a transparent colour.
class TiltedPicture : public ::testing::Test
{
  protected:
    static constexpr int kSize = 100;
    static constexpr uint32_t kBackground = 0x00FFFF40u;

    void SetUp() override
    {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                *source.GetPixelPtr(x, y) = 0xFF000000u | uint32_t(2 * y) << 16 | uint32_t(2 * x) << 8 | 77u;
    }

    // Every pixel against the reference position: well inside the picture the interpolated
    // position within one level, far outside exactly the background. Answers the pixels inside.
    int CheckAgainstReference(int depth, bool toFront)
    {
        SCOPED_TRACE(std::to_string(depth) + (toFront ? " to front" : " to back"));
        auto effect = MakePerspective(depth, toFront, int32_t(kBackground));
        EXPECT_EQ(effect->Render(GRect(0, 0, kSize, kSize), destination, source, nullptr), kEffectDone);
        int inside = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const Position p = Reference(x, y, kSize, kSize, depth, toFront);
                const uint32_t c = *destination.GetPixelPtr(x, y);
                if (p.u >= 0 && p.u <= kSize - 1.01 && p.v >= 0 && p.v <= kSize - 1.01)
                {
                    ++inside;
                    // Positions a rounding away from a whole pixel mix in a trace of the neighbour.
                    EXPECT_GE(c >> 24, 254u) << x << "," << y;
                    EXPECT_LE(std::abs(int(c >> 16 & 0xFF) - int(2 * p.v)), 1)
                        << x << "," << y << " v " << p.v;
                    EXPECT_LE(std::abs(int(c >> 8 & 0xFF) - int(2 * p.u)), 1)
                        << x << "," << y << " u " << p.u;
                    EXPECT_LE(std::abs(int(c & 0xFF) - 77), 1) << x << "," << y;
                }
                else if (p.u < -1.01 || p.u > kSize + 0.01 || p.v < -1.01 || p.v > kSize + 0.01)
                {
                    EXPECT_EQ(c, kBackground) << x << "," << y << " at " << p.u << "," << p.v;
                }
            }
        return inside;
    }

    bool m_memory = (testenv::UsePixelMemory(), true);
    PixMapARGB32 source{GPoint(kSize, kSize)};
    PixMapARGB32 destination{GPoint(kSize, kSize)};
};

TEST_F(TiltedPicture, EveryPixelShowsWhereItsRayMeetsThePicture)
{
    for (const bool toFront : {true, false})
        for (const int depth : {1, 7, 15, 30, 44, 45})
            EXPECT_GT(CheckAgainstReference(depth, toFront), kSize * kSize / 2);
}

TEST_F(TiltedPicture, TiltedBackTheTopRowLandsInRow25BetweenColumns25And75)
{
    CheckAgainstReference(45, false);
    const Position top = Reference(25, 25, kSize, kSize, 45, false);
    EXPECT_NEAR(top.u, 0, 1e-9);
    EXPECT_NEAR(top.v, 0, 1e-9);
    EXPECT_NEAR(Reference(75, 25, kSize, kSize, 45, false).u, 100, 1e-9);
    // Row 0 looks above the picture (v = -100); beside the narrowed top edge lie triangles of background.
    for (int x = 0; x < kSize; ++x)
        ASSERT_EQ(*destination.GetPixelPtr(x, 0), kBackground) << "column " << x;
    for (const int x : {0, 10, 23, 77, 90, 99})
        EXPECT_EQ(*destination.GetPixelPtr(x, 25), kBackground) << "column " << x;
    EXPECT_EQ(*destination.GetPixelPtr(50, 25) >> 16 & 0xFF, 0u);
}

TEST_F(TiltedPicture, TiltedToTheFrontTheTopIsMagnifiedAndNoBackgroundShows)
{
    CheckAgainstReference(45, true);
    EXPECT_NEAR(Reference(0, 0, kSize, kSize, 45, true).v, 100.0 / 3, 1e-9);
    // Row 0 shows source row 33.3 (red twice that), columns 33.3 to 66.3.
    EXPECT_EQ(*destination.GetPixelPtr(50, 0) >> 16 & 0xFF, 66u);
    EXPECT_EQ(*destination.GetPixelPtr(0, 0) >> 8 & 0xFF, 66u);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_GE(*destination.GetPixelPtr(x, y) >> 24, 254u) << "background at " << x << "," << y;
}

TEST(FxPerspective, TilesMaskWholePixelsAndTheCopy)
{
    for (const bool toFront : {true, false})
        for (const int depth : {15, 45})
        {
            auto effect = MakePerspective(depth, toFront, 0x40806020);
            movedcheck::CheckTilesMaskAndCopy(*effect, true,
                                              std::to_string(depth) + (toFront ? " to front" : " to back"));
        }
}

TEST(FxPerspective, StoredSetsAndWildMembersStayInTheRange)
{
    FxPerspective effect;
    effect.InitParams(false);
    GParamSet params;
    params.SetInt("Depth", 1000);
    params.SetBool("ToFront", false);
    params.SetInt("BackgroundColor", 0x12345678);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Depth, 45);
    EXPECT_FALSE(effect.ToFront);
    EXPECT_EQ(effect.BackgroundColor, 0x12345678);
    params.SetInt("Depth", -20);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Depth, 0);

    // A member set beyond the range renders as the range's end.
    Pictures p;
    auto wild = MakePerspective(100000, true);
    auto edge = MakePerspective(45, true);
    EXPECT_EQ(p.RenderWhole(*wild), p.RenderWhole(*edge));
    wild->Depth = -100000;
    auto flat = MakePerspective(0, true);
    PixMapARGB32 a(GPoint(kWidth, kHeight)), b(GPoint(kWidth, kHeight));
    ASSERT_EQ(wild->Render(GRect(0, 0, kWidth, kHeight), a, p.source, nullptr), kEffectDone);
    ASSERT_EQ(flat->Render(GRect(0, 0, kWidth, kHeight), b, p.source, nullptr), kEffectDone);
    EXPECT_EQ(std::vector<uint32_t>(Pictures::Bits(a), Pictures::Bits(a) + kWidth * kHeight),
              std::vector<uint32_t>(Pictures::Bits(b), Pictures::Bits(b) + kWidth * kHeight));
}

TEST(FxPerspective, ParametersNamesNeutralPresetsAndTheTable)
{
    FxPerspective effect;
    effect.InitParams(false);
    EXPECT_TRUE(effect.HasParams());
    EXPECT_EQ(effect.GetInfoPair(), std::make_pair(0, 1));
    EXPECT_EQ(effect.Depth, 15);
    EXPECT_TRUE(effect.ToFront);
    EXPECT_EQ(effect.BackgroundColor, -1);
    EXPECT_FALSE(effect.IsNeutral());

    effect.Depth = 30;
    effect.ToFront = false;
    effect.BackgroundColor = 0x7F102030;
    GParamSet saved;
    effect.SaveParamsToSet(saved);
    FxPerspective other;
    other.InitParams(false);
    other.LoadParamsFromSet(saved);
    EXPECT_EQ(other.Depth, 30);
    EXPECT_FALSE(other.ToFront);
    EXPECT_EQ(other.BackgroundColor, 0x7F102030);

    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());
    EXPECT_FALSE(effect.ToFront);
    EXPECT_EQ(effect.BackgroundColor, 0x7F102030);

    effect.SelectPreset(0);
    EXPECT_EQ(effect.Depth, 15);
    EXPECT_FALSE(effect.ToFront);
    EXPECT_EQ(effect.BackgroundColor, -1);
    effect.Depth = 3;
    effect.SelectPreset(1);
    EXPECT_EQ(effect.Depth, 3);

    // One signed value: its size is the depth, its sign the direction.
    std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    const struct
    {
        int value, depth;
        bool toFront;
    } cases[] = {{-30, 30, false}, {0, 0, true}, {45, 45, true}, {-99, 45, false}};
    for (const auto& c : cases)
    {
        effect.BackgroundColor = 0x123456;
        table->SetValue(0, c.value);
        effect.TakeDescriptorValues(*table);
        EXPECT_EQ(effect.Depth, c.depth) << c.value;
        EXPECT_EQ(effect.ToFront, c.toFront) << c.value;
        EXPECT_EQ(effect.BackgroundColor, -1) << c.value;
    }
    EXPECT_EQ(colourcheck::TableAsReadByScript(effect), "size=96 version=1 id=50 count=1\n"
                                                        "int -45 45 15 Tilt (\xC2\xB0)\n");
}

TEST(FxPerspective, OnlyLargeRectanglesReportProgressAndACancelKeepsTheDestination)
{
    colourcheck::CheckRowProgress<FxPerspective>([](FxPerspective& e) { e.Depth = 20; });
}

TEST(FxPerspective, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxPerspective effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxPerspectiveDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Perspective");
    EXPECT_EQ(std::string(panel->FrontRadio->GetCaption().c_str()), "to front");
    EXPECT_EQ(std::string(panel->BackRadio->GetCaption().c_str()), "to back");
    EXPECT_EQ(std::string(panel->Label7->GetCaption().c_str()), "Background:");
    EXPECT_EQ(panel->GetClientWidth(), 210);
    EXPECT_EQ(panel->GetClientHeight(), 128);
    EXPECT_EQ(panel->RBar->GetMax(), 45);

    effect.Depth = 33;
    effect.ToFront = false;
    effect.BackgroundColor = 0xFF2050C0;
    effect.UpdatePanel();
    EXPECT_EQ(panel->RBar->GetPosition(), 33);
    EXPECT_EQ(panel->REdit->GetPosition(), 33);
    EXPECT_TRUE(panel->BackRadio->GetChecked());
    EXPECT_FALSE(panel->FrontRadio->GetChecked());
    EXPECT_EQ(counter.calls, 0);

    panel->RBar->SetPosition(12);
    EXPECT_EQ(effect.Depth, 12);
    EXPECT_EQ(panel->REdit->GetPosition(), 12);
    panel->FrontRadio->SetChecked(true);
    EXPECT_TRUE(effect.ToFront);
    EXPECT_EQ(counter.calls, 2);
    // Leaving the edit acts only on what the user typed there.
    panel->REdit->Perform(CM_EXIT, 0, 0);
    EXPECT_EQ(counter.calls, 2);
    panel->REdit->SetText("44");
    panel->REdit->SetModified(true);
    panel->REdit->Perform(CM_EXIT, 0, 0);
    EXPECT_EQ(effect.Depth, 44);
    EXPECT_EQ(panel->RBar->GetPosition(), 44);
    EXPECT_EQ(counter.calls, 3);

    paneltest::ShowAndShoot(panel, "perspective-panel.png");
}

} // namespace
