// The octree colour quantiser: exact palettes for few colours, the root's split by the top bit,
// the averaging of leaves when fewer entries than leaves are wanted, palette bitmaps, and sums
// that stay right for large pictures of one colour.
#include "ColorQuantizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <tuple>
#include <vector>

namespace
{
struct Colour
{
    uint8_t r, g, b;
};

// A packed 24-bit bitmap whose pixels, in storage order (bottom row first), are the given ones.
std::vector<uint8_t> Bitmap24(uint32_t width, uint32_t height, const std::vector<Colour>& stored)
{
    const size_t stride = (width * 3 + 3) / 4 * 4;
    std::vector<uint8_t> dib(40 + stride * height, 0xCD); // padding bytes must not count
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = LONG(width);
    h.biHeight = LONG(height);
    h.biPlanes = 1;
    h.biBitCount = 24;
    memcpy(dib.data(), &h, 40);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const Colour& c = stored[y * width + x];
            uint8_t* p = &dib[40 + y * stride + x * 3];
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    return dib;
}

// A packed palette bitmap of 1, 4 or 8 bits with the given indices in storage order.
std::vector<uint8_t> BitmapIndexed(int bits, uint32_t width, uint32_t height,
                                   const std::vector<RGBQUAD>& palette, const std::vector<uint8_t>& indices)
{
    const size_t stride = (width * size_t(bits) + 31) / 32 * 4;
    const size_t entries = size_t(1) << bits;
    std::vector<uint8_t> dib(40 + entries * 4 + stride * height, 0);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = LONG(width);
    h.biHeight = LONG(height);
    h.biPlanes = 1;
    h.biBitCount = WORD(bits);
    memcpy(dib.data(), &h, 40);
    memcpy(dib.data() + 40, palette.data(), std::min(entries, palette.size()) * 4);
    uint8_t* rows = dib.data() + 40 + entries * 4;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint8_t v = indices[y * width + x];
            uint8_t* row = rows + y * stride;
            if (bits == 8)
                row[x] = v;
            else if (bits == 4)
                row[x / 2] = uint8_t(row[x / 2] | v << ((x & 1) ? 0 : 4));
            else
                row[x / 8] = uint8_t(row[x / 8] | (v & 1) << (7 - x % 8));
        }
    return dib;
}

const BITMAPINFOHEADER* Header(const std::vector<uint8_t>& dib)
{
    return reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
}

std::vector<RGBQUAD> PaletteOf(const ColorQuantizer& q)
{
    std::vector<RGBQUAD> pal(256, RGBQUAD{0, 0, 0, 0});
    q.BuildPalette(pal.data());
    return pal;
}

bool Same(const RGBQUAD& a, const RGBQUAD& b)
{
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed &&
           a.rgbReserved == b.rgbReserved;
}

TEST(ColorQuantizer, TenColoursGiveExactlyThoseTen)
{
    const std::vector<Colour> ten = {{0, 0, 0},       {255, 255, 255}, {255, 0, 0},     {0, 255, 0},
                                     {0, 0, 255},     {18, 52, 86},    {254, 220, 186}, {128, 128, 128},
                                     {127, 127, 128}, {1, 255, 2}};
    std::vector<Colour> pixels;
    for (int i = 0; i < 23 * 17; ++i)
        pixels.push_back(ten[size_t(i * 7) % ten.size()]);
    const std::vector<uint8_t> dib = Bitmap24(23, 17, pixels);
    ColorQuantizer q(256, 8);
    ASSERT_TRUE(q.Scan(Header(dib)));
    EXPECT_EQ(q.GetLeafCount(), 10u);
    const std::vector<RGBQUAD> pal = PaletteOf(q);
    std::set<std::tuple<int, int, int>> got, want;
    for (int i = 0; i < 10; ++i)
    {
        got.insert({pal[size_t(i)].rgbRed, pal[size_t(i)].rgbGreen, pal[size_t(i)].rgbBlue});
        EXPECT_EQ(pal[size_t(i)].rgbReserved, 0); // 24-bit pixels add a fourth component of 0
    }
    for (const Colour& c : ten)
        want.insert({c.r, c.g, c.b});
    EXPECT_EQ(got, want);
    for (int i = 10; i < 256; ++i)
        EXPECT_TRUE(Same(pal[size_t(i)], RGBQUAD{0, 0, 0, 0})) << i;
    // The walk is depth first in child order: black (all bits 0) comes first, white last.
    EXPECT_TRUE(Same(pal[0], RGBQUAD{0, 0, 0, 0}));
    EXPECT_TRUE(Same(pal[9], RGBQUAD{255, 255, 255, 0}));
}

