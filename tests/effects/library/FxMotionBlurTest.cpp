// The motion blur: each pixel the truncated mean of its samples along the direction, samples
// outside the picture left out, the direction's single-precision angle, the same bytes in any
// tiling, against ImageMagick's correlation with the same line kernel, its parameters and panel.
#include "FxMotionBlur.h"
#include "TFxMotionBlurDlg.h"

#include "GFunctor.h"
#include "Headless.h"
#include "OracleTools.h"
#include "PanelTesting.h"
#include "SampledBlurCheck.h"
#include "SkinColors.h"
#include "TDirectionControl.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int kW = tonetest::kWidth, kH = tonetest::kHeight;

// Renders without the neutral short cut of Apply.
class OpenMotionBlur : public FxMotionBlur
{
  public:
    using FxMotionBlur::Render;
};

// Sets up the pixel memory before it builds the picture, so tests that begin with this call need
// no set-up of their own.
PixMapARGB32 RandomPicture(int w = kW, int h = kH)
{
    testenv::UsePixelMemory();
    PixMapARGB32 picture(GPoint(w, h));
    tonetest::FillSource(picture);
    return picture;
}

// The truncated mean of the source pixels at the offsets (repeats count twice) that lie inside.
uint32_t MeanOf(const PixMapARGB32& source, int x, int y, const std::vector<std::pair<int, int>>& offsets)
{
    // The number of samples inside is the divisor. Each offset list used here contains {0, 0}, so
    // n is at least 1 for pixels of the picture.
    uint32_t sum[3] = {0, 0, 0}, n = 0;
    for (const auto& [dx, dy] : offsets)
    {
        // A sample outside is dropped, not replaced by the edge pixel, so it lowers the divisor
        // too: with offsets -1 and 0, the pixel at x = 0 is divided by 1.
        const int sx = x + dx, sy = y + dy;
        if (sx < 0 || sy < 0 || sx >= source.GetWidth() || sy >= source.GetHeight())
            continue;
        const uint32_t p = *source.GetPixelPtr(sx, sy);
        for (int c = 0; c < 3; ++c)
            sum[c] += p >> (8 * c) & 0xFF;
        ++n;
    }
    // Each channel is cut to an integer by itself; the top byte stays 0.
    return (sum[2] / n) << 16 | (sum[1] / n) << 8 | sum[0] / n;
}

// A step is a pair of fixed-point numbers with 16 fraction bits, 65536 being one pixel. Positive y
// points down the picture, so 90 degrees runs downwards.
TEST(FxMotionBlur, TheAngleIsRoundedToSinglePrecisionFirst)
{
    // At 90 and 180 degrees the single-precision angle lies just past the right angle, so the
    // larger component falls one short of 65536.
    EXPECT_EQ(FxMotionBlur::DirectionStep(0), std::make_pair(65536, 0));
    // The sine of an angle slightly past the right angle is a little under 1; times 65536 and cut
    // to an integer it gives 65535. The tiny cosine is cut to 0.
    EXPECT_EQ(FxMotionBlur::DirectionStep(90), std::make_pair(0, 65535));
    EXPECT_EQ(FxMotionBlur::DirectionStep(180), std::make_pair(-65535, 0));
    // The signs turn but the size stays 65535, as cutting goes towards zero for negative values as
    // well.
    EXPECT_EQ(FxMotionBlur::DirectionStep(270).first, 0);
    EXPECT_EQ(FxMotionBlur::DirectionStep(270).second, -65535);
}

TEST(FxMotionBlur, EveryPixelIsTheMeanOfItsSamplesInsideThePicture)
{
    const PixMapARGB32 source = RandomPicture();
    FxMotionBlur effect;
    effect.InitParams(false);
    // The samples of each direction and distance, worked out by hand: for an even distance one
    // more step on the negative side; at 90 and 180 degrees the step k = 1 stays on the pixel
    // (65535 >> 16 is 0) and k = -1 moves one pixel back.
    struct Case
    {
        // A right shift rounds down: 65535 >> 16 is 0, but -65535 >> 16 is -1. So at 90, 180 and
        // 270 degrees the two steps next to the pixel land on 0 and -1, whichever way the
        // direction points. That is why {0, 0} is listed twice for distance 3 and no offset is +1.
        int degree, distance;
        std::vector<std::pair<int, int>> offsets;
    } cases[] = {
        {0, 2, {{-1, 0}, {0, 0}}},
        {0, 3, {{-1, 0}, {0, 0}, {1, 0}}},
        {0, 4, {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}}},
        {90, 2, {{0, -1}, {0, 0}}},
        {90, 3, {{0, -1}, {0, 0}, {0, 0}}},
        {180, 3, {{-1, 0}, {0, 0}, {0, 0}}},
        {270, 3, {{0, -1}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "degree " << c.degree << " distance " << c.distance);
        // The same object serves all the cases, so both values are set each time; a render has to
        // follow the current values and not a table left from the case before.
        effect.Degree = c.degree;
        effect.Distance = c.distance;
        const std::vector<uint32_t> out = tonetest::RenderWhole(effect, source, nullptr);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(blurcheck::At(out, kW, x, y), MeanOf(source, x, y, c.offsets)) << x << "," << y;
    }
}

