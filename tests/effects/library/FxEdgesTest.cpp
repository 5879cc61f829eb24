// Find edges: each channel minus its window minimum through the tone curve, the window clamped to
// the picture, contours inverted, the same bytes in any tiling, and ImageMagick's inner edge.
#include "FxEdges.h"
#include "TFxEdgesDlg.h"
#include "ToneEffectTesting.h"

#include "GFunctor.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TCheckBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace tonetest;

// The definition pixel by pixel: the smallest value of each byte over the clamped window.
uint32_t WindowMinimum(const PixMapARGB32& map, int x, int y, int rx, int ry)
{
    const int w = map.GetWidth(), h = map.GetHeight();
    uint32_t out = 0;
    // Each channel is searched separately, so the result may combine several pixels: 0x10A0F0 and
    // 0x20B001 give 0x10A001. At the border the window shrinks; in the corner (0, 0) with radii 3
    // it covers 4x4 pixels.
    for (int shift = 0; shift < 24; shift += 8)
    {
        uint32_t low = 255;
        for (int yy = std::max(y - ry, 0); yy <= std::min(y + ry, h - 1); ++yy)
            for (int xx = std::max(x - rx, 0); xx <= std::min(x + rx, w - 1); ++xx)
                low = std::min(low, *map.GetPixelPtr(xx, yy) >> shift & 0xFF);
        out |= low << shift;
    }
    return out;
}

class FxEdgesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        effect.InitParams(false);
        FillSource(source);
    }

    // Members are initialised in declaration order, so the comma expression calls UsePixelMemory
    // before `source` is built. Moving it below `source` or into SetUp would run it after the
    // picture has been constructed; the bool itself only carries the call.
    bool m_memory = (testenv::UsePixelMemory(), true);
    FxEdges effect;
    PixMapARGB32 source{GPoint(83, 61)};
};

TEST_F(FxEdgesTest, IntensityFiftyGivesTheDifferenceFromTheWindowMinimum)
{
    // The tone curve for 50 is the identity, as the next test checks, so the output is the bare
    // difference.
    effect.Intensity = 50;
    const struct
    {
        // A radius of 0 limits the window to one row or one column, 7 is the largest value the
        // effect keeps when loading, and the unequal pairs show whether X and Y are swapped.
        int x, y;
    } radii[] = {{3, 3}, {0, 2}, {5, 0}, {7, 7}, {1, 6}};
    const std::vector<uint32_t> in = Pixels(source);
    for (const auto& r : radii)
    {
        for (bool contour : {false, true})
        {
            SCOPED_TRACE(std::to_string(r.x) + "x" + std::to_string(r.y) + (contour ? " contour" : ""));
            effect.X = r.x;
            effect.Y = r.y;
            effect.Contour = contour;
            const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
            for (int y = 0; y < source.GetHeight(); ++y)
                for (int x = 0; x < source.GetWidth(); ++x)
                {
                    const size_t i = size_t(y * source.GetWidth() + x);
                    const uint32_t low = WindowMinimum(source, x, y, r.x, r.y);
                    for (int shift = 0; shift < 24; shift += 8)
                    {
                        // The difference lies in 0..255 because the window includes the pixel
                        // itself. A byte of 0xA0 over a minimum of 0x10 gives 144, or 111 as a
                        // contour.
                        const int v = int(in[i] >> shift & 0xFF) - int(low >> shift & 0xFF);
                        ASSERT_EQ(int(out[i] >> shift & 0xFF), contour ? 255 - v : v) << x << "," << y;
                    }
                }
        }
    }
}

