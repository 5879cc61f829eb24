// The whole-image scaling against its row function: when the height stays, every row of the
// image is the row function's floats rounded half up and held in 0..255, whatever the widths,
// the channel count or the way the image pass works its rows out.
#include "Resample.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

std::vector<uint8_t> RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(gen() & 0xFF);
    return v;
}

uint8_t Rounded(float v)
{
    v = v > 255.0f ? 255.0f : v;
    v = v >= 0.0f ? v : 0.0f;
    return static_cast<uint8_t>(static_cast<int>(static_cast<double>(v) + 0.5));
}

// The image scaled to dw x height beside its rows through ResampleRow, rounded.
void ExpectRowsRounded(const std::vector<uint8_t>& src, int sw, int height, int dw, int c, int mode)
{
    std::vector<uint8_t> image(size_t(dw) * height * c, 0xAB);
    ASSERT_TRUE(ResampleImage(src.data(), image.data(), dw, height, sw, height, c, mode, nullptr));
    std::vector<float> row(size_t(dw) * c);
    for (int y = 0; y < height; ++y)
    {
        ResampleRow(src.data() + size_t(y) * sw * c, row.data(), dw, sw, c, mode);
        for (size_t x = 0; x < row.size(); ++x)
            ASSERT_EQ(image[size_t(y) * dw * c + x], Rounded(row[x]))
                << sw << " -> " << dw << ", " << c << " channels, mode " << mode << ", row " << y
                << ", value " << x << " of " << row[x];
    }
}

} // namespace

TEST(ResampleRows, ShrunkRowsAreTheRowFunctionsRounded)
{
    unsigned seed = 1;
    for (int c = 1; c <= 4; ++c)
        for (int sw : {2, 7, 33, 100, 257, 1000})
            for (int dw : {1, 2, 5, sw / 2, sw * 9 / 10, sw - 1})
            {
                if (dw < 1 || dw >= sw)
                    continue;
                const int height = 3;
                ExpectRowsRounded(RandomBytes(size_t(sw) * height * c, seed++), sw, height, dw, c, 1);
            }
    // Widths at random: the float sums must match to the bit, and only a few values of many land
    // near a half, where a difference in the last bit shows in the bytes.
    std::mt19937 gen(99);
    for (int i = 0; i < 400; ++i)
    {
        const int sw = 2 + int(gen() % 600);
        const int dw = 1 + int(gen() % unsigned(sw - 1));
        const int c = 1 + int(gen() % 4);
        ExpectRowsRounded(RandomBytes(size_t(sw) * 8 * c, seed++), sw, 8, dw, c, int(gen() % 3));
    }
}

TEST(ResampleRows, EnlargedRowsThatOvershootAreHeldAndRounded)
{
    // Hard edges make the cubic overshoot both ends.
    for (int c = 1; c <= 4; ++c)
        for (int sw : {3, 9, 40})
        {
            std::vector<uint8_t> src(size_t(sw) * 2 * c);
            for (size_t i = 0; i < src.size(); ++i)
                src[i] = (i / c) % 2 ? 255 : 0;
            for (int mode = 0; mode <= 2; ++mode)
                ExpectRowsRounded(src, sw, 2, sw * 3 + 1, c, mode);
        }
}

TEST(ResampleRows, HalvesRoundUp)
{
    // Pairs k, k + 1 averaged to k + 0.5: long enough for every way the bytes are made.
    const int sw = 64;
    std::vector<uint8_t> src(sw);
    for (int i = 0; i < sw; ++i)
        src[i] = static_cast<uint8_t>(i / 2 * 7 + i % 2);
    std::vector<uint8_t> out(sw / 2);
    ASSERT_TRUE(ResampleImage(src.data(), out.data(), sw / 2, 1, sw, 1, 1, 1, nullptr));
    for (int k = 0; k < sw / 2; ++k)
        EXPECT_EQ(out[k], k * 7 + 1) << k;
}
