// The user filter: edge pixels repeated, transparent taps compensated and never left unwritten, a
// divisor that cannot be 0, the same bytes in any tiling, agreement with ImageMagick's correlation,
// and its filter file written in the record layout and read back with every damage refused, what it
// refused written back as it was, and a failed write leaving the file as it was.
#include "FxConvolution.h"
#include "ConvolutionFilterFile.h"
#include "FileSaveTesting.h"
#include "TFxConvolutionDlg.h"
#include "ToneEffectTesting.h"

#include "GFunctor.h"
#include "Headless.h"
#include "SkinColors.h"
#include "TButton.h"
#include "TColor.h"
#include "TEdit.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TListBox.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace tonetest;

// The weights sum to 25, so a divisor of 25 gives the plain mean, 19 brightens the picture and 1
// multiplies a flat colour by 25.
constexpr int kBlur[25] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// Asymmetric on purpose: a convolution (flipped kernel) instead of a correlation shows.
constexpr int kEdge[25] = {0, 0, -1, 0, 0, 0, -2, -3, 0, 0, -1, -4, 17, 2, 0, 0, 0, 1, -5, 0, 3, 0, 0, 0, -1};

// Each test gets a new effect that has been through InitParams and no stored set, so a test
// changes only the fields it is about.
class FxConvolutionTest : public ::testing::Test
{
  protected:
    void SetUp() override { effect.InitParams(false); }

    // Writes the fields directly and so passes by the clamping of LoadParamsFromSet. That is how a
    // divisor of 0 can reach the renderer in the tests below.
    void SetKernel(const int (&kernel)[25], int divisor, int bias)
    {
        std::memcpy(effect.Kernel, kernel, sizeof(kernel));
        effect.Divisor = divisor;
        effect.Bias = bias;
    }

    // Members are initialised in the order they are declared, so this has to stay above the
    // effect: the comma expression runs UsePixelMemory before the effect is constructed, and the
    // stored true has no other use.
    bool m_memory = (testenv::UsePixelMemory(), true);
    FxConvolution effect{GFileName()};
};

uint32_t Channel(uint32_t colour, int shift)
{
    // The shift binds tighter than the mask, so Channel(0x00C86432, 8) is 0x64. Shifts 0, 8 and 16
    // take the colour bytes; 24 would take the alpha.
    return colour >> shift & 0xFF;
}

TEST_F(FxConvolutionTest, DefaultsAreTheNeutralIdentity)
{
    // The margin is the reach of a 5x5 matrix around its centre, two pixels each way.
    EXPECT_EQ(effect.GetMargin(nullptr), std::make_pair(2, 2));
    EXPECT_TRUE(effect.IsNeutral());
    // Neutral whenever the centre equals the divisor; any other weight or a bias is not.
    effect.Kernel[12] = 7;
    // Index 12 is the centre tap (row 2, column 2, 2 * 5 + 2). With 7 over 7 each sum is 7 * v /
    // 7, which gives v back without a remainder.
    effect.Divisor = 7;
    EXPECT_TRUE(effect.IsNeutral());
    effect.Bias = 1;
    EXPECT_FALSE(effect.IsNeutral());
    effect.Bias = 0;
    effect.Kernel[0] = 1;
    EXPECT_FALSE(effect.IsNeutral());
    // The kernel still holds 7 at the centre and 1 in the corner here, and the divisor is 7, so
    // the reset has something to undo in all three places checked below.
    EXPECT_TRUE(effect.SetNeutralParams());
    EXPECT_EQ(effect.Kernel[12], 1);
    EXPECT_EQ(effect.Kernel[0], 0);
    EXPECT_EQ(effect.Divisor, 1);
    // With neutral parameters, rendered directly, every pixel is the source's.
    PixMapARGB32 source(GPoint(37, 23));
    FillSource(source);
    // 3 over 3 is neutral without being the default set, so the arithmetic has to cancel as well:
    // 3 * v is divisible by 3 and truncation loses nothing.
    effect.Kernel[12] = 3;
    effect.Divisor = 3;
    // Only the colour bits are compared below. The alpha of the result is the destination's, as
    // the tiling test checks, and need not equal the source's.
    const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
    const std::vector<uint32_t> in = Pixels(source);
    for (size_t i = 0; i < in.size(); ++i)
    {
        // Fully transparent pixels keep their own colour too.
        ASSERT_EQ(out[i] & 0xFFFFFF, in[i] & 0xFFFFFF) << "pixel " << i;
    }
}

TEST_F(FxConvolutionTest, StoredSetsAreClampedAndADivisorOfZeroIsRefused)
{
    GParamSet params;
    int kernel[25];
    // The steps of 40 put both ends outside the limits and leave the middle inside: index 5 gives
    // -280 and becomes -255, index 6 gives -240 and must stay as it is.
    for (int i = 0; i < 25; ++i)
        kernel[i] = (i - 12) * 40; // -480 .. 480
    params.SetInts("Kernel", kernel, 25);
    params.SetInt("Divisor", 0);
    params.SetInt("Bias", -1000);
    effect.LoadParamsFromSet(params);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(effect.Kernel[i], std::clamp(kernel[i], -255, 255)) << i;
    EXPECT_EQ(effect.Divisor, 1);
    EXPECT_EQ(effect.Bias, -255);
    // The set still carries the same kernel, so this second load changes only the divisor, now too
    // large, and the bias, now within range.
    params.SetInt("Divisor", 9999);
    params.SetInt("Bias", 77);
    effect.LoadParamsFromSet(params);
    EXPECT_EQ(effect.Divisor, 255);
    EXPECT_EQ(effect.Bias, 77);
    // A kernel of the wrong length is not taken.
    const int shortKernel[3] = {5, 5, 5};
    // The effect still has -255 in its first weight from the load before. A 5 there would show
    // that the three values had been copied in.
    GParamSet wrong;
    wrong.SetInts("Kernel", shortKernel, 3);
    effect.LoadParamsFromSet(wrong);
    EXPECT_EQ(effect.Kernel[0], -255);

    // A divisor of 0 set directly renders as 1 instead of dividing by zero.
    SetKernel(kBlur, 0, 0);
    // Every channel is kept small so that 25 times its value stays below 255: 5, 4 and 3 become
    // 125, 100 and 75. The final clamp therefore cannot hide a wrong divisor.
    PixMapARGB32 source(GPoint(9, 9));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            *source.GetPixelPtr(x, y) = 0xFF000000u | 0x00050403u;
    const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
    for (uint32_t c : out)
        EXPECT_EQ(c & 0xFFFFFF, uint32_t(25 * 5) << 16 | uint32_t(25 * 4) << 8 | uint32_t(25 * 3));

    // The copy starts from the defaults, so the bias of 20 and divisor of 3 found in it afterwards
    // can only have come over from the effect.
    FxConvolution copy{GFileName()};
    copy.InitParams(false);
    SetKernel(kEdge, 3, 20);
    PixMapARGB32 picture(GPoint(kWidth, 40));
    FillSource(picture);
    CheckCopyRendersAlike(effect, copy, picture);
    EXPECT_EQ(copy.Bias, 20);
    EXPECT_EQ(copy.Divisor, 3);
}