TEST(FxMotionBlur, MeansTruncateAndBordersUseFewerSamples)
{
    testenv::UsePixelMemory();
    // Small enough to follow by hand: one row with the blue values 10, 11 and 255. No sample
    // leaves the row, as the direction is horizontal.
    PixMapARGB32 source(GPoint(3, 1));
    *source.GetPixelPtr(0, 0) = 0xFF00000Au;
    *source.GetPixelPtr(1, 0) = 0xFF00000Bu;
    *source.GetPixelPtr(2, 0) = 0xFF0000FFu;
    FxMotionBlur effect;
    effect.InitParams(false);
    // The direction stays at the default of 0 degrees, so the two samples are the left neighbour
    // and the pixel itself.
    effect.Distance = 2;
    const std::vector<uint32_t> out = tonetest::RenderWhole(effect, source, nullptr);
    // The left border has no left neighbour: its own colour, not half of it.
    EXPECT_EQ(out[0] & 0xFF, 10u);
    // (10 + 11) / 2 is 10.5 and becomes 10; rounding would give 11.
    EXPECT_EQ(out[1] & 0xFF, 10u);
    // 266 / 2 = 133. The last pixel loses no sample, since distance 2 does not look to the right.
    EXPECT_EQ(out[2] & 0xFF, (11u + 255u) / 2);
}

TEST(FxMotionBlur, TilesRowsMaskAlphaAndCopyAgree)
{
    const PixMapARGB32 source = RandomPicture();
    FxMotionBlur effect;
    effect.InitParams(false);
    // Slanted directions with odd and even distances, up to the longest of 63. Two of them, 271
    // and 359 degrees, lie one degree off an axis, where one component of the step is very small.
    const std::pair<int, int> cases[] = {{30, 9}, {271, 63}, {135, 2}, {359, 17}};
    for (const auto& [degree, distance] : cases)
    {
        SCOPED_TRACE(testing::Message() << "degree " << degree << " distance " << distance);
        effect.Degree = degree;
        effect.Distance = distance;
        blurcheck::CheckRender(effect, source, kW * kH / 2);
        // The mean of equal samples is that same value however many of them fall outside, so a
        // flat picture must come out unchanged right up to its borders. Dividing by the full
        // distance there would darken them.
        blurcheck::CheckFlatStaysFlat(effect, 97, 64);
    }
}

TEST(FxMotionBlur, DistanceOneReproducesThePictureEvenWhenRendered)
{
    const PixMapARGB32 source = RandomPicture(64, 48);
    OpenMotionBlur effect;
    effect.InitParams(false);
    // With a distance of 1 the only sample is the pixel itself, so an odd direction such as 37
    // degrees must make no difference.
    effect.Degree = 37;
    effect.Distance = 1;
    EXPECT_TRUE(effect.IsNeutral());
    PixMapARGB32 destination(source.GetSize());
    tonetest::FillDestination(destination);
    // Render is called directly because the effect is neutral here and Apply would take its short
    // cut, leaving the blur loop untested.
    ASSERT_EQ(effect.Render(GRect(0, 0, 64, 48), destination, source, nullptr), kEffectDone);
    const std::vector<uint32_t> in = tonetest::Pixels(source), out = tonetest::Pixels(destination);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(out[i] & 0xFFFFFF, in[i] & 0xFFFFFF) << i;
    // The short cut and the real render have to agree in all 32 bits. The loop above compares the
    // colour alone, as the top byte need not be the source's.
    EXPECT_EQ(tonetest::RenderWhole(effect, source, nullptr), out);
}

