#include "BilinearSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// 3 × 2 map; bytes chosen so every channel differs.
const std::vector<uint32_t> kMap = {0x10203040u, 0x20406080u, 0x30609010u, //
                                    0x50100000u, 0x604020F0u, 0x70FF0101u};

TEST(BilinearSampleTest, WholePositionsGiveThePixelsThemselves)
{
    const bilinear::Sampler s(kMap.data(), 3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(s.Sample(x, y, 0xFFFFFFFFu), kMap[size_t(y * 3 + x)]) << x << "," << y;
}

TEST(BilinearSampleTest, MixesEachByteAndTruncates)
{
    const bilinear::Sampler s(kMap.data(), 3, 2);
    // Half way between 0x40 and 0x80 horizontally, a quarter down towards 0x00 and 0xF0.
    // top = 0x60, bottom = 0x78, 0x60 + 0x18 × 0.25 = 0x66.
    EXPECT_EQ(s.Sample(0.5, 0.25, 0) & 0xFF, 0x66u);
    // Green: top 0x30 + (0x60 − 0x30) × 0.5 = 0x48, bottom 0x00 + (0x20 − 0) × 0.5 = 0x10,
    // 0x48 + (0x10 − 0x48) × 0.25 = 58.
    EXPECT_EQ(s.Sample(0.5, 0.25, 0) >> 8 & 0xFF, 58u);
    // Alpha 0x10 → 0x20 a third of the way: 16 + 16/3 = 21.33 → 21.
    EXPECT_EQ(s.Sample(1.0 / 3.0, 0, 0) >> 24, 21u);
    EXPECT_EQ(s.SampleByte(1.0 / 3.0, 0, 3, 0), 21);
}

TEST(BilinearSampleTest, NeighboursOutsideTakeTheBackground)
{
    const bilinear::Sampler s(kMap.data(), 3, 2);
    // Between the last column and the column outside: half the background.
    EXPECT_EQ(s.Sample(2.5, 0, 0xFF000000u) & 0xFF, 0x10u / 2);
    EXPECT_EQ(s.Sample(2.5, 0, 0xFF000000u) >> 24, (0x30u + 0xFFu) / 2);
    // Left of the picture: floor(−0.5) = −1, fraction 0.5.
    EXPECT_EQ(s.Sample(-0.5, 0, 0x000000FFu) & 0xFF, (0xFFu + 0x40u) / 2);
    // A negative whole number lands one lower with fraction 1: the pixel at that number, here outside.
    EXPECT_EQ(s.Sample(-1.0, 0, 0x000000FFu), 0x000000FFu);
    EXPECT_EQ(s.Sample(0, -1.0, 0x000000FFu), 0x000000FFu);
    EXPECT_EQ(s.SampleByte(0, -0.5, 0, 200), (200 + 0x40) / 2);
    // Far away, infinite or not a number: the background, never a crash.
    for (double v : {-1e300, 1e300, double(INFINITY), -double(INFINITY), double(NAN), -3e9})
    {
        EXPECT_EQ(s.Sample(v, 0, 0x12345678u), 0x12345678u) << v;
        EXPECT_EQ(s.Sample(0, v, 0x12345678u), 0x12345678u) << v;
    }
}

} // namespace