// The mean of the window with the edge pixels repeated, as a blur must give it.
uint32_t ClampedMean(const PixMapARGB32& map, int x, int y)
{
    // The coordinates are clamped to the whole picture. At x = 0 the five columns read are 0, 0,
    // 0, 1 and 2, so the border column counts three times.
    const int w = map.GetWidth(), h = map.GetHeight();
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        int sum = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                sum += int(Channel(
                    *map.GetPixelPtr(std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1)), shift));
        // The sum is at most 25 * 255 = 6375 and never negative, so the division simply rounds
        // down and the result fits its byte without a clamp.
        out |= uint32_t(sum / 25) << shift;
    }
    return out;
}

TEST_F(FxConvolutionTest, EdgesRepeatTheirPixelsSoABlurKeepsAFlatPictureFlat)
{
    // Weights that sum to the divisor leave a flat colour alone: 25 * 200 / 25 is 200 again. If
    // taps outside the picture were dropped or read as black, the borders would come out darker.
    SetKernel(kBlur, 25, 0);
    PixMapARGB32 flat(GPoint(12, 7));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 12; ++x)
            *flat.GetPixelPtr(x, y) = 0xFF000000u | 0x00C86432u;
    for (uint32_t c : RenderWhole(effect, flat, nullptr))
        ASSERT_EQ(c & 0xFFFFFF, 0x00C86432u);

    // A varied opaque picture: every pixel, corners included, the mean of its clamped window.
    PixMapARGB32 picture(GPoint(31, 17));
    // The loop after this forces the alpha to 255, because ClampedMean weighs all 25 taps alike
    // and knows nothing of the compensation for transparent ones.
    FillSource(picture);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 31; ++x)
            *picture.GetPixelPtr(x, y) |= 0xFF000000u;
    const std::vector<uint32_t> out = RenderWhole(effect, picture, nullptr);
    // The result is one vector, row after row without gaps, so pixel (x, y) of this picture is at
    // y * 31 + x.
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 31; ++x)
            ASSERT_EQ(out[size_t(y * 31 + x)] & 0xFFFFFF, ClampedMean(picture, x, y)) << x << "," << y;
}

TEST_F(FxConvolutionTest, BiasDivisorAndClampingOfTheSums)
{
    // The pixels are made opaque below so that the expected value depends on the pixel's own
    // channel alone.
    PixMapARGB32 source(GPoint(kWidth, 30));
    FillSource(source);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < kWidth; ++x)
            *source.GetPixelPtr(x, y) |= 0xFF000000u;
    const std::vector<uint32_t> in = Pixels(source);
    // The cases cover inversion (255 - v), a gain above one, negative quotients, results pushed
    // below 0 and a very small gain. For -7/3+200 a channel of 10 gives -70 / 3 = -23 and then
    // 177; rounding down instead of toward zero would give 176.
    const struct
    {
        int centre, divisor, bias;
    } cases[] = {{-1, 1, 255}, {3, 2, 0}, {-7, 3, 200}, {1, 1, -100}, {5, 255, 13}};
    // Only the centre is rewritten in each round. The other 24 weights stay 0, so no neighbour can
    // contribute.
    int zero[25] = {};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.centre) + "/" + std::to_string(c.divisor) + "+" +
                     std::to_string(c.bias));
        zero[12] = c.centre;
        SetKernel(zero, c.divisor, c.bias);
        const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
        for (size_t i = 0; i < in.size(); ++i)
            for (int shift = 0; shift < 24; shift += 8)
            {
                // Division toward zero, then the bias, then the clamp.
                const int v = c.centre * int(Channel(in[i], shift)) / c.divisor + c.bias;
                ASSERT_EQ(int(Channel(out[i], shift)), std::clamp(v, 0, 255)) << "pixel " << i;
            }
    }
}

// The definition at one pixel of an opaque picture: the weighted sum over the window with the edge
// pixels repeated, divided toward zero, biased and clamped.
uint32_t Convolved(const PixMapARGB32& map, int x, int y, const int (&kernel)[25], int divisor, int bias)
{
    // This is a slow reference written straight from the definition, without the renderer's help.
    // It ignores alpha, so callers must pass opaque pictures.
    const int w = map.GetWidth(), h = map.GetHeight();
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        long long sum = 0;
        // The index is split into a column offset i % 5 - 2 and a row offset i / 5 - 2: index 7 is
        // the tap straight above the pixel. Each weight meets the pixel at its own offset, not the
        // mirrored one, which makes this a correlation.
        for (int i = 0; i < 25; ++i)
            sum += (long long)kernel[i] *
                   (long long)(Channel(*map.GetPixelPtr(std::clamp(x + i % 5 - 2, 0, w - 1),
                                                        std::clamp(y + i / 5 - 2, 0, h - 1)),
                                       shift));
        // The clamp has to come before the cast, since a negative value turned into uint32_t would
        // set bits in the other channels. Integer division drops the fraction toward zero, so -7 /
        // 2 counts as -3.
        out |= uint32_t(std::clamp<long long>(sum / divisor + bias, 0, 255)) << shift;
    }
    return out;
}