TEST(FxMotionBlur, OnlyRectanglesOfMoreThan160000PixelsReportProgress)
{
    // The distance has to be above 1, at which the effect would be neutral.
    colourcheck::CheckRowProgress<FxMotionBlur>([](FxMotionBlur& e) { e.Distance = 5; });
}

TEST(FxMotionBlurImageMagick, LinesEqualImageMagicksCorrelationWithinOne)
{
    REQUIRE_TOOLS("convert-im6.q16");
    testenv::UsePixelMemory();
    // The width and height below are fixed numbers used to index the raw bytes, so the size of the
    // built-in picture is checked first.
    ASSERT_EQ(tonetest::ImageMagickSize("rose:"), "70x46");
    const int w = 70, h = 46;
    const std::string rgb = tonetest::ImageMagickRgb("rose:");
    ASSERT_EQ(rgb.size(), size_t(w * h * 3));
    PixMapARGB32 photo(GPoint(w, h));
    tonetest::FromRgb(photo, rgb);
    FxMotionBlur effect;
    effect.InitParams(false);
    // The kernels of the samples: the origin (+x+y) is the pixel itself; at 90 degrees the pixel
    // counts twice (see the means test).
    struct Case
    {
        // The number after the first plus sign is the origin's column, the one after the second
        // its row: 4x1+2+0 covers the offsets -2 to 1, and 1x2+0+1 the offsets -1 and 0. The
        // margin is the kernel's longest reach; pixels nearer to the border are left out because
        // there the blur drops samples while the kernel still needs a value for each of its cells.
        int degree, distance;
        const char* kernel;
        int margin;
    } cases[] = {{0, 3, "3x1:1,1,1", 1},
                 {0, 4, "4x1+2+0:1,1,1,1", 2},
                 {0, 9, "9x1:1,1,1,1,1,1,1,1,1", 4},
                 {90, 3, "1x3:1,2,0", 1},
                 {90, 2, "1x2+0+1:1,1", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kernel);
        effect.Degree = c.degree;
        effect.Distance = c.distance;
        const std::vector<uint32_t> ours = tonetest::RenderWhole(effect, photo, nullptr);
        // Correlation applies the kernel as written, whereas convolution would mirror it and swap
        // the sides of the lopsided ones. The scale '!' divides the weights by their sum, so 1,2,0
        // become one third and two thirds.
        const std::string theirs = tonetest::ImageMagickRgb(
            "rose:", std::string("-define convolve:scale='!' -morphology Correlate '") + c.kernel + "'");
        ASSERT_EQ(theirs.size(), rgb.size());
        int exact = 0, compared = 0;
        for (int y = c.margin; y < h - c.margin; ++y)
            for (int x = c.margin; x < w - c.margin; ++x)
                for (int ch = 0; ch < 3; ++ch)
                {
                    const size_t i = size_t(y * w + x);
                    // Our red sits in bits 16 to 23 while ImageMagick's comes first in the bytes,
                    // so ch = 0 needs a shift of 16 and ch = 2 a shift of 0.
                    const int mine = int(ours[i] >> (16 - 8 * ch) & 0xFF);
                    const int im = (unsigned char)theirs[i * 3 + size_t(ch)];
                    // Truncating means against rounding ones.
                    ASSERT_LE(std::abs(mine - im), 1) << x << "," << y << " channel " << ch;
                    exact += mine == im;
                    ++compared;
                }
        // Truncating and rounding agree for part of the remainders: 0 and 1 of 3, 0 and 1 of 4, 0
        // to 4 of 9, 0 of 2. That is about half or more of evenly spread sums, so a third leaves
        // room, while a result that is off by one nearly everywhere fails.
        EXPECT_GT(exact, compared / 3);
        // Makes sure the kernel was applied at all; an ignored option would return the plain
        // picture.
        EXPECT_NE(theirs, rgb);
    }
}

