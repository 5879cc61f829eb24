// The shared square-kernel convolution: the kernel sum inside an opaque picture, edge pixels
// repeated, transparent neighbours left out and made up for, pixels without opaque taps keeping
// their colour, the mask, bias and clamping, refused arguments, progress and tilings.
#include "ConvolveRect.h"

#include "FxSharpen.h"
#include "NeighbourhoodTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{

using tonetest::FillDestination;
using tonetest::FillMask;
using tonetest::FillSource;
using tonetest::Pixels;

// Repeats one level in all three colour bytes, so 90 (0x5A) becomes 0x5A5A5A. v must stay within 0
// to 255: 256 * 0x010101 is 0x01010100, which would spill into the alpha byte.
uint32_t Grey(uint32_t v, uint32_t alpha = 0xFF)
{
    return alpha << 24 | v * 0x010101u;
}

// Convolves the whole picture into a destination freshly filled by FillDestination, so a test can
// compare the alpha of the returned pixels with that of another map filled the same way. The
// kernel must hold size * size weights, row by row, because only its data pointer is passed on.
std::vector<uint32_t> Convolve(int size, const std::vector<int>& kernel, int divisor, int bias,
                               const PixMapARGB32& source, const PixChannel* mask, int* result = nullptr,
                               Effect* effect = nullptr)
{
    PixMapARGB32 destination(source.GetSize());
    FillDestination(destination);
    const int r = ConvolveRect(size, kernel.data(), divisor, bias, effect,
                               GRect(0, 0, source.GetWidth(), source.GetHeight()), destination, source, mask);
    if (result)
        *result = r;
    else
        EXPECT_EQ(r, kEffectDone);
    return Pixels(destination);
}

class ConvolveRectTest : public ::testing::Test
{
  protected:
    // The comma expression makes the call run while the fixture is being built, before a test body
    // creates its first PixMapARGB32.
    bool m_memory = (testenv::UsePixelMemory(), true);
};

// Inside an opaque picture every channel is the weighted sum of its 5 x 5 neighbours divided by
// the divisor (truncated toward zero) plus the bias, clamped.
TEST_F(ConvolveRectTest, InsideAnOpaquePictureEachChannelIsTheKernelSum)
{
    const int w = 61, h = 47;
    PixMapARGB32 source(GPoint(w, h));
    FillSource(source);
    // Full alpha everywhere makes every tap count, so the plain sum below needs no correction for
    // transparent neighbours.
    for (int i = 0; i < w * h; ++i)
        reinterpret_cast<uint32_t*>(source.GetBits())[i] |= 0xFF000000u;
    std::vector<int> kernel(25);
    // The weights lie between -5 and 5 without symmetry, so a kernel applied mirrored or
    // transposed would give other sums. With the centre, index 2 * 5 + 2 = 12, raised to 40 they
    // add up to 33.
    for (int i = 0; i < 25; ++i)
        kernel[size_t(i)] = (i * 7) % 11 - 5;
    kernel[12] = 40;
    // The negative divisor turns the result round: a sum of 300 over -3 plus 200 gives 100, and
    // larger sums give darker pixels.
    const struct
    {
        int divisor, bias;
    } cases[] = {{7, 0}, {-3, 200}, {25, -10}};
    for (const auto& c : cases)
    {
        const std::vector<uint32_t> out = Convolve(5, kernel, c.divisor, c.bias, source, nullptr);
        int clampedLow = 0, clampedHigh = 0;
        // Two pixels are skipped on each side, the reach of a 5 x 5 kernel, so no tap falls
        // outside the picture and the repeated edges play no part.
        for (int y = 2; y < h - 2; ++y)
            for (int x = 2; x < w - 2; ++x)
                for (int shift = 0; shift < 24; shift += 8)
                {
                    long long sum = 0;
                    for (int j = 0; j < 5; ++j)
                        for (int i = 0; i < 5; ++i)
                            sum += kernel[size_t(j * 5 + i)] *
                                   static_cast<long long>(*source.GetPixelPtr(x + i - 2, y + j - 2) >> shift &
                                                          0xFF);
                    // The bias is added after the division, which drops the fraction toward zero:
                    // a sum of -10 over 7 gives -1, not -2.
                    long long want = sum / c.divisor + c.bias;
                    // Counted before the clamp on the next lines, since afterwards no value lies
                    // outside 0 to 255.
                    clampedLow += want < 0;
                    clampedHigh += want > 255;
                    want = want < 0 ? 0 : want > 255 ? 255 : want;
                    ASSERT_EQ(static_cast<long long>(out[size_t(y * w + x)] >> shift & 0xFF), want)
                        << x << "," << y << " shift " << shift << " divisor " << c.divisor;
                }
        // Both clamps are met.
        EXPECT_GT(clampedLow, 0);
        EXPECT_GT(clampedHigh, 0);
    }
}