TEST_F(FxConvolutionTest, LargeWeightsAndEveryDivisorAsDefined)
{
    PixMapARGB32 source(GPoint(23, 11));
    FillSource(source);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 23; ++x)
            *source.GetPixelPtr(x, y) |= 0xFF000000u;
    // A fixed seed makes the run repeatable: a mismatch reported for some divisor comes back with
    // the same kernel.
    uint32_t state = 99;
    int kernel[25];
    // These are all the divisors a stored set can give, since loading clamps to 1 .. 255. The
    // state runs on between rounds, so the weights are drawn anew for each one.
    for (int divisor = 1; divisor <= 255; ++divisor)
    {
        // Weights up to the limits, of both signs, so that the sums reach far and cancel.
        for (int& weight : kernel)
        {
            state = state * 1664525u + 1013904223u;
            // The top nine bits give 0 .. 511 and the remainder by 511 folds that to 0 .. 510, so
            // the weight lies in -255 .. 255. For example 510 becomes 255, while 511 wraps to 0
            // and becomes -255.
            weight = int(state >> 23) % 511 - 255;
        }
        // Odd divisors get a positive bias and even ones a negative bias, so the sums are moved
        // toward both ends of the clamp.
        const int bias = divisor % 2 ? 128 : -60;
        SetKernel(kernel, divisor, bias);
        const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 23; ++x)
                ASSERT_EQ(out[size_t(y * 23 + x)] & 0xFFFFFF, Convolved(source, x, y, kernel, divisor, bias))
                    << x << "," << y << " divisor " << divisor;
    }
}

TEST_F(FxConvolutionTest, PicturesNarrowerAndLowerThanTheMatrix)
{
    // In each of these sizes at least one side is shorter than five pixels, so the window of every
    // pixel leaves the picture, often on both sides at once.
    const GPoint sizes[] = {GPoint(1, 1), GPoint(2, 3), GPoint(4, 1), GPoint(1, 6), GPoint(5, 2)};
    for (const GPoint& size : sizes)
    {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        PixMapARGB32 source(size);
        FillSource(source);
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                *source.GetPixelPtr(x, y) |= 0xFF000000u;
        // In the 1x1 picture all 25 taps fall on the single pixel. The weights of kEdge sum to 6,
        // so a channel of 100 gives 600 / 4 + 33 = 183.
        SetKernel(kEdge, 4, 33);
        const std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                ASSERT_EQ(out[size_t(y * size.x + x)] & 0xFFFFFF, Convolved(source, x, y, kEdge, 4, 33))
                    << x << "," << y;
    }
}

TEST_F(FxConvolutionTest, TransparentTapsAreCompensatedAndAllTransparentKeepsTheSource)
{
    // Opaque grey columns beside fully transparent red ones.
    PixMapARGB32 source(GPoint(20, 10));
    // Away from the borders an even column sees three grey columns, 15 taps, and an odd one sees
    // two, 10 taps. The 15 taps of 80 sum to 1200; undivided by their share that would give 48,
    // while scaling by 25 / 15 gives 2000 / 25 = 80. Any red in the result would mean that a
    // transparent tap had been counted.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            *source.GetPixelPtr(x, y) = x % 2 == 0 ? 0xFF505050u : 0x00FF0000u;
    SetKernel(kBlur, 25, 0);
    std::vector<uint32_t> out = RenderWhole(effect, source, nullptr);
    // Only the grey taps count, and their weight stands for all 25: grey again.
    for (uint32_t c : out)
        ASSERT_EQ(c & 0xFFFFFF, 0x505050u);

    // Whole neighbourhoods transparent: the pixel is written with its own colour, whatever the
    // destination held.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            *source.GetPixelPtr(x, y) =
                x < 10 ? uint32_t(0x00000000u | (x * 20) << 16 | y * 20) : 0xFF204060u;
    // The transparent half now carries its position in its colour, red from x and blue from y:
    // pixel (3, 2) is 0x3C0028. A pixel left unwritten, or written from a neighbour, cannot pass
    // for its own.
    out = RenderWhole(effect, source, nullptr);
    // A second picture filled in the same way stands for what the destination held before the
    // render. It supplies the alpha that each pixel must keep.
    PixMapARGB32 before(source.GetSize());
    FillDestination(before);
    const std::vector<uint32_t> held = Pixels(before);
    // Column 7 is the last one whose window, reaching to column 9, holds no opaque pixel. Column 8
    // already touches column 10 and belongs to the checks after the loop.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const size_t i = size_t(y * 20 + x);
            EXPECT_EQ(out[i] & 0xFFFFFF, *source.GetPixelPtr(x, y) & 0xFFFFFF) << x << "," << y;
            EXPECT_EQ(out[i] >> 24, held[i] >> 24);
        }
    // Next to the opaque half they take its colour.
    EXPECT_EQ(out[9] & 0xFFFFFF, 0x204060u);
    // Only one of the five columns is opaque here, so 5 taps stand for all 25. This is the largest
    // compensation along this edge.
    EXPECT_EQ(out[8] & 0xFFFFFF, 0x204060u);
}

TEST_F(FxConvolutionTest, TilesRowsAndMaskGiveTheBytesOfTheWholeRender)
{
    // The weights of kEdge sum to 6, so with divisor 5 and bias 30 even flat areas change. The
    // count of changed pixels below relies on that.
    SetKernel(kEdge, 5, 30);
    PixMapARGB32 source(GPoint(kWidth, 97));
    FillSource(source);
    PixChannel mask(source.GetSize());
    FillMask(mask);
    const int w = kWidth, h = 97;
    // The rows are the thinnest possible strips: each needs source lines that belong to its
    // neighbours. The 64-pixel tiles leave a remainder at the bottom, 33 lines of the 97.
    std::vector<GRect> rows, tiles;
    for (int y = 0; y < h; ++y)
        rows.push_back(GRect(0, y, w, y + 1));
    for (int y = 0; y < h; y += 64)
        for (int x = 0; x < w; x += 64)
            tiles.push_back(GRect(x, y, std::min(x + 64, w), std::min(y + 64, h)));
    const std::vector<uint32_t> in = Pixels(source);
    PixMapARGB32 before(source.GetSize());
    FillDestination(before);
    const std::vector<uint32_t> held = Pixels(before);
    // The casts give both entries one type, without which the braced list could not be deduced.
    for (const PixChannel* withMask : {(const PixChannel*)nullptr, (const PixChannel*)&mask})
    {
        SCOPED_TRACE(withMask ? "with mask" : "without mask");
        const std::vector<uint32_t> whole = RenderWhole(effect, source, withMask);
        // A render that repeated edge pixels at the border of its rectangle instead of the border
        // of the picture would differ along these seams. The four ways of cutting place the seams
        // at different rows and columns.
        EXPECT_EQ(Render(effect, source, {GRect(0, 0, w, 50), GRect(0, 50, w, h)}, withMask), whole);
        EXPECT_EQ(Render(effect, source, {GRect(0, 0, 201, h), GRect(201, 0, w, h)}, withMask), whole);
        EXPECT_EQ(Render(effect, source, tiles, withMask), whole);
        EXPECT_EQ(Render(effect, source, rows, withMask), whole);
        int masked = 0, changed = 0;
        for (size_t i = 0; i < whole.size(); ++i)
        {
            ASSERT_EQ(whole[i] >> 24, held[i] >> 24) << "alpha of pixel " << i;
            // Where the mask is 0 the result must be the source's colour, not whatever the
            // destination held. One index serves the mask and the vectors alike, which relies on
            // the mask bytes lying row after row without padding.
            if (withMask && mask.GetBits()[i] == 0)
            {
                ++masked;
                ASSERT_EQ(whole[i] & 0xFFFFFF, in[i] & 0xFFFFFF) << "masked pixel " << i;
            }
            changed += (whole[i] & 0xFFFFFF) != (in[i] & 0xFFFFFF);
        }
        // The comparisons above would also hold for an effect that merely copied its source.
        // Requiring more than half the pixels to change rules that out, with the mask as well.
        EXPECT_GT(changed, int(whole.size()) / 2);
        if (withMask)
        {
            // Without at least one masked pixel the check inside the loop would have tested
            // nothing.
            EXPECT_GT(masked, 0);
        }
    }
}