TEST(ColorQuantizer, TheTopBitOfRedSplitsTheRoot)
{
    // With one bit per component the leaves are the root's children: red 0x7F goes to child 0,
    // red 0x80 to child 4, so they stay apart and in child order.
    const std::vector<uint8_t> dib = Bitmap24(2, 1, {{0x80, 0x10, 0x10}, {0x7F, 0x10, 0x10}});
    ColorQuantizer q(256, 1);
    ASSERT_TRUE(q.Scan(Header(dib)));
    EXPECT_EQ(q.GetLeafCount(), 2u);
    const std::vector<RGBQUAD> pal = PaletteOf(q);
    EXPECT_TRUE(Same(pal[0], RGBQUAD{0x10, 0x10, 0x7F, 0}));
    EXPECT_TRUE(Same(pal[1], RGBQUAD{0x10, 0x10, 0x80, 0}));
    EXPECT_TRUE(Same(pal[2], RGBQUAD{0, 0, 0, 0}));

    // Colours within one child are averaged.
    const std::vector<uint8_t> same = Bitmap24(3, 1, {{0x7F, 0, 0}, {0x01, 0, 0}, {0x10, 0, 0}});
    ColorQuantizer q2(256, 1);
    ASSERT_TRUE(q2.Scan(Header(same)));
    EXPECT_EQ(q2.GetLeafCount(), 1u);
    EXPECT_EQ(PaletteOf(q2)[0].rgbRed, (0x7F + 0x01 + 0x10) / 3);
}

TEST(ColorQuantizer, FewerEntriesThanLeavesAverageNeighbouringLeavesByTheirPixels)
{
    // Sixteen colours differing in the top bits (one leaf each, no folding at the limit of 16),
    // with different pixel counts; eight entries wanted.
    std::vector<Colour> colours;
    for (int i = 0; i < 16; ++i)
        colours.push_back(
            {uint8_t((i & 8) ? 200 : 10), uint8_t((i & 4) ? 200 + i : 10 + i), uint8_t(i * 16)});
    std::vector<Colour> pixels;
    std::vector<int> counts;
    for (int i = 0; i < 16; ++i)
    {
        counts.push_back(1 + i * 3);
        for (int k = 0; k < counts.back(); ++k)
            pixels.push_back(colours[size_t(i)]);
    }
    const std::vector<uint8_t> dib = Bitmap24(uint32_t(pixels.size()), 1, pixels);
    ColorQuantizer q(8, 8);
    ASSERT_TRUE(q.Scan(Header(dib)));
    ASSERT_EQ(q.GetLeafCount(), 16u);
    // The leaves in walk order: sort the colours by their octree path.
    ColorQuantizer all(256, 8);
    ASSERT_TRUE(all.Scan(Header(dib)));
    const std::vector<RGBQUAD> leaves = PaletteOf(all);
    auto countOf = [&](const RGBQUAD& leaf)
    {
        for (int i = 0; i < 16; ++i)
            if (colours[size_t(i)].r == leaf.rgbRed && colours[size_t(i)].g == leaf.rgbGreen &&
                colours[size_t(i)].b == leaf.rgbBlue)
                return counts[size_t(i)];
        return -1;
    };
    const std::vector<RGBQUAD> pal = PaletteOf(q);
    for (int j = 0; j < 8; ++j)
    {
        const RGBQUAD& a = leaves[size_t(2 * j)];
        const RGBQUAD& b = leaves[size_t(2 * j + 1)];
        const int ca = countOf(a), cb = countOf(b);
        ASSERT_GT(ca, 0);
        ASSERT_GT(cb, 0);
        EXPECT_EQ(pal[size_t(j)].rgbRed, (a.rgbRed * ca + b.rgbRed * cb) / (ca + cb)) << j;
        EXPECT_EQ(pal[size_t(j)].rgbGreen, (a.rgbGreen * ca + b.rgbGreen * cb) / (ca + cb)) << j;
        EXPECT_EQ(pal[size_t(j)].rgbBlue, (a.rgbBlue * ca + b.rgbBlue * cb) / (ca + cb)) << j;
    }
    EXPECT_TRUE(Same(pal[8], RGBQUAD{0, 0, 0, 0}));
}