TEST_F(ConvolveRectTest, AFlatColourStaysFlatUpToTheBorder)
{
    // The weights add up to 1, so a flat 90 gives 5 * 90 - 4 * 90 = 90. Were taps beyond the
    // border read as black, the single pixel of the 1 x 1 picture would give 450, clamped to 255.
    const std::vector<int> sharpen = {0, -1, 0, -1, 5, -1, 0, -1, 0};
    for (const GPoint size : {GPoint(1, 1), GPoint(1, 9), GPoint(7, 1), GPoint(13, 11)})
    {
        PixMapARGB32 source(size);
        for (int i = 0; i < size.x * size.y; ++i)
            reinterpret_cast<uint32_t*>(source.GetBits())[i] = Grey(90);
        const std::vector<uint32_t> out = Convolve(3, sharpen, 1, 0, source, nullptr);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i] & 0xFFFFFF, 0x5A5A5Au) << size.x << "x" << size.y << " pixel " << i;
    }
}

TEST_F(ConvolveRectTest, TransparentNeighboursAreLeftOutAndMadeUpFor)
{
    // A 3 x 3 box on a 3 x 3 grey picture whose two corners are transparent black: the centre's
    // seven opaque taps sum to 7 * 90, scaled by 9 / 7 and divided by 9 gives 90 again.
    PixMapARGB32 source(GPoint(3, 3));
    uint32_t* s = reinterpret_cast<uint32_t*>(source.GetBits());
    for (int i = 0; i < 9; ++i)
        s[i] = Grey(90);
    s[0] = 0x00000000u;
    s[8] = 0x00000000u;
    // Corner pixel 0 is its own neighbour where the edge is repeated: four of its nine taps are
    // transparent and five are opaque. Those sum to 5 * 90 = 450, and 450 * 9 / 5 / 9 is 90 again.
    const std::vector<uint32_t> out = Convolve(3, std::vector<int>(9, 1), 9, 0, source, nullptr);
    EXPECT_EQ(out[4] & 0xFFFFFF, 0x5A5A5Au);
    // The transparent corners themselves are made of their opaque neighbours.
    EXPECT_EQ(out[0] & 0xFFFFFF, 0x5A5A5Au);

    // A pixel with no opaque tap keeps its own colour rather than the destination's.
    for (int i = 0; i < 9; ++i)
        s[i] = 0x00000000u | uint32_t(i * 20) << 8;
    // Each pixel has its own green level, from 0 to 160 in steps of 20, so a colour taken from a
    // neighbour would show as well as one left from the destination.
    const std::vector<uint32_t> none = Convolve(3, {0, 1, 0, 1, 1, 1, 0, 1, 0}, 5, 0, source, nullptr);
    PixMapARGB32 start(GPoint(3, 3));
    FillDestination(start);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(none[size_t(i)] & 0xFFFFFF, s[i] & 0xFFFFFF) << "pixel " << i;
        EXPECT_EQ(none[size_t(i)] >> 24, *(start.GetPixelPtr(i % 3, i / 3)) >> 24) << "alpha of pixel " << i;
    }
}

// Unlike the colour effects, which keep the source under a closed mask, the convolution writes
// black there. A mask value other than 0 opens the pixel fully: the result must equal the unmasked
// render, with no blending by the mask level.
TEST_F(ConvolveRectTest, MaskedOutPixelsBecomeBlackWithTheirAlphaKept)
{
    PixMapARGB32 source(GPoint(tonetest::kWidth, tonetest::kHeight));
    FillSource(source);
    PixChannel mask(source.GetSize());
    FillMask(mask);
    const std::vector<int> kernel = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    // The weights add up to the divisor 16, so the kernel smooths without changing the overall
    // brightness.
    const std::vector<uint32_t> open = Convolve(3, kernel, 16, 0, source, nullptr);
    const std::vector<uint32_t> masked = Convolve(3, kernel, 16, 0, source, &mask);
    PixMapARGB32 start(source.GetSize());
    FillDestination(start);
    const std::vector<uint32_t> alpha = Pixels(start);
    int closed = 0;
    for (size_t i = 0; i < masked.size(); ++i)
    {
        ASSERT_EQ(masked[i] >> 24, alpha[i] >> 24) << i;
        ASSERT_EQ(open[i] >> 24, alpha[i] >> 24) << i;
        if (mask.GetBits()[i] == 0)
        {
            ++closed;
            ASSERT_EQ(masked[i] & 0xFFFFFF, 0u) << i;
        }
        else
            ASSERT_EQ(masked[i], open[i]) << i;
    }
    // Without a closed pixel in the mask the black branch would never have been tested.
    EXPECT_GT(closed, 0);
}