// ImageMagick's user kernel text: the weights divided by the divisor, row by row.
std::string MagickKernel(const int (&kernel)[25], int divisor)
{
    std::ostringstream text;
    // The stream's default of six digits would round weights such as 17 / 3 noticeably. Twelve
    // digits keep that error far below one step of a channel.
    text.precision(12);
    text << "'5x5:";
    for (int i = 0; i < 25; ++i)
        text << (i ? "," : " ") << double(kernel[i]) / divisor;
    // The single quotes keep the blank and the commas together as one shell argument. For kBlur
    // over 25 the text is '5x5: 0.04,0.04, and so on.
    return text.str() + "'";
}

TEST(FxConvolutionImageMagick, InteriorPixelsAgreeWithCorrelation)
{
    REQUIRE_TOOLS("convert-im6.q16");
    // This test has no fixture, so it has to set up the pixel memory itself before the first
    // picture is made.
    testenv::UsePixelMemory();
    // The 8-bit picture in a file, so that ImageMagick works on the very bytes the effect gets.
    const std::string input = testenv::MakeScratchDir("convolution-im") + "photo.png";
    int status = 0;
    const std::string log =
        testenv::RunCommand("convert-im6.q16 rose: -resize 200% -depth 8 " + Quote(input) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << log;
    // ImageMagick's built-in rose picture is 70x46 and is doubled above. The size is checked first
    // because the code below walks the raw bytes with these two numbers.
    const int w = 140, h = 92;
    ASSERT_EQ(ImageMagickSize(Quote(input)), "140x92");
    const std::string rgb = ImageMagickRgb(Quote(input));
    ASSERT_EQ(rgb.size(), size_t(w * h * 3));
    PixMapARGB32 photo(GPoint(w, h));
    FromRgb(photo, rgb);
    FxConvolution effect{GFileName()};
    effect.InitParams(false);
    const int sharpen[25] = {0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, -1, 5, -1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0};
    const struct
    {
        const int* kernel;
        int divisor, bias;
    } cases[] = {{kBlur, 25, 0}, {kEdge, 3, 40}, {sharpen, 1, 0}, {kEdge, 7, -20}, {kBlur, 19, 12}};
    for (const auto& c : cases)
    {
        // The table holds plain pointers, while MagickKernel takes a reference to an array of
        // exactly 25, so the weights go through a local array.
        int kernel[25];
        std::memcpy(kernel, c.kernel, sizeof(kernel));
        std::memcpy(effect.Kernel, kernel, sizeof(kernel));
        effect.Divisor = c.divisor;
        effect.Bias = c.bias;
        char bias[64];
        // ImageMagick takes the bias as a share of the full range: 40 of 255 becomes
        // 15.6862745098%. The doubled percent sign prints one.
        std::snprintf(bias, sizeof bias, "%.10f%%", c.bias * 100.0 / 255.0);
        const std::string operation = std::string("-define convolve:bias=") + bias +
                                      " -morphology Correlate " + MagickKernel(kernel, c.divisor);
        SCOPED_TRACE(operation);
        const std::vector<uint32_t> ours = RenderWhole(effect, photo, nullptr);
        const std::string theirs = ImageMagickRgb(Quote(input), operation);
        ASSERT_EQ(theirs.size(), rgb.size());
        // Each of the cases alters the picture. An unchanged result would mean that the operation
        // had not been applied, and the comparison would be worthless.
        ASSERT_NE(theirs, rgb);
        int exact = 0, compared = 0;
        // Two pixels are left out on each side, so only windows lying wholly inside the picture
        // are compared, 136 by 88 pixels. The repeated edges are covered by the reference
        // functions above.
        for (int y = 2; y < h - 2; ++y)
            for (int x = 2; x < w - 2; ++x)
                for (int ch = 0; ch < 3; ++ch)
                {
                    const size_t i = size_t(y * w + x);
                    // The raw text holds red, green and blue in turn, so channel 0 is at shift 16,
                    // channel 1 at 8 and channel 2 at 0.
                    const int mine = int(ours[i] >> (16 - 8 * ch) & 0xFF);
                    // A plain char may be signed, in which case a byte of 200 would be read as
                    // -56.
                    const int im = (unsigned char)theirs[i * 3 + size_t(ch)];
                    ASSERT_LE(std::abs(mine - im), 1) << x << "," << y << " channel " << ch;
                    exact += mine == im;
                    ++compared;
                }
        // Truncation against rounding: most values agree exactly.
        EXPECT_GT(exact, compared / 3);
    }
}

// ---- the filter file

GParamSet* MakeFilter(const char* name, const int (&kernel)[25], int divisor, int bias)
{
    // The set is returned as a raw pointer. The callers put it into a GParamSetVector at once and
    // never delete it themselves.
    auto* filter = new GParamSet();
    filter->name = GString(name);
    filter->SetInts("Kernel", kernel, 25);
    filter->SetInt("Divisor", divisor);
    filter->SetInt("Bias", bias);
    return filter;
}

std::string RecordLine(const char* name, const int (&kernel)[25], int divisor, int bias)
{
    // Builds the line the reader script is expected to print for one record. A blur named soft
    // reads soft|1 1 ... 1|25|0|0|clear, with single blanks between the weights.
    std::string line = std::string(name) + "|";
    for (int i = 0; i < 25; ++i)
        line += (i ? " " : "") + std::to_string(kernel[i]);
    return line + "|" + std::to_string(divisor) + "|" + std::to_string(bias) + "|0|clear\n";
}

std::string ParseWithPython(const std::string& path)
{
    // A failing script does not stop the test here. Its output is returned with a prefix, so the
    // caller's comparison fails and shows what the script said.
    int status = -1;
    const std::string out =
        testenv::RunCommand("python3 " + Quote(FILTER_RECORDS_SCRIPT) + " " + Quote(path) + " 2>&1", &status);
    return status == 0 ? out : "reader failed: " + out;
}

void ExpectFilter(const GParamSet& filter, const char* name, const int (&kernel)[25], int divisor, int bias)
{
    EXPECT_EQ(std::string(filter.name.GetData()), name);
    // The values start at 0 so that a missing key leads to a readable mismatch and not to
    // uninitialised numbers.
    int k[25] = {}, d = 0, b = 0;
    EXPECT_TRUE(filter.GetInts("Kernel", k, 25));
    EXPECT_TRUE(filter.GetInt("Divisor", d));
    EXPECT_TRUE(filter.GetInt("Bias", b));
    // Comparing the arrays themselves would compare addresses. As vectors their elements are
    // compared, and printed on a mismatch.
    EXPECT_EQ(std::vector<int>(k, k + 25), std::vector<int>(kernel, kernel + 25)) << name;
    EXPECT_EQ(d, divisor) << name;
    EXPECT_EQ(b, bias) << name;
}

TEST(ConvolutionFilterFile, TwoFiltersWrittenAsRecordsAnIndependentReaderParses)
{
    const std::string dir = testenv::MakeScratchDir("filter-file");
    // A folder that does not exist yet, as the effect user folder on a first save.
    ConvolutionFilterFile file(GFileName((dir + "fx/").c_str()));
    EXPECT_EQ(std::string(file.GetName().GetData()), dir + "fx/filtermatrix.dat");
    // The values reach both limits and hardly repeat, so weights stored in another order or by
    // columns would be noticed.
    const int extremes[25] = {-255, 255, 0,  1,  -1, 2,  3,  4,  5,  6,  7,  8,  9,
                              10,   11,  12, 13, 14, 15, 16, 17, 18, 19, 20, -21};
    GParamSetVector filters;
    filters.push_back(MakeFilter("Edges, sharp", kEdge, 3, -40));
    // The same name on purpose: a name is no key, and both records must survive in the order they
    // were given.
    filters.push_back(MakeFilter("Edges, sharp", extremes, 255, 255));
    ASSERT_TRUE(file.Write(filters));
    // A record takes 368 bytes: 256 for the name, 25 * 4 = 100 for the weights and 3 * 4 = 12 for
    // the divisor, the bias and a reserved number.
    EXPECT_EQ(testenv::ReadFile(file.GetName().GetData()).size(), size_t(2 * 368));
    EXPECT_EQ(ParseWithPython(file.GetName().GetData()), RecordLine("Edges, sharp", kEdge, 3, -40) +
                                                             RecordLine("Edges, sharp", extremes, 255, 255) +
                                                             "rest 0\n");

    GParamSetVector back;
    EXPECT_EQ(file.Read(back), FilterFileResult::Read);
    ASSERT_EQ(back.size(), 2u);
    ExpectFilter(*back[0], "Edges, sharp", kEdge, 3, -40);
    ExpectFilter(*back[1], "Edges, sharp", extremes, 255, 255);

    // Writing fewer filters truncates the file.
    GParamSetVector one;
    // An empty name is valid and must come back as a record of its own. The file shrinks from 736
    // to 368 bytes, so rest 0 also shows that nothing of the old second record is left.
    one.push_back(MakeFilter("", kBlur, 25, 0));
    ASSERT_TRUE(file.Write(one));
    EXPECT_EQ(ParseWithPython(file.GetName().GetData()), RecordLine("", kBlur, 25, 0) + "rest 0\n");
}

// A record's bytes made by hand, independently of the writer.
std::string Record(const std::string& name, const int (&kernel)[25], int divisor, int bias, int reserved = 0)
{
    // The zeros provide the end of the name. A name of 256 characters fills its field and leaves
    // no such end, which the damage cases use.
    std::string r(368, '\0');
    r.replace(0, std::min<size_t>(name.size(), 368), name.substr(0, 368));
    auto put = [&r](size_t at, int v)
    {
        // The lowest byte goes first whatever the machine's own order: 256 is stored as 00 01 00
        // 00 and -40 as D8 FF FF FF.
        for (int b = 0; b < 4; ++b)
            r[at + size_t(b)] = char(uint32_t(v) >> (8 * b) & 0xFF);
    };
    // The weights take the bytes 256 to 355, directly before the divisor at 356.
    for (int i = 0; i < 25; ++i)
        put(256 + size_t(4 * i), kernel[i]);
    put(356, divisor);
    put(360, bias);
    put(364, reserved);
    return r;
}

TEST(ConvolutionFilterFile, DamagedFilesAreRefusedRecordByRecord)
{
    const std::string dir = testenv::MakeScratchDir("filter-damage");
    ConvolutionFilterFile file(GFileName(dir.c_str()));
    const std::string path = file.GetName().GetData();
    int wild[25];
    std::memcpy(wild, kEdge, sizeof(wild));
    // One above the upper limit, in a kernel that is otherwise valid, so this weight is the only
    // reason to refuse the record.
    wild[7] = 256;
    // The reserved number is not 0 here, and the record must still be accepted.
    const std::string good = Record("good", kEdge, 2, 5, 12345);
    // Each record is judged alone: good ones before and after a refused one are still delivered,
    // and a single refusal makes the whole result Damaged. An empty file counts as Read with no
    // filters, which differs from a file that does not exist.
    const struct
    {
        const char* what;
        std::string bytes;
        FilterFileResult result;
        int filters;
    } cases[] = {
        {"empty", "", FilterFileResult::Read, 0},
        {"three and a short tail", good + good + good + std::string(10, 'x'), FilterFileResult::Damaged, 3},
        {"shorter than a record", good.substr(0, 300), FilterFileResult::Damaged, 0},
        {"divisor 0", good + Record("zero", kBlur, 0, 0) + good, FilterFileResult::Damaged, 2},
        {"negative divisor", Record("neg", kBlur, -25, 0), FilterFileResult::Damaged, 0},
        {"divisor 256", Record("big", kBlur, 256, 0), FilterFileResult::Damaged, 0},
        {"weight out of range", Record("wild", wild, 1, 0) + good, FilterFileResult::Damaged, 1},
        {"bias out of range", Record("bias", kBlur, 25, -256), FilterFileResult::Damaged, 0},
        {"name without its end", Record(std::string(256, 'n'), kBlur, 25, 0) + good,
         FilterFileResult::Damaged, 1},
        {"longest name", Record(std::string(255, 'n'), kBlur, 25, 0), FilterFileResult::Read, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testenv::WriteFile(path, c.bytes));
        GParamSetVector filters;
        EXPECT_EQ(file.Read(filters), c.result);
        ASSERT_EQ(int(filters.size()), c.filters);
        for (const GParamSet* filter : filters)
            if (std::string(filter->name.GetData()) == "good")
                ExpectFilter(*filter, "good", kEdge, 2, 5);
    }
    // The file still holds the last case of the table, the name of 255 characters, so that entry
    // has to stay last. It is the longest name that leaves room for its end.
    GParamSetVector filters;
    EXPECT_EQ(file.Read(filters), FilterFileResult::Read);
    EXPECT_EQ(std::string(filters[0]->name.GetData()), std::string(255, 'n'));

    // No file at all.
    ConvolutionFilterFile missing(GFileName((dir + "nowhere/").c_str()));
    GParamSetVector none;
    EXPECT_EQ(missing.Read(none), FilterFileResult::Missing);
    EXPECT_TRUE(none.empty());
}

TEST(ConvolutionFilterFile, AFileOfTooManyRecordsStopsAtTheBound)
{
    const std::string dir = testenv::MakeScratchDir("filter-many");
    ConvolutionFilterFile file(GFileName(dir.c_str()));
    std::string bytes;
    const std::string one = Record("many", kBlur, 25, 0);
    // Every record in this file is valid. Going past the bound is by itself enough for Damaged,
    // and the records up to the bound are delivered all the same.
    for (int i = 0; i < ConvolutionFilterFile::kMaxRecords + 3; ++i)
        bytes += one;
    ASSERT_TRUE(testenv::WriteFile(file.GetName().GetData(), bytes));
    GParamSetVector filters;
    EXPECT_EQ(file.Read(filters), FilterFileResult::Damaged);
    EXPECT_EQ(int(filters.size()), ConvolutionFilterFile::kMaxRecords);
}

// The records the list cannot show (weights, divisors or biases out of range, names without their
// end, records beyond the bound) and a short last record are written back as they were, after the
// list's records.
TEST(ConvolutionFilterFile, RecordsItCannotShowAreWrittenBackUnchanged)
{
    const std::string dir = testenv::MakeScratchDir("filter-kept");
    ConvolutionFilterFile file(GFileName(dir.c_str()));
    const std::string path = file.GetName().GetData();
    int wild[25];
    std::memcpy(wild, kEdge, sizeof(wild));
    wild[7] = 256;
    const std::string shown1 = Record("first", kEdge, 2, 5), shown2 = Record("second", kBlur, 25, 0);
    const std::string refused = Record("wild", wild, 1, 0) + Record("zero", kBlur, 0, 0) +
                                Record(std::string(256, 'n'), kBlur, 25, 0);
    // 90 bytes end inside the name field, so not a single number of this last record is present.
    const std::string tail = Record("torn", kBlur, 25, 0).substr(0, 90);
    ASSERT_TRUE(testenv::WriteFile(path, shown1 + Record("wild", wild, 1, 0) + shown2 +
                                             Record("zero", kBlur, 0, 0) +
                                             Record(std::string(256, 'n'), kBlur, 25, 0) + tail));
    GParamSetVector filters;
    EXPECT_EQ(file.Read(filters), FilterFileResult::Damaged);
    ASSERT_EQ(filters.size(), 2u);
    filters.push_back(MakeFilter("third", kEdge, 3, -40));
    ASSERT_TRUE(file.Write(filters));
    // The refused records stood between the shown ones. After the write they follow the new third
    // filter, in their old order, and the short tail stays last, where it cannot shift the start
    // of any whole record.
    EXPECT_EQ(testenv::ReadFile(path), shown1 + shown2 + Record("third", kEdge, 3, -40) + refused + tail);
    // Deleting every shown filter still keeps them.
    GParamSetVector none;
    ASSERT_TRUE(file.Write(none));
    EXPECT_EQ(testenv::ReadFile(path), refused + tail);
    GParamSetVector back;
    EXPECT_EQ(file.Read(back), FilterFileResult::Damaged);
    EXPECT_TRUE(back.empty());
    // Writing back exactly what was read must not change a byte, even when the list is empty and
    // the file is not.
    ASSERT_TRUE(file.Write(back));
    EXPECT_EQ(testenv::ReadFile(path), refused + tail);

    // Records beyond the bound are kept as well.
    const std::string many = Record("many", kBlur, 25, 0);
    std::string bytes;
    for (int i = 0; i < ConvolutionFilterFile::kMaxRecords + 3; ++i)
        bytes += many;
    ASSERT_TRUE(testenv::WriteFile(path, bytes));
    GParamSetVector bounded;
    EXPECT_EQ(file.Read(bounded), FilterFileResult::Damaged);
    ASSERT_EQ(int(bounded.size()), ConvolutionFilterFile::kMaxRecords);
    // One shown filter is deleted, so the file must shrink by exactly one record. The three beyond
    // the bound, which the list never contained, are still counted in its size.
    bounded.erase(bounded.begin());
    ASSERT_TRUE(file.Write(bounded));
    EXPECT_EQ(testenv::ReadFile(path).size(), bytes.size() - many.size());

    // A file holding more than can be kept is not replaced at all.
    bytes.clear();
    // The first kMaxRecords records are valid and the kMaxRecords + 1 after them have a divisor of
    // 0, one more than the bound. Replacing such a file would lose records, so Write has to report
    // failure and leave every byte alone.
    for (int i = 0; i < 2 * ConvolutionFilterFile::kMaxRecords + 1; ++i)
        bytes += i < ConvolutionFilterFile::kMaxRecords ? many : Record("zero", kBlur, 0, 0);
    ASSERT_TRUE(testenv::WriteFile(path, bytes));
    GParamSetVector huge;
    EXPECT_EQ(file.Read(huge), FilterFileResult::Damaged);
    EXPECT_FALSE(file.Write(huge));
    EXPECT_EQ(testenv::ReadFile(path), bytes);
}

// A write that fails part-way (here the file size limit, as a full disk would) leaves the file as it
// was and no new file beside it.
TEST(ConvolutionFilterFile, AWriteThatFailsPartWayLeavesTheFileAsItWas)
{
    const std::string dir = testenv::MakeScratchDir("filter-full");
    ConvolutionFilterFile file(GFileName(dir.c_str()));
    const std::string path = file.GetName().GetData();
    const std::string before = Record("one", kEdge, 2, 5) + Record("two", kBlur, 25, 0);
    ASSERT_TRUE(testenv::WriteFile(path, before));
    GParamSetVector filters;
    ASSERT_EQ(file.Read(filters), FilterFileResult::Read);
    // Together with the two already there this makes 22 records, 8096 bytes, which cannot fit
    // under the limit of 4096 set below.
    for (int i = 0; i < 20; ++i)
        filters.push_back(MakeFilter("more", kBlur, 25, i));
    {
        // The limit lives only in this block. It has to be gone before the last write, which needs
        // the full 8096 bytes.
        const savetest::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.IsSet());
        EXPECT_FALSE(file.Write(filters));
    }
    EXPECT_EQ(testenv::ReadFile(path), before);
    // The folder must hold the filter file and nothing else, so a partly written new file may not
    // be left behind.
    EXPECT_EQ(savetest::ListFolder(dir), std::vector<std::string>{"filtermatrix.dat"});
    // The failed attempt must not spoil the object or the list: the same call succeeds once there
    // is room.
    ASSERT_TRUE(file.Write(filters));
    EXPECT_EQ(testenv::ReadFile(path).size(), size_t(22 * 368));
    EXPECT_EQ(savetest::ListFolder(dir), std::vector<std::string>{"filtermatrix.dat"});
}