TEST_F(FxEdgesTest, ToneCurvesOfTheIntensityEnds)
{
    unsigned char table[256];
    FxEdges::FillToneTable(50, table);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(table[i], i);
    // Intensity 0 squares: trunc(i² / 255).
    FxEdges::FillToneTable(0, table);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(table[i], i * i / 255) << i;
    // Intensity 100 takes the power 2/3: the largest t with t³ <= 255 i².
    FxEdges::FillToneTable(100, table);
    for (long i = 0; i < 256; ++i)
    {
        // The two comparisons pin t down in whole numbers, without rounding of a computed power:
        // for i = 128 the product is 4177920, between 161³ = 4173281 and 162³ = 4251528, so t has
        // to be 161. At i = 255 both sides of the first comparison are equal and t is 255.
        const long t = table[i];
        EXPECT_LE(t * t * t, 255 * i * i) << i;
        EXPECT_GT((t + 1) * (t + 1) * (t + 1), 255 * i * i) << i;
    }

    // A window of one pixel leaves nothing: black, or white as contours, whatever the intensity.
    effect.X = effect.Y = 0;
    effect.Intensity = 100;
    for (uint32_t c : RenderWhole(effect, source, nullptr))
        ASSERT_EQ(c & 0xFFFFFF, 0u);
    effect.Contour = true;
    for (uint32_t c : RenderWhole(effect, source, nullptr))
        ASSERT_EQ(c & 0xFFFFFF, 0xFFFFFFu);

    // One light pixel on a flat dark picture: itself and only itself lit, through the curve.
    effect.Contour = false;
    effect.X = 2;
    effect.Y = 1;
    effect.Intensity = 0;
    for (int y = 0; y < source.GetHeight(); ++y)
        for (int x = 0; x < source.GetWidth(); ++x)
            *source.GetPixelPtr(x, y) = 0xFF101010u;
    *source.GetPixelPtr(40, 30) = 0xFF10A0F0u;
    // The window is 5x3 here. A light pixel does not lower the minimum of its dark neighbours,
    // which stays 0x10, so their difference is 0; only the light pixel has darker ones to stand
    // out from.
    const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
    // Differences 0, 0xA0 - 0x10 and 0xF0 - 0x10, squared by the curve.
    const uint32_t lit = uint32_t(0x90 * 0x90 / 255) << 8 | uint32_t(0xE0 * 0xE0 / 255);
    // The lit pixel has index 30 * 83 + 40 = 2530 and the expected colour 0x0051C4: 144² / 255 =
    // 81 in the middle byte and 224² / 255 = 196 in the low one.
    for (int i = 0; i < int(out.size()); ++i)
        ASSERT_EQ(out[size_t(i)] & 0xFFFFFF, i == 30 * source.GetWidth() + 40 ? lit : 0u) << i;
}

TEST_F(FxEdgesTest, TilesRowsMaskAlphaAndACopy)
{
    effect.X = 5;
    effect.Y = 2;
    effect.Intensity = 73;
    PixMapARGB32 picture(GPoint(kWidth, 90));
    FillSource(picture);
    PixChannel mask(picture.GetSize());
    FillMask(mask);
    const int w = kWidth, h = 90;
    std::vector<GRect> rows, tiles;
    for (int y = 0; y < h; ++y)
        rows.push_back(GRect(0, y, w, y + 1));
    for (int y = 0; y < h; y += 64)
        for (int x = 0; x < w; x += 64)
            tiles.push_back(GRect(x, y, std::min(x + 64, w), std::min(y + 64, h)));
    const std::vector<uint32_t> in = Pixels(picture);
    PixMapARGB32 before(picture.GetSize());
    FillDestination(before);
    const std::vector<uint32_t> held = Pixels(before);
    const std::vector<uint32_t> open = RenderWhole(effect, picture, nullptr);
    for (const PixChannel* withMask : {(const PixChannel*)nullptr, (const PixChannel*)&mask})
    {
        SCOPED_TRACE(withMask ? "with mask" : "without mask");
        const std::vector<uint32_t> whole = RenderWhole(effect, picture, withMask);
        // Windows cross the cuts: with Y = 2, row 44 needs rows 42 to 46, so a part has to read
        // the source beyond its own rectangle and clamp only at the picture's edge.
        EXPECT_EQ(Render(effect, picture, {GRect(0, 0, w, 45), GRect(0, 45, w, h)}, withMask), whole);
        EXPECT_EQ(Render(effect, picture, {GRect(0, 0, 201, h), GRect(201, 0, w, h)}, withMask), whole);
        EXPECT_EQ(Render(effect, picture, tiles, withMask), whole);
        EXPECT_EQ(Render(effect, picture, rows, withMask), whole);
        int masked = 0;
        for (size_t i = 0; i < whole.size(); ++i)
        {
            ASSERT_EQ(whole[i] >> 24, held[i] >> 24) << "alpha of pixel " << i;
            // The mask works as a switch and not as a weight: a pixel with a nonzero mask value
            // has to equal the unmasked result. Where the mask is 0, the source colour arrives
            // with the destination's alpha, which differs from a pixel that is not written.
            const bool shut = withMask && mask.GetBits()[i] == 0;
            masked += shut;
            // Masked pixels keep the source; the others get what they get without a mask.
            ASSERT_EQ(whole[i] & 0xFFFFFF, (shut ? in[i] : open[i]) & 0xFFFFFF) << "pixel " << i;
        }
        if (withMask)
        {
            EXPECT_GT(masked, 0);
        }
    }
    // The copy starts with the defaults 3, 3 and 80, not the 5, 2 and 73 set above, so equal
    // renders show that the parameters were carried over.
    FxEdges copy;
    copy.InitParams(false);
    CheckCopyRendersAlike(effect, copy, picture);
}

