// The Gaussian blur: every pixel the weighted average of the opaque pixels of its window, the same
// bytes in any tiling, no shift, small and huge radii handled, transparency, its parameters,
// table, panel and vips' Gaussian blur.
#include "FxGaussBlur.h"
#include "TFxGaussBlurDlg.h"

#include "BlurTesting.h"
#include "GFunctor.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "SkinColors.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "window.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace
{

using namespace blurtest;

// The window's weights written out from their definition: n = 2r + 1 parts of ±3.3 standard
// deviations, each sampled at its middle.
double Weight(int j, int r)
{
    // j runs from 0 to 2r and the middle, j = r, gives x = 0. For r = 1 the parts are 2.2 standard
    // deviations wide, so a neighbour weighs exp(-2.42), about 0.089 of the middle.
    const double x = (j - r) * 6.6 / (2 * r + 1);
    // The constant factor cancels when the sums are divided by the total weight. It does matter
    // for the cutoff on that total in GaussReference, where the pixel itself brings in about 0.159
    // squared, or 0.025.
    return std::exp(-x * x / 2) / (2 * M_PI);
}

// The window of (x, y) summed over both axes at once.
uint32_t GaussReference(const PixMapARGB32& source, int x, int y, int r)
{
    const int w = source.GetWidth(), h = source.GetHeight();
    double weight = 0, sums[3] = {0, 0, 0};
    // The window is cut to the picture. The missing part adds no weight either, so pixels at the
    // border are averaged over what is left.
    for (int j = std::max(y - r, 0); j <= std::min(y + r, h - 1); ++j)
        for (int i = std::max(x - r, 0); i <= std::min(x + r, w - 1); ++i)
        {
            const uint32_t p = At(source, i, j);
            // Alpha acts as a switch: a pixel with alpha 0 adds neither colour nor weight, one
            // with alpha 1 counts as fully as one with 255.
            if ((p >> 24) == 0)
                continue;
            const double k = Weight(i - x + r, r) * Weight(j - y + r, r);
            weight += k;
            for (int c = 0; c < 3; ++c)
                sums[c] += k * double(p >> (8 * c) & 0xFF);
        }
    // Too little opaque weight gives 0 instead of a colour. For r = 1, a single opaque neighbour
    // beside the pixel brings about 0.0023 and is enough; a single diagonal one brings about
    // 0.0002 and is not.
    if (weight <= 0.001)
        return 0;
    uint32_t out = 0;
    // Truncated like the blur's own result; the small addition protects averages that are whole
    // numbers on paper from dropping a level.
    for (int c = 0; c < 3; ++c)
        out |= uint32_t(sums[c] / weight + 1e-9) << (8 * c);
    return out;
}

// Fixture that gives each test a blur with default parameters; the pictures are made in the tests,
// since sizes and contents differ.
class FxGaussBlurTest : public ::testing::Test
{
  protected:
    void SetUp() override { effect.InitParams(false); }

    // Placed before the effect so that UsePixelMemory runs ahead of its constructor.
    bool m_memory = (testenv::UsePixelMemory(), true);
    FxGaussBlur effect;
};

// The block made transparent loses its alpha but keeps its colour bits, so a blur that read those
// pixels would give visibly different averages around it.
TEST_F(FxGaussBlurTest, EveryPixelTheWeightedAverageOfItsWindowInAnyTiling)
{
    // The last case has a radius larger than the picture, so every window covers all of it and is
    // cut on all four sides.
    const struct
    {
        int w, h, r;
    } cases[] = {{150, 131, 1}, {150, 131, 2}, {140, 90, 5}, {60, 45, 17}, {23, 17, 100}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("radius " + std::to_string(c.r));
        PixMapARGB32 source(GPoint(c.w, c.h));
        FillScene(source);
        // A fully transparent block, so that its neighbours must leave it out of their averages.
        for (int y = c.h / 3; y < c.h / 2; ++y)
            for (int x = c.w / 4; x < c.w / 2; ++x)
                *source.GetPixelPtr(x, y) &= 0x00FFFFFFu;
        PixChannel mask(GPoint(c.w, c.h));
        tonetest::FillMask(mask);
        effect.Sigma = float(c.r);
        // The reference sums in another order: a level may land on the other side of a whole number.
        CheckBlur(
            effect, source, mask, [&](int x, int y) { return GaussReference(source, x, y, c.r); }, 1);
    }
}

TEST_F(FxGaussBlurTest, ASinglePixelSpreadsEvenlyAndStaysPut)
{
    // The bright pixel sits in the exact middle of an odd-sized picture. The largest radius, 9,
    // reaches from 11 to 29, so no border cuts the spread and the mirrored checks hold everywhere.
    const int size = 41, centre = 20;
    PixMapARGB32 source(GPoint(size, size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            *source.GetPixelPtr(x, y) = x == centre && y == centre ? 0xFFFFFFFFu : 0xFF000000u;
    for (int r : {1, 2, 5, 9})
    {
        SCOPED_TRACE("radius " + std::to_string(r));
        effect.Sigma = float(r);
        const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
        double total = 0, sx = 0, sy = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const int v = int(out[size_t(y * size + x)] & 0xFF);
                // Mirrored about the pixel in both directions.
                ASSERT_EQ(v, int(out[size_t(y * size + (2 * centre - x))] & 0xFF)) << x << "," << y;
                ASSERT_EQ(v, int(out[size_t((2 * centre - y) * size + x)] & 0xFF)) << x << "," << y;
                total += v;
                sx += v * x;
                sy += v * y;
            }
        ASSERT_GT(total, 0);
        // The levels are whole numbers and small enough for a double to sum exactly. With a
        // mirrored spread, sx is exactly 20 times the total, so a shift of even one level would
        // move the quotient.
        EXPECT_DOUBLE_EQ(sx / total, centre);
        EXPECT_DOUBLE_EQ(sy / total, centre);
        // The neighbours got some of it.
        EXPECT_GT(out[size_t(centre * size + centre + 1)] & 0xFF, 0u);
    }
}

TEST_F(FxGaussBlurTest, ARadiusBelowOneKeepsThePicture)
{
    PixMapARGB32 source(GPoint(70, 50));
    FillScene(source);
    const std::vector<uint32_t> in = Pixels(source);
    // These values cut down to radius 0, where the window is the pixel itself. Opaque pixels keep
    // their colour, and a transparent one has nothing to average and becomes 0.
    for (float sigma : {0.25f, 0.5f, 0.99f})
    {
        effect.Sigma = sigma;
        // The effect does not count as neutral here, so the unchanged picture comes from the
        // render and not from skipping it.
        EXPECT_FALSE(effect.IsNeutral());
        const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(out[i] & 0xFFFFFF, (in[i] >> 24) ? in[i] & 0xFFFFFF : 0u)
                << "pixel " << i << " " << sigma;
    }
}

TEST_F(FxGaussBlurTest, FlatOpaqueColourStaysFlatUpToTransparentNeighbours)
{
    // Left: one colour with alpha of every non-zero value; right: transparent pixels of another.
    const int w = 64, h = 40;
    // The remainder lies between 0 and 254, so the alpha on the left runs from 1 to 255 and is
    // never 0. The transparent right side carries pure green, which would show at once if it
    // leaked into an average.
    PixMapARGB32 source(GPoint(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *source.GetPixelPtr(x, y) =
                x < 32 ? uint32_t(1 + (x * 7 + y) % 255) << 24 | 0xC87B15u : 0x0000FF00u;
    for (int r : {1, 3, 12})
    {
        effect.Sigma = float(r);
        const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const uint32_t v = out[size_t(y * w + x)] & 0xFFFFFF;
                // Between the two, the opaque pixels at the window's rim may weigh too little.
                if (x < 32)
                {
                    // The pixel is opaque itself, so its own weight is enough for a colour, and
                    // averaging one colour must give back exactly that colour.
                    ASSERT_EQ(v, 0xC87B15u) << x << "," << y << " radius " << r;
                }
                else if (x >= 32 + r)
                {
                    // From column 32 + r on, the window starts at column 32 or later and holds no
                    // opaque pixel. For r = 3 that is column 35; columns 32 to 34 are left
                    // unchecked.
                    ASSERT_EQ(v, 0u) << "no opaque pixel in the window of " << x << "," << y;
                }
            }
    }
}

TEST_F(FxGaussBlurTest, RadiiBeyondTheRangeAreKeptWithinIt)
{
    // The picture is 300 wide, so a window of radius 100, 201 columns, fits inside it. A radius
    // that was not kept at 100 would take in more columns and change the bytes.
    PixMapARGB32 source(GPoint(300, 12));
    FillScene(source);
    effect.Sigma = 100.0f;
    const std::vector<uint32_t> largest = RenderWhole(effect, source, nullptr);
    for (float sigma : {101.0f, 300.0f, 5000.0f, std::numeric_limits<float>::infinity()})
    {
        // Set directly on the field, so the render has to limit the radius without help from
        // loading.
        effect.Sigma = sigma;
        EXPECT_EQ(RenderWhole(effect, source, nullptr), largest) << sigma;
    }
    effect.Sigma = std::numeric_limits<float>::quiet_NaN();
    // The margin is the whole radius plus one: 3 for the default of 2, 101 for 100. NaN counts as
    // radius 0 and gives 1.
    EXPECT_EQ(effect.GetMargin(nullptr), std::make_pair(1, 1));

    GParamSet params;
    params.SetFloat("Sigma", 900.0f);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Sigma, 100.0f);
    EXPECT_EQ(effect.GetMargin(nullptr), std::make_pair(101, 101));
    params.SetFloat("Sigma", -3.0f);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Sigma, 0.0f);
    EXPECT_TRUE(effect.IsNeutral());
}

TEST_F(FxGaussBlurTest, ProgressOncePerRowOfLargeRectangles)
{
    colourcheck::CheckRowProgress<FxGaussBlur>([](FxGaussBlur& fx) { fx.Sigma = 2.0f; });
}

TEST(FxGaussBlur, ParametersNamesAndTable)
{
    testenv::UsePixelMemory();
    FxGaussBlur effect;
    effect.InitParams(false);
    EXPECT_EQ(effect.Sigma, 2.0f);
    EXPECT_EQ(effect.GetMargin(nullptr), std::make_pair(3, 3));
    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_TRUE(effect.IsNeutral());

    // A fractional radius has to survive saving and loading as it is, not cut to a whole number.
    effect.Sigma = 7.5f;
    GParamSet saved;
    effect.SaveParamsToSet(saved);
    FxGaussBlur other;
    other.InitParams(false);
    other.LoadParamsFromSet(saved);
    EXPECT_EQ(other.Sigma, 7.5f);

    std::optional<EffectParamTable> table = effect.GetParamDescriptors();
    ASSERT_TRUE(table);
    // 250 is beyond the table's upper bound of 100 and must be limited when the values are taken.
    table->SetValue(0, 250);
    effect.TakeDescriptorValues(*table);
    EXPECT_EQ(effect.Sigma, 100.0f);
    // The last number before the name is the default of 2, although the effect holds 100 by now.
    EXPECT_EQ(tonetest::ReadDescriptors(effect, "gauss-table"), "size=96 version=1 id=33 count=1\n"
                                                                "int 0 100 2 Radius\n");
}

TEST(FxGaussBlur, ThePanelFollowsTheEffectAndWritesItsRadius)
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
    FxGaussBlur effect;
    effect.InitParams(false);
    paneltest::ChangeCounter counter(effect);
    auto* panel = dynamic_cast<TFxGaussBlurDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Gaussian blur");
    EXPECT_EQ(std::string(panel->RadiusLabel->GetCaption().c_str()), "Radius");
    EXPECT_EQ(panel->ValueBar->GetMax(), 100);

    // The controls show whole numbers, so 12.7 appears as 12. The refresh must not report a
    // change.
    effect.Sigma = 12.7f;
    effect.UpdatePanel();
    EXPECT_EQ(panel->ValueBar->GetPosition(), 12);
    EXPECT_EQ(panel->ValueEdit->GetPosition(), 12);
    EXPECT_EQ(counter.calls, 0);

    panel->ValueBar->SetPosition(30);
    EXPECT_EQ(effect.Sigma, 30.0f);
    EXPECT_EQ(panel->ValueEdit->GetPosition(), 30);
    EXPECT_GE(counter.calls, 1);

    paneltest::ShowAndShoot(panel, "gauss-blur-panel.png");
}