// ---- the panel

class TFxConvolutionDlgTest : public ::testing::Test
{
  protected:
    // The order matters. The headless display has to be in place before a window is made, and the
    // filter file has to be written before GetPanel, so that the panel finds it to list.
    void SetUp() override
    {
        display::UseHeadless();
        g_skinColors[kDialogBgColor] = GColor(0xD4D0C8u);
        const int extremes[25] = {-255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9,
                                  0,    0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // Two filters and a torn third record, as a crash in the middle of a write leaves it.
        ASSERT_TRUE(testenv::WriteFile(folder + "filtermatrix.dat",
                                       Record("soft", kBlur, 25, 0) + Record("hard", extremes, 9, -3) +
                                           Record("torn", kBlur, 25, 0).substr(0, 200)));
        effect.InitParams(false);
        effect.SetListener(std::make_unique<GFunctor1_void<TFxConvolutionDlgTest, Effect*>>(
            this, &TFxConvolutionDlgTest::Told));
        // The cast gives null if the panel is of another type, and the fatal check then ends the
        // set-up, so googletest skips the test body.
        panel = dynamic_cast<TFxConvolutionDlg*>(effect.GetPanel());
        ASSERT_NE(panel, nullptr);
        panel->Show();
        SetActiveWindow(panel->GetHandle());
    }
    void TearDown() override
    {
        // TearDown runs even after a failed SetUp, when the panel may still be null.
        if (panel)
            panel->Hide();
    }
    void Told(Effect*) { ++told; }

    // Replaces the edit's text as the user does: selected whole, the new text put in its place.
    void Type(TEdit* edit, const char* text)
    {
        edit->SetFocus();
        // 0 and -1 select the whole text. The replacement then arrives as one change, so the panel
        // sees -17 at once and not each character in turn.
        SendMessageA(edit->GetHandle(), EM_SETSEL, 0, -1);
        SendMessageA(edit->GetHandle(), EM_REPLACESEL, TRUE, LPARAM(text));
    }

    std::string Text(TEdit* edit) { return edit->GetText().c_str(); }

    bool m_memory = (testenv::UsePixelMemory(), true);
    // This has to stay above the effect, which is constructed with the folder's name.
    std::string folder = testenv::MakeScratchDir("convolution-panel");
    FxConvolution effect{GFileName(folder.c_str())};
    TFxConvolutionDlg* panel = nullptr;
    // Counts the effect's notifications, so that a test can tell a single one from several, or
    // from none.
    int told = 0;
};

TEST_F(TFxConvolutionDlgTest, CaptionsMatrixAndTheFiltersOfTheFile)
{
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "User filter");
    EXPECT_EQ(std::string(panel->MatrixGroupBox->GetCaption().c_str()), "Matrix");
    EXPECT_EQ(std::string(panel->DivisorLabel->GetCaption().c_str()), "Divisor");
    EXPECT_EQ(std::string(panel->BiasLabel->GetCaption().c_str()), "Equalization");
    EXPECT_EQ(std::string(panel->PresetsBox->GetCaption().c_str()), "Saved settings");
    EXPECT_EQ(std::string(panel->DeletePresetButton->GetCaption().c_str()), "Delete");
    EXPECT_EQ(std::string(panel->SavePresetButton->GetCaption().c_str()), "Save");
    // The edits lie row by row in the order of the kernel, 36 apart across and 24 down. The
    // centre, index 12, is therefore at 8 + 72 = 80 and 18 + 48 = 66.
    for (int i = 0; i < 25; ++i)
    {
        TEdit* edit = panel->MatrixEdits[i];
        EXPECT_EQ(edit->GetLeft(), 8 + 36 * (i % 5)) << i;
        EXPECT_EQ(edit->GetTop(), 18 + 24 * (i / 5)) << i;
        EXPECT_EQ(edit->GetTag(), i);
        EXPECT_EQ(Text(edit), i == 12 ? "1" : "0") << i;
    }
    EXPECT_EQ(panel->MatrixEdits[12]->GetColor(), clInfoBk);
    EXPECT_NE(panel->MatrixEdits[11]->GetColor(), clInfoBk);
    // The torn record is refused, the two whole ones listed in file order.
    EXPECT_EQ(panel->GetReadResult(), FilterFileResult::Damaged);
    ASSERT_EQ(panel->PresetListBox->GetItems()->GetCount(), 2);
    EXPECT_EQ(std::string(panel->PresetListBox->GetItems()->GetStrings(0).c_str()), "soft");
    EXPECT_EQ(std::string(panel->PresetListBox->GetItems()->GetStrings(1).c_str()), "hard");
    // A picture of the panel is saved only when the environment variable names a folder. Otherwise
    // the test writes none.
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
        win32::SaveWindowPng(panel->GetHandle(), std::string(dir) + "/user-filter-panel.png");
}