TEST(FxEdges, ParametersTableAndStoredSets)
{
    FxEdges effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.X, 3);
    EXPECT_EQ(effect.Y, 3);
    EXPECT_EQ(effect.Intensity, 80);
    EXPECT_FALSE(effect.Contour);
    EXPECT_FALSE(effect.IsNeutral());
    GParamSet params;
    // Loading clamps each number to its range: X 99 becomes 7, Y -3 becomes 0 and Intensity 101
    // becomes 100.
    params.SetInt("X", 99);
    params.SetInt("Y", -3);
    params.SetInt("Intensity", 101);
    params.SetBool("Contour", true);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.X, 7);
    EXPECT_EQ(effect.Y, 0);
    EXPECT_EQ(effect.Intensity, 100);
    EXPECT_TRUE(effect.Contour);
    // The numbers do not follow the effect's present state: Intensity is 100 and Contour true at
    // this point, while their lines show 50 and 0.
    EXPECT_EQ(ReadDescriptors(effect, "edges-table"), "size=328 version=1 id=29 count=4\n"
                                                      "int 0 7 1 Horizontal\n"
                                                      "int 0 7 1 Vertical\n"
                                                      "int 0 100 50 Intensity\n"
                                                      "switch 0 Contour\n");
    std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    // The indices follow the order of the lines above. The value 40 for the vertical radius
    // exceeds its range and has to arrive as 7.
    table->SetValue(0, 2);
    table->SetValue(1, 40);
    table->SetValue(2, 64);
    table->SetValue(3, 0);
    effect.TakeDescriptorValues(*table);
    EXPECT_EQ(effect.X, 2);
    EXPECT_EQ(effect.Y, 7);
    EXPECT_EQ(effect.Intensity, 64);
    EXPECT_FALSE(effect.Contour);
}

class CountingEdges : public FxEdges
{
  public:
    void ProgressBegin(unsigned total) override
    {
        ++begins;
        lastTotal = total;
    }
    // Returning false asks for a cancel. The step is counted first, so cancelAt = 10 refuses the
    // tenth call; the default of 1 << 30 lies far beyond the steps of these renders.
    bool ProgressStep(unsigned) override { return ++steps < cancelAt; }
    int begins = 0, steps = 0, cancelAt = 1 << 30;
    unsigned lastTotal = 0;
};