TEST(ColorQuantizer, ManyColoursFoldToTheLimit)
{
    std::vector<Colour> pixels;
    for (int i = 0; i < 300 * 4; ++i)
        pixels.push_back({uint8_t(i * 37), uint8_t(i * 11 + i / 256), uint8_t(i * 5)});
    const std::vector<uint8_t> dib = Bitmap24(300, 4, pixels);
    for (unsigned limit : {256u, 64u, 16u})
    {
        ColorQuantizer q(limit, 8);
        ASSERT_TRUE(q.Scan(Header(dib)));
        EXPECT_LE(q.GetLeafCount(), limit);
        EXPECT_GT(q.GetLeafCount(), limit / 2);
    }
    // Below 16 colours the tree still keeps 16 leaves and the palette averages them.
    ColorQuantizer four(4, 8);
    ASSERT_TRUE(four.Scan(Header(dib)));
    EXPECT_LE(four.GetLeafCount(), 16u);
    const std::vector<RGBQUAD> pal = PaletteOf(four);
    for (int i = 4; i < 256; ++i)
        EXPECT_TRUE(Same(pal[size_t(i)], RGBQUAD{0, 0, 0, 0}));
}

TEST(ColorQuantizer, PaletteBitmapsAddTheirPaletteColoursAndFourthByte)
{
    const std::vector<RGBQUAD> palette = {{10, 20, 30, 40}, {200, 100, 50, 7}, {0, 255, 0, 0}};
    for (int bits : {1, 4, 8})
    {
        SCOPED_TRACE(bits);
        const int used = bits == 1 ? 2 : 3;
        std::vector<uint8_t> indices;
        for (int i = 0; i < 13 * 5; ++i)
            indices.push_back(uint8_t(i % used));
        const std::vector<uint8_t> dib = BitmapIndexed(bits, 13, 5, palette, indices);
        ColorQuantizer q(256, 8);
        ASSERT_TRUE(q.Scan(Header(dib)));
        EXPECT_EQ(q.GetLeafCount(), unsigned(used));
        const std::vector<RGBQUAD> pal = PaletteOf(q);
        for (int i = 0; i < used; ++i)
        {
            bool found = false;
            for (int k = 0; k < used; ++k)
                found |= Same(pal[size_t(k)], palette[size_t(i)]);
            EXPECT_TRUE(found) << "palette entry " << i;
        }
    }
}

TEST(ColorQuantizer, OtherDepthsAreRefusedAndAddNothing)
{
    for (int bits : {16, 32, 2})
    {
        std::vector<uint8_t> dib = Bitmap24(4, 4, std::vector<Colour>(16, Colour{1, 2, 3}));
        reinterpret_cast<BITMAPINFOHEADER*>(dib.data())->biBitCount = WORD(bits);
        ColorQuantizer q(256, 8);
        EXPECT_FALSE(q.Scan(Header(dib)));
        EXPECT_EQ(q.GetLeafCount(), 0u);
    }
}

TEST(ColorQuantizer, ALargePictureOfOneColourKeepsItsColour)
{
    // 17.2 million white pixels: 255 times as many is beyond 32 bits.
    const uint32_t w = 4200, h = 4100;
    const size_t stride = (w * 3 + 3) / 4 * 4;
    std::vector<uint8_t> dib(40 + stride * h, 255);
    BITMAPINFOHEADER head{};
    head.biSize = 40;
    head.biWidth = LONG(w);
    head.biHeight = LONG(h);
    head.biPlanes = 1;
    head.biBitCount = 24;
    memcpy(dib.data(), &head, 40);
    ColorQuantizer q(256, 8);
    ASSERT_TRUE(q.Scan(Header(dib)));
    const std::vector<RGBQUAD> pal = PaletteOf(q);
    EXPECT_TRUE(Same(pal[0], RGBQUAD{255, 255, 255, 0}));
}
} // namespace