TEST(FxGaussBlurVips, CloseToVipsWithTheMatchingStandardDeviation)
{
    REQUIRE_TOOLS("convert-im6.q16", "vips");
    testenv::UsePixelMemory();
    const std::string dir = testenv::MakeScratchDir("gauss-vips");
    // The file name is appended directly, so the scratch directory has to end in a separator.
    const std::string input = dir + "rose.png";
    // Starts as a failure, so the check after the command passes only if the status was set to 0.
    int status = -1;
    testenv::RunCommand("convert-im6.q16 rose: -resize 300% -depth 8 " + tonetest::Quote(input) + " 2>&1",
                        &status);
    ASSERT_EQ(status, 0);
    // The 70 by 46 picture enlarged three times; the check below makes sure that the constants fit
    // the file.
    const int w = 210, h = 138;
    ASSERT_EQ(tonetest::ImageMagickSize(tonetest::Quote(input)), "210x138");
    const std::string rgb = tonetest::ImageMagickRgb(tonetest::Quote(input));
    ASSERT_EQ(rgb.size(), size_t(w * h * 3));
    PixMapARGB32 photo(GPoint(w, h));
    tonetest::FromRgb(photo, rgb);
    FxGaussBlur effect;
    effect.InitParams(false);
    for (int r : {2, 5, 10})
    {
        SCOPED_TRACE("radius " + std::to_string(r));
        // In the blur one pixel is 6.6 / (2r + 1) standard deviations wide, so one deviation is
        // (2r + 1) / 6.6 pixels: about 0.76 for r = 2, 1.67 for 5 and 3.18 for 10. That is the
        // value vips is given below.
        effect.Sigma = float(r);
        const std::vector<uint32_t> ours = RenderWhole(effect, photo, nullptr);
        // The window spans ±3.3 standard deviations; vips' kernel should reach as far.
        const double sd = (2 * r + 1) / 6.6;
        const std::string output = dir + "blurred-" + std::to_string(r) + ".png";
        // The smallest amplitude decides where vips ends its kernel. A Gaussian has fallen to
        // about 0.0043 at 3.3 deviations, so 0.004 makes both kernels reach about equally far.
        // Float precision avoids a kernel of rounded integers.
        const std::string log =
            testenv::RunCommand("vips gaussblur " + tonetest::Quote(input) + " " + tonetest::Quote(output) +
                                    " " + std::to_string(sd) + " --min-ampl 0.004 --precision float 2>&1",
                                &status);
        ASSERT_EQ(status, 0) << log;
        const std::string theirs = tonetest::ImageMagickRgb(tonetest::Quote(output));
        ASSERT_EQ(theirs.size(), rgb.size());
        // vips repeats the border pixels where the blur renormalises: compare away from the borders.
        double difference = 0;
        int compared = 0, largest = 0;
        for (int y = r; y < h - r; ++y)
            for (int x = r; x < w - r; ++x)
                for (int ch = 0; ch < 3; ++ch)
                {
                    const size_t i = size_t(y * w + x);
                    // The shift picks red, green and blue in the order of the other side's bytes,
                    // and the cast keeps levels above 127 from turning negative where char is
                    // signed.
                    const int d = std::abs(int(ours[i] >> (16 - 8 * ch) & 0xFF) -
                                           int((unsigned char)theirs[i * 3 + size_t(ch)]));
                    difference += d;
                    largest = std::max(largest, d);
                    ++compared;
                }
        // Both end in a truncation: only a rare level lands on the other side of a whole number.
        EXPECT_LT(difference / compared, 0.05);
        // With no difference above 1, the mean checked above is the share of values that are off
        // by one, so fewer than one in twenty may differ.
        EXPECT_LE(largest, 1);
        // Shows that vips did blur the picture; two unchanged pictures would agree as well.
        EXPECT_NE(theirs, rgb);
    }
}

} // namespace