TEST_F(TFxConvolutionDlgTest, TypedNumbersAreKeptInTheirRanges)
{
    TEdit* weight = panel->MatrixEdits[3];
    // The cases run in order on the same panel. An unfinished weight such as a lone minus stays as
    // typed and counts as 0, so the user can go on typing, while a number out of range is replaced
    // in the edit by its limit. The divisor may not be 0 and falls back to 1 at once. The value of
    // -999999999999 does not fit in 32 bits and must still end at -255, not wrap.
    const struct
    {
        TEdit* edit;
        const char* typed;
        const char* shown;
        int value;
    } cases[] = {
        {weight, "-", "-", 0},
        {weight, "-0", "-0", 0},
        {weight, "-17", "-17", -17},
        {weight, "300", "255", 255},
        {weight, "-999999999999", "-255", -255},
        {weight, "", "", 0},
        {weight, "1x", "0", 0},
        {panel->DivisorEdit, "0", "1", 1},
        {panel->DivisorEdit, "-", "1", 1},
        {panel->DivisorEdit, "77", "77", 77},
        {panel->DivisorEdit, "256", "255", 255},
        {panel->BiasEdit, "-300", "-255", -255},
        {panel->BiasEdit, "12", "12", 12},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("typed ") + c.typed);
        Type(c.edit, c.typed);
        EXPECT_EQ(Text(c.edit), c.shown);
        // The field is chosen by the edit typed into: the weight edit is number 3 and so belongs
        // to Kernel[3], and whatever is neither that nor the bias is the divisor.
        const int value = c.edit == weight            ? effect.Kernel[3]
                          : c.edit == panel->BiasEdit ? effect.Bias
                                                      : effect.Divisor;
        EXPECT_EQ(value, c.value);
    }
    EXPECT_GT(told, 0);
    // A refresh shows the values and tells no one.
    const int before = told;
    // The fields are changed behind the panel's back, and UpdatePanel has to bring the edits up to
    // date. Filling the edits must not count as typing, or the effect would be changed and the
    // listener told again.
    effect.Kernel[24] = -8;
    effect.Divisor = 5;
    effect.UpdatePanel();
    EXPECT_EQ(Text(panel->MatrixEdits[24]), "-8");
    EXPECT_EQ(Text(panel->DivisorEdit), "5");
    EXPECT_EQ(effect.Kernel[24], -8);
    EXPECT_EQ(told, before);
}