TEST(FxMotionBlur, ParametersNamesPresetAndNeutral)
{
    FxMotionBlur effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.Degree, 0);
    EXPECT_EQ(effect.Distance, 4);
    EXPECT_FALSE(effect.IsNeutral());
    // Both margins equal the default distance of 4.
    EXPECT_EQ(effect.GetMargin(nullptr), std::make_pair(4, 4));

    // Stored sets round-trip and are clamped to the panel's ranges.
    GParamSet params;
    // The angle is clamped and not wrapped: 720 becomes 359, where a full turn would give 0.
    params.SetInt("Degree", 720);
    params.SetInt("Distance", 1000);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Degree, 359);
    EXPECT_EQ(effect.Distance, 63);
    // The smallest distance is 1, a single sample, so the divisor cannot drop to 0.
    params.SetInt("Degree", -5);
    params.SetInt("Distance", 0);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Degree, 0);
    EXPECT_EQ(effect.Distance, 1);
    effect.Degree = 123;
    effect.Distance = 7;
    // The values 123 and 7 are neither defaults nor limits, so the second object can only have
    // them from the saved set.
    GParamSet saved;
    effect.SaveParamsToSet(saved);
    FxMotionBlur other;
    other.InitParams(false);
    other.LoadParamsFromSet(saved);
    EXPECT_EQ(other.Degree, 123);
    EXPECT_EQ(other.Distance, 7);

    // Neutral depends on the distance alone, and the user's direction is kept.
    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());
    EXPECT_EQ(effect.Degree, 123);
    effect.SelectPreset(0);
    EXPECT_EQ(effect.Degree, 270);
    EXPECT_EQ(effect.Distance, 27);
    effect.SelectPreset(1);
    EXPECT_EQ(effect.Distance, 27);
    effect.ResetParams();
    EXPECT_EQ(effect.Degree, 0);
    EXPECT_EQ(effect.Distance, 4);
}

TEST(FxMotionBlur, ThePanelFollowsTheEffectAndTheDialTurnsTheDirection)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxMotionBlur effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxMotionBlurDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Motion blur");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Distance:");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Direction:");
    EXPECT_EQ(panel->DistBar->GetMax(), 63);
    EXPECT_EQ(panel->DegBar->GetMax(), 359);

    effect.Degree = 90;
    effect.Distance = 12;
    // Fields written directly reach the controls only through this call. It must not report a
    // change, or each refresh would look like an edit by the user.
    effect.UpdatePanel();
    EXPECT_EQ(panel->DistBar->GetPosition(), 12);
    EXPECT_EQ(panel->DistEdit->GetPosition(), 12);
    EXPECT_EQ(panel->DegBar->GetPosition(), 90);
    EXPECT_EQ(panel->DegEdit->GetPosition(), 90);
    // 90 degrees points down the picture: the dial's 180.00.
    EXPECT_EQ(panel->Direction->GetDirection(), 18000);
    EXPECT_EQ(counter.calls, 0);

    panel->DegBar->SetPosition(300);
    EXPECT_EQ(effect.Degree, 300);
    EXPECT_EQ(panel->DegEdit->GetPosition(), 300);
    // The dial counts hundredths of a degree and runs 90 degrees ahead of the effect: 300 + 90 =
    // 390, which is 30.00 after a full turn.
    EXPECT_EQ(panel->Direction->GetDirection(), 3000);
    // One move of the slider is one report, although the edit field and the dial were changed
    // along with it.
    EXPECT_EQ(counter.calls, 1);

    // A press on the dial straight to the left of its centre: the picture's 180 degrees.
    panel->Show();
    const POINT left = panel->Direction->PointAt(27000, 15);
    SendMessage(panel->Direction->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(left.x, left.y));
    SendMessage(panel->Direction->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(left.x, left.y));
    // 270.00 on the dial less the 90 degrees between the two scales gives 180.
    EXPECT_EQ(effect.Degree, 180);
    EXPECT_EQ(panel->DegBar->GetPosition(), 180);
    EXPECT_EQ(panel->DegEdit->GetPosition(), 180);
    // Only a lower limit, so the press and the release may each report.
    EXPECT_GE(counter.calls, 2);

    // Going to the dial and back must return the same whole degree, otherwise the slider would
    // creep each time the dial is refreshed.
    for (int degree = 0; degree < 360; ++degree)
        ASSERT_EQ(TFxMotionBlurDlg::DegreeOfDial(TFxMotionBlurDlg::DialOfDegree(degree)), degree);
    // A negative dial angle is brought into range first: -90.00 is the same direction as 270.00.
    EXPECT_EQ(TFxMotionBlurDlg::DegreeOfDial(-9000), 180);

    // The screenshot is written only when the environment variable names a folder; the checks do
    // not depend on it.
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
        win32::SaveWindowPng(panel->GetHandle(), std::string(dir) + "/motion-blur-panel.png");
    panel->Hide();
}

} // namespace
