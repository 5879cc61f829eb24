// Raster operations and the halving and doubling of spans, against their definitions pixel by
// pixel.
#include "raster/RopSpan.h"
#include "raster/SpanScale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

// Pixels where every bit pattern of destination, source and pattern meets every other.
std::vector<uint32_t> Mixed(int n, uint32_t seed)
{
    std::vector<uint32_t> out(static_cast<size_t>(n));
    uint32_t x = seed;
    for (uint32_t& v : out)
    {
        // Unsigned arithmetic wraps modulo 2^32, so a given seed yields the same pixels on every
        // run.
        x = x * 1664525u + 1013904223u;
        v = x;
    }
    return out;
}

} // namespace

TEST(RopSpan, EveryOperationMatchesItsTruthTable)
{
    const int n = 37;
    const std::vector<uint32_t> d0 = Mixed(n, 1), s = Mixed(n, 2), p = Mixed(n, 3);
    for (int r = 0; r < 256; ++r)
    {
        // ApplyRop overwrites its destination, so each operation starts from a fresh copy and d0
        // keeps the old bits for the check.
        std::vector<uint32_t> d = d0;
        raster::ApplyRop(uint8_t(r), d.data(), s.data(), p.data(), n);
        for (int i = 0; i < n; ++i)
            for (int bit = 0; bit < 32; ++bit)
            {
                const int dv = (d0[size_t(i)] >> bit) & 1, sv = (s[size_t(i)] >> bit) & 1,
                          pv = (p[size_t(i)] >> bit) & 1;
                // The operation code is its own truth table, indexed by 4P + 2S + D. For 0xCC
                // (binary 11001100), P=0, S=1, D=0 selects bit 2, which is 1, the source bit.
                ASSERT_EQ((d[size_t(i)] >> bit) & 1, uint32_t((r >> (4 * pv + 2 * sv + dv)) & 1))
                    << "operation " << r << " pixel " << i << " bit " << bit;
            }
    }
}

TEST(RopSpan, WithoutAPatternTheOperationSeesZeroBits)
{
    const int n = 9;
    const std::vector<uint32_t> d0 = Mixed(n, 4), s = Mixed(n, 5);
    std::vector<uint32_t> d = d0;
    // With P = 0 only the low four table entries count: 0x6 is set at indices 1 and 2, where S and
    // D differ.
    raster::ApplyRop(0x96, d.data(), s.data(), nullptr, n); // P ^ S ^ D
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(d[size_t(i)], d0[size_t(i)] ^ s[size_t(i)]);
}

TEST(RopSpan, SourceAndPatternUseFollowTheCode)
{
    EXPECT_TRUE(raster::ReadsSource(0xCC)); // SRCCOPY
    EXPECT_FALSE(raster::ReadsPattern(0xCC));
    EXPECT_FALSE(raster::ReadsSource(0xF0)); // PATCOPY
    EXPECT_TRUE(raster::ReadsPattern(0xF0));
    EXPECT_FALSE(raster::ReadsSource(0x55)); // DSTINVERT
    EXPECT_FALSE(raster::ReadsPattern(0x55));
    // The expected number is one more than the table's S = 0 entries read as 2P + D. For 0x5A,
    // bits 5, 4, 1, 0 are 0110, so 6 + 1 = 7.
    EXPECT_EQ(raster::Rop2Of(0xF0), 13); // R2_COPYPEN
    EXPECT_EQ(raster::Rop2Of(0x55), 6);  // R2_NOT
    EXPECT_EQ(raster::Rop2Of(0x5A), 7);  // R2_XORPEN
    EXPECT_EQ(raster::Ternary(0xCC, 1, 0xABCD, 7), 0xABCDu);
}

TEST(SpanScale, HalveTakesEverySecondPixelAndDoubleRepeatsEach)
{
    for (int n : {0, 1, 3, 4, 7, 8, 9, 17, 33})
    {
        const std::vector<uint32_t> in = Mixed(2 * n + 1, uint32_t(n) + 10);
        // The extra last element is a guard that must keep its value, even when n is 0.
        std::vector<uint32_t> half(size_t(n) + 1, 0xDEADBEEFu), twice(size_t(n) + 1, 0xDEADBEEFu);
        raster::Halve(in.data(), half.data(), n);
        raster::Double(in.data(), twice.data(), n);
        for (int i = 0; i < n; ++i)
        {
            // For n = 3, half holds input pixels 0, 2, 4 and twice holds 0, 0, 1; an odd n ends
            // halfway through a pair.
            EXPECT_EQ(half[size_t(i)], in[size_t(2 * i)]) << n << " " << i;
            EXPECT_EQ(twice[size_t(i)], in[size_t(i / 2)]) << n << " " << i;
        }
        EXPECT_EQ(half[size_t(n)], 0xDEADBEEFu) << "nothing written past n";
        EXPECT_EQ(twice[size_t(n)], 0xDEADBEEFu) << "nothing written past n";
    }
}