TEST_F(TFxConvolutionDlgTest, SavedFiltersAreLoadedSavedAndDeleted)
{
    panel->PresetListBox->SetItemIndex(1);
    // The test calls the click handler itself after setting the selection.
    panel->OnPresetClick();
    EXPECT_EQ(effect.Kernel[0], -255);
    EXPECT_EQ(effect.Kernel[1], 255);
    EXPECT_EQ(effect.Kernel[12], 9);
    EXPECT_EQ(effect.Divisor, 9);
    EXPECT_EQ(effect.Bias, -3);
    EXPECT_EQ(Text(panel->MatrixEdits[0]), "-255");
    EXPECT_EQ(Text(panel->BiasEdit), "-3");
    EXPECT_EQ(panel->PresetListBox->GetItemIndex(), 1);
    // Loading a filter fills 27 edits, 25 weights and two numbers, yet the listener is told only
    // once.
    EXPECT_EQ(told, 1);
    // A typed change leaves the saved filter: the selection goes.
    Type(panel->MatrixEdits[6], "4");
    EXPECT_EQ(panel->PresetListBox->GetItemIndex(), -1);
    EXPECT_EQ(told, 2);

    // Saving twice under one name gives two entries and two records; the torn tail, which the list
    // cannot show, stays at the end as it was.
    panel->SaveFilter(GString("mine"));
    panel->SaveFilter(GString("mine"));
    ASSERT_EQ(panel->PresetListBox->GetItems()->GetCount(), 4);
    const std::string file = folder + "filtermatrix.dat";
    const std::string torn = Record("torn", kBlur, 25, 0).substr(0, 200);
    // Two old records and two new ones make 1472 bytes, followed by the 200 bytes of the torn
    // record.
    EXPECT_EQ(testenv::ReadFile(file).size(), size_t(4 * 368 + 200));
    EXPECT_EQ(testenv::ReadFile(file).substr(4 * 368), torn);
    int mine[25];
    // The saved filter is the loaded one with the typed 4 at index 6, so its divisor and bias are
    // still 9 and -3.
    std::memcpy(mine, effect.Kernel, sizeof(mine));
    EXPECT_EQ(mine[6], 4);
    const int extremes[25] = {-255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ParseWithPython(file), RecordLine("soft", kBlur, 25, 0) + RecordLine("hard", extremes, 9, -3) +
                                         RecordLine("mine", mine, 9, -3) + RecordLine("mine", mine, 9, -3) +
                                         "rest 200\n");

    // Deleting the first removes it from the list and the file at once.
    panel->PresetListBox->SetItemIndex(0);
    panel->DeletePresetClick();
    ASSERT_EQ(panel->PresetListBox->GetItems()->GetCount(), 3);
    EXPECT_EQ(std::string(panel->PresetListBox->GetItems()->GetStrings(0).c_str()), "hard");
    GParamSetVector back;
    // A separate object reads the file, so this shows what is on disk and not what the panel
    // remembers. The result is still Damaged because of the torn tail.
    EXPECT_EQ(ConvolutionFilterFile(GFileName(folder.c_str())).Read(back), FilterFileResult::Damaged);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(testenv::ReadFile(file).substr(3 * 368), torn);
    EXPECT_EQ(std::string(back[0]->name.GetData()), "hard");
    // Nothing selected: nothing deleted.
    panel->PresetListBox->SetItemIndex(-1);
    panel->DeletePresetClick();
    EXPECT_EQ(panel->PresetListBox->GetItems()->GetCount(), 3);
}

} // namespace