TEST_F(ConvolveRectTest, RefusedArgumentsWriteNothing)
{
    PixMapARGB32 source(GPoint(20, 10));
    FillSource(source);
    PixMapARGB32 start(source.GetSize());
    FillDestination(start);
    const std::vector<uint32_t> untouched = Pixels(start);
    const std::vector<int> kernel(9, 1);
    // In turn: a zero divisor, a zero size, a negative size and no kernel, each with the other
    // arguments usable so that only the one named can cause the refusal.
    struct Case
    {
        int size;
        const int* kernel;
        int divisor;
    } cases[] = {{3, kernel.data(), 0}, {0, kernel.data(), 1}, {-3, kernel.data(), 1}, {3, nullptr, 1}};
    for (const Case& c : cases)
    {
        // A new destination for each case keeps a write made by one from being blamed on the next.
        // The comparison covers alpha as well as colour.
        PixMapARGB32 destination(source.GetSize());
        FillDestination(destination);
        EXPECT_EQ(ConvolveRect(c.size, c.kernel, c.divisor, 0, nullptr, GRect(0, 0, 20, 10), destination,
                               source, nullptr),
                  kEffectFailed)
            << c.size << " " << c.divisor;
        EXPECT_EQ(Pixels(destination), untouched);
    }
    // Maps of different sizes.
    PixMapARGB32 other(GPoint(21, 10));
    // The rectangle fits inside both maps, so the one column of difference in width is the only
    // ground for refusing.
    EXPECT_EQ(ConvolveRect(3, kernel.data(), 9, 0, nullptr, GRect(0, 0, 20, 10), other, source, nullptr),
              kEffectFailed);
    // A rectangle reaching beyond the picture is cut to it.
    PixMapARGB32 destination(source.GetSize());
    FillDestination(destination);
    EXPECT_EQ(
        ConvolveRect(3, kernel.data(), 9, 0, nullptr, GRect(-5, -5, 40, 40), destination, source, nullptr),
        kEffectDone);
    EXPECT_EQ(Pixels(destination), Convolve(3, kernel, 9, 0, source, nullptr));
}

// Counts the progress calls and cancels at a chosen row.
class Counting : public FxSharpen
{
  public:
    void ProgressBegin(unsigned total) override
    {
        ++begins;
        lastTotal = total;
    }
    // Returning false asks for the cancel. Steps are row numbers from 0, so the initial cancelAt
    // of -1 matches none and the render runs to its end.
    bool ProgressStep(unsigned step) override
    {
        ++steps;
        return int(step) != cancelAt;
    }
    int begins = 0, steps = 0, cancelAt = -1;
    unsigned lastTotal = 0;
};

// 400 x 400 is exactly 160000 pixels and must stay silent; one more column makes 160400 and must
// report. The picture is 401 wide so that both rectangles fit in it.
TEST_F(ConvolveRectTest, ProgressForLargeRectanglesAndCancel)
{
    PixMapARGB32 source(GPoint(401, 400));
    FillSource(source);
    PixMapARGB32 destination(source.GetSize());
    FillDestination(destination);
    const std::vector<int> kernel(9, 1);
    Counting effect;
    EXPECT_EQ(
        ConvolveRect(3, kernel.data(), 9, 0, &effect, GRect(0, 0, 400, 400), destination, source, nullptr),
        kEffectDone);
    EXPECT_EQ(effect.begins, 0);
    // Reset so that the count below belongs to the larger render alone.
    effect.steps = 0;
    EXPECT_EQ(
        ConvolveRect(3, kernel.data(), 9, 0, &effect, GRect(0, 0, 401, 400), destination, source, nullptr),
        kEffectDone);
    EXPECT_EQ(effect.begins, 1);
    // The total is the number of the last row, 399, while the steps are counted per row, 400.
    EXPECT_EQ(effect.lastTotal, 399u);
    EXPECT_EQ(effect.steps, 400);

    // A cancel stops after the rows already written: the rows from the cancelled one on are
    // untouched.
    FillDestination(destination);
    // Taken after refilling, because the full render above has already put its result into every
    // row.
    const std::vector<uint32_t> start = Pixels(destination);
    effect.cancelAt = 10;
    EXPECT_EQ(
        ConvolveRect(3, kernel.data(), 9, 0, &effect, GRect(0, 0, 401, 400), destination, source, nullptr),
        kEffectCancelled);
    const std::vector<uint32_t> after = Pixels(destination);
    // Step 10 cancels before its row is written, so rows 0 to 9, the first 4010 pixels, hold new
    // values. They are not rolled back, unlike in CheckRowProgress, where a cancelled Apply leaves
    // the destination as it was.
    EXPECT_NE(std::vector<uint32_t>(after.begin(), after.begin() + 401 * 10),
              std::vector<uint32_t>(start.begin(), start.begin() + 401 * 10));
    EXPECT_EQ(std::vector<uint32_t>(after.begin() + 401 * 10, after.end()),
              std::vector<uint32_t>(start.begin() + 401 * 10, start.end()));
}

} // namespace