TEST(FxEdges, LargerWindowsReportProgressFromSmallerRectangles)
{
    testenv::UsePixelMemory();
    PixMapARGB32 source(GPoint(400, 400)), destination(GPoint(400, 400));
    FillSource(source);
    CountingEdges effect;
    effect.InitParams(false);
    // The same 400x400 rectangle is rendered twice, and only the vertical radius changes: with 3
    // no progress is begun, with 7 it is. The decision thus depends on the window too, not on the
    // rectangle alone.
    effect.Y = 3;
    EXPECT_EQ(effect.Apply(GRect(0, 0, 400, 400), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(effect.begins, 0);
    effect.Y = 7;
    EXPECT_EQ(effect.Apply(GRect(0, 0, 400, 400), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(effect.begins, 1);
    EXPECT_EQ(effect.lastTotal, 400u);
    // A cancel of a render large enough to be cancelled leaves the destination as it was.
    PixMapARGB32 large(GPoint(500, 400)), target(GPoint(500, 400));
    FillSource(large);
    FillDestination(target);
    const std::vector<uint32_t> before = Pixels(target);
    // The counter still holds the steps of the render before, and a leftover count would bring the
    // refusal too early, so it is reset before the cancelled render.
    effect.steps = 0;
    effect.cancelAt = 10;
    EXPECT_EQ(effect.Apply(GRect(0, 0, 500, 400), target, large, nullptr), kEffectCancelled);
    EXPECT_EQ(effect.steps, 10);
    EXPECT_EQ(Pixels(target), before);
}

TEST(FxEdgesImageMagick, TheInnerEdgeOfASevenBySevenRectangle)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const std::string dir = testenv::MakeScratchDir("edges-im");
    const std::string input = dir + "photo.png";
    int status = 0;
    std::string log =
        testenv::RunCommand("convert-im6.q16 rose: -resize 200% -depth 8 " + Quote(input) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << log;
    const int w = 140, h = 92;
    const std::string ini = dir + "edges.ini";
    // Radii of 3 make the 7x7 window that ImageMagick is given below, and Contour is not set, as
    // its default is false.
    ASSERT_TRUE(testenv::WriteFile(ini, "[Edges]\nX=Int[1]:3\nY=Int[1]:3\nIntensity=Int[1]:50\n"));
    const std::string ours = dir + "ours.png";
    ASSERT_TRUE(RunDriver(29, input, ours, log, ini)) << log;
    const std::string a = ImageMagickRgb(Quote(ours));
    const std::string b =
        ImageMagickRgb(Quote(input), "-virtual-pixel edge -morphology EdgeIn Rectangle:7x7");
    const std::string plain = ImageMagickRgb(Quote(input));
    ASSERT_EQ(a.size(), size_t(w * h * 3));
    ASSERT_EQ(b.size(), a.size());
    ASSERT_NE(a, plain);
    // ImageMagick's inner edge is the picture minus its erosion; with edge pixels repeated the
    // erosion is the minimum over the window clamped to the picture, so at intensity 50 (the
    // identity curve) every pixel agrees, the border ones included.
    int differ = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differ += a[i] != b[i];
    EXPECT_EQ(differ, 0);
}

TEST(FxEdges, ThePanelFollowsTheEffectAndWritesItsParameters)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxEdges effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxEdgesDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Find edges");
    EXPECT_EQ(std::string(panel->Konturen->GetCaption().c_str()), "Contours");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Horizontal edges:");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Vertical edges:");
    EXPECT_EQ(std::string(panel->Label3->GetCaption().c_str()), "Intensity:");
    EXPECT_EQ(panel->VertBar->GetMax(), 7);
    EXPECT_EQ(panel->IntensBar->GetMax(), 100);

    // The refresh sets every control and tells no one.
    effect.X = 6;
    // The four values differ from the defaults, so UpdatePanel has to change each control, and X
    // and Y differ from each other to reveal swapped bars.
    effect.Y = 2;
    effect.Intensity = 35;
    effect.Contour = true;
    effect.UpdatePanel();
    EXPECT_EQ(panel->VertBar->GetPosition(), 2);
    EXPECT_EQ(panel->VertEdit->GetPosition(), 2);
    EXPECT_EQ(panel->HorzBar->GetPosition(), 6);
    EXPECT_EQ(panel->HorzEdit->GetPosition(), 6);
    EXPECT_EQ(panel->IntensBar->GetPosition(), 35);
    EXPECT_EQ(panel->IntensEdit->GetPosition(), 35);
    EXPECT_TRUE(panel->Konturen->GetChecked());
    EXPECT_EQ(counter.calls, 0);

    // The vertical bar writes the vertical radius, the horizontal one the horizontal radius.
    panel->VertBar->SetPosition(5);
    EXPECT_EQ(effect.Y, 5);
    EXPECT_EQ(effect.X, 6);
    EXPECT_EQ(panel->VertEdit->GetPosition(), 5);
    panel->HorzBar->SetPosition(1);
    EXPECT_EQ(effect.X, 1);
    panel->IntensBar->SetPosition(90);
    EXPECT_EQ(effect.Intensity, 90);
    EXPECT_EQ(panel->IntensEdit->GetPosition(), 90);
    panel->Konturen->SetChecked(false);
    EXPECT_FALSE(effect.Contour);
    // Four controls were changed and four changes reported: the edits that follow their bars must
    // not report a second one.
    EXPECT_EQ(counter.calls, 4);

    paneltest::ShowAndShoot(panel, "find-edges-panel.png");
}

} // namespace
