// The imaging kit itself: pictures from pixel arrays, the reduction to a palette (nearest colour
// and error diffusion), drawing with transparency and alpha, and GIF written in all three
// codings at every depth and read back.
#include "CxImage.h"
#include "PaletteMatcher.h"
#include "windows.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string TempName(const std::string& name)
{
    const char* dir = getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/cximage-" + std::to_string(getpid()) + "-" + name;
}

// Draws the picture into a 32-bit top-down surface first filled with `background`; returns its
// pixels (0xAARRGGBB as GDI keeps them).
std::vector<uint32_t> DrawOver(const CxImage& image, uint32_t background)
{
    const int w = int(image.GetWidth()), h = int(image.GetHeight());
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    EXPECT_NE(section, nullptr);
    uint32_t* px = static_cast<uint32_t*>(bits);
    for (int i = 0; i < w * h; ++i)
        px[i] = background;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    EXPECT_NE(image.Draw(dc, 0, 0), 0);
    GdiFlush();
    std::vector<uint32_t> out(px, px + w * h);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
    return out;
}

TEST(CxImage, CreateFromArrayFlipsAndKeepsAlphaOnlyWhenUsed)
{
    // Two rows: the top one red, the bottom one blue, all opaque.
    const uint8_t rows[] = {0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    CxImage image;
    ASSERT_TRUE(image.CreateFromArray(rows, 2, 2, 32, 8, true));
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_FALSE(image.AlphaIsValid());
    // The kit keeps the bottom row first.
    EXPECT_EQ(image.GetPixelColor(0, 0).rgbBlue, 255);
    EXPECT_EQ(image.GetPixelColor(0, 1).rgbRed, 255);
    CxImage unflipped;
    ASSERT_TRUE(unflipped.CreateFromArray(rows, 2, 2, 32, 8, false));
    EXPECT_EQ(unflipped.GetPixelColor(0, 0).rgbRed, 255);

    uint8_t translucent[16];
    std::copy(rows, rows + 16, translucent);
    translucent[3] = 10;
    ASSERT_TRUE(image.CreateFromArray(translucent, 2, 2, 32, 8, true));
    ASSERT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(*image.AlphaGetPointer(0, 1), 10);
    EXPECT_EQ(*image.AlphaGetPointer(1, 1), 255);

    // Too large or malformed arrays are refused.
    EXPECT_FALSE(image.CreateFromArray(rows, 2, 2, 32, 4, true));
    EXPECT_FALSE(image.Create(1u << 16, 1u << 13, 24)); // 2^29 pixels
    EXPECT_FALSE(image.IsValid());
    EXPECT_STRNE(image.GetLastError(), "");
}

TEST(PaletteMatcher, FindsTheNearestEntryWithTheLowestIndexAmongEquals)
{
    std::mt19937 random(4);
    for (int round = 0; round < 20; ++round)
    {
        const uint32_t count = 1 + random() % 256;
        std::vector<RGBQUAD> pal(count);
        for (RGBQUAD& q : pal)
            q = RGBQUAD{uint8_t(random() % 8 * 36), uint8_t(random() % 8 * 36), uint8_t(random() % 8 * 36),
                        0};
        PaletteMatcher matcher(pal.data(), count);
        for (int k = 0; k < 2000; ++k)
        {
            const int r = int(random() % 256), g = int(random() % 256), b = int(random() % 256);
            int best = INT_MAX, bestIndex = -1;
            for (uint32_t i = 0; i < count; ++i)
            {
                const int dr = pal[i].rgbRed - r, dg = pal[i].rgbGreen - g, db = pal[i].rgbBlue - b;
                const int d = dr * dr + dg * dg + db * db;
                if (d < best)
                {
                    best = d;
                    bestIndex = int(i);
                }
            }
            ASSERT_EQ(matcher.Nearest(r, g, b), bestIndex) << r << "," << g << "," << b;
        }
    }
}

TEST(CxImage, DecreaseBppTakesTheNearestColourOrDiffusesTheError)
{
    // A grey of 100 against black and white: nearest is black; diffused, the average stays.
    std::vector<uint8_t> grey(64 * 64 * 3, 100);
    const RGBQUAD bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    CxImage plain;
    ASSERT_TRUE(plain.CreateFromArray(grey.data(), 64, 64, 24, 64 * 3, true));
    ASSERT_TRUE(plain.DecreaseBpp(1, false, bw));
    EXPECT_EQ(plain.GetBpp(), 1);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            ASSERT_EQ(plain.GetPixelIndex(x, y), 0);
    CxImage diffused;
    ASSERT_TRUE(diffused.CreateFromArray(grey.data(), 64, 64, 24, 64 * 3, true));
    ASSERT_TRUE(diffused.DecreaseBpp(8, true, bw, 2));
    EXPECT_EQ(diffused.GetBpp(), 8);
    int white = 0;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
        {
            ASSERT_LT(diffused.GetPixelIndex(x, y), 2);
            white += diffused.GetPixelIndex(x, y);
        }
    EXPECT_NEAR(white * 255.0 / (64 * 64), 100.0, 3.0);
}

TEST(CxImage, DrawLeavesTransparentPixelsAndBlendsAlpha)
{
    CxImage keyed;
    ASSERT_TRUE(keyed.Create(3, 1, 8));
    const RGBQUAD pal[3] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
    keyed.SetPalette(pal, 3);
    keyed.SetPixelIndex(0, 0, 0);
    keyed.SetPixelIndex(1, 0, 1);
    keyed.SetPixelIndex(2, 0, 2);
    keyed.SetTransIndex(1);
    std::vector<uint32_t> px = DrawOver(keyed, 0x00123456);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(px[1] & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(px[2] & 0xFFFFFF, 0x0000FFu);

    const uint8_t rgba[] = {200, 100, 50, 255, 200, 100, 50, 0, 200, 100, 50, 128};
    CxImage alpha;
    ASSERT_TRUE(alpha.CreateFromArray(rgba, 3, 1, 32, 12, true));
    px = DrawOver(alpha, 0);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0x3264C8u);
    EXPECT_EQ(px[1] & 0xFFFFFF, 0u);
    EXPECT_EQ(px[2] & 0xFFFFFF, uint32_t(25 << 16 | 50 << 8 | 100));
}

TEST(CxImage, GifInEveryCodingAndDepthReadsBackTheSame)
{
    std::mt19937 random(8);
    for (uint32_t bpp : {1u, 4u, 8u})
        for (uint32_t coding : {CXIMAGE_GIF_UNCOMPRESSED, CXIMAGE_GIF_LZW, CXIMAGE_GIF_RLE})
        {
            SCOPED_TRACE(std::to_string(bpp) + " bits, coding " + std::to_string(coding));
            CxImage image;
            const uint32_t w = 67, h = 45;
            ASSERT_TRUE(image.Create(w, h, bpp));
            std::vector<RGBQUAD> pal(1u << bpp);
            for (RGBQUAD& q : pal)
                q = RGBQUAD{uint8_t(random()), uint8_t(random()), uint8_t(random()), 0};
            image.SetPalette(pal.data(), uint32_t(pal.size()));
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                {
                    // Long runs on top, noise below: the run coder meets both.
                    const uint32_t v = y < h / 2 ? (x / 9 + y) : random();
                    image.SetPixelIndex(x, y, uint8_t(v % pal.size()));
                }
            image.SetCodecOption(coding, CXIMAGE_FORMAT_GIF);
            const std::string path = TempName("g.gif");
            ASSERT_TRUE(image.Save(path.c_str(), CXIMAGE_FORMAT_GIF)) << image.GetLastError();
            CxImage back(path.c_str(), CXIMAGE_FORMAT_GIF);
            ASSERT_TRUE(back.IsValid()) << back.GetLastError();
            ASSERT_EQ(back.GetWidth(), w);
            ASSERT_EQ(back.GetHeight(), h);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                {
                    const RGBQUAD a = image.GetPixelColor(x, y), b = back.GetPixelColor(x, y);
                    ASSERT_TRUE(a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue)
                        << x << "," << y;
                }
            std::remove(path.c_str());
        }
}

// Bytes the process holds on its heap and in its own mappings of the allocator.
size_t HeapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

TEST(CxImage, AGifFileIsReadToItsHeaderAndDecodedStraightIntoRows)
{
    // A picture of 1600 x 1200 indices: its file and its bitmap would each be megabytes.
    const uint32_t w = 1600, h = 1200;
    const std::string path = TempName("big.gif");
    std::vector<uint8_t> indices(size_t(w) * h);
    {
        CxImage image;
        ASSERT_TRUE(image.Create(w, h, 8));
        std::vector<RGBQUAD> pal(256);
        for (uint32_t i = 0; i < 256; ++i)
            pal[i] = RGBQUAD{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
        image.SetPalette(pal.data(), 256);
        std::mt19937 random(3);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
            {
                const uint8_t v = uint8_t((x / 5 + y / 3) % 7 == 0 ? random() : x + y);
                indices[size_t(y) * w + x] = v;
                image.SetPixelIndex(x, h - 1 - y, v);
            }
        ASSERT_TRUE(image.Save(path.c_str(), CXIMAGE_FORMAT_GIF)) << image.GetLastError();
    }
    std::vector<uint32_t> rows(size_t(w) * h, 0);
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = 0xFF000000u | i << 8;

    const size_t before = HeapBytes();
    CxImage kit(path.c_str(), CXIMAGE_FORMAT_GIF);
    ASSERT_TRUE(kit.IsValid()) << kit.GetLastError();
    EXPECT_EQ(kit.GetWidth(), w);
    EXPECT_EQ(kit.GetHeight(), h);
    EXPECT_EQ(kit.GetBpp(), 8);
    // The colours read (not changed) through a const picture.
    const CxImage& view = kit;
    EXPECT_EQ(view.GetPalette()[10].rgbGreen, 245);
    // Neither the file nor a bitmap is held after the header.
    EXPECT_LT(HeapBytes() - before, size_t(256) << 10);

    size_t most = 0;
    uint32_t calls = 0;
    ASSERT_TRUE(view.CopyIndexedRows(rows.data(), w, table,
                                     [&](uint32_t n)
                                     {
                                         EXPECT_EQ(n, calls++);
                                         most = std::max(most, HeapBytes() - before);
                                     }))
        << kit.GetLastError();
    EXPECT_EQ(calls, h);
    EXPECT_LT(most, size_t(256) << 10);
    for (size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(rows[i], 0xFF000000u | uint32_t(indices[i]) << 8) << "pixel " << i;

    // The bitmap, when something asks for it, holds the same indices.
    EXPECT_EQ(kit.GetPixelIndex(7, h - 1 - 9), indices[9 * w + 7]);
    EXPECT_EQ(kit.GetPixelIndex(w - 1, 0), indices[size_t(h - 1) * w + w - 1]);
    std::remove(path.c_str());
}

TEST(CxImage, AGifWhoseDataEndsTooSoonIsNoPictureOnceDecoded)
{
    // Two colours, 10 x 10, and image data of only a clear code and the end code: every block
    // there, the pixels not.
    const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 10, 0,  10, 0,  0x80, 0, 0, 0, 0,    0, 255,
                                   255, 255, ',', 0,   0,   0,   0,  10, 0,  10, 0,    0, 2, 1, 0x2C, 0, ';'};
    const std::string path = TempName("short.gif");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    // The header and the blocks are sound: the picture is only found short when decoded.
    CxImage kit(path.c_str(), CXIMAGE_FORMAT_GIF);
    ASSERT_TRUE(kit.IsValid()) << kit.GetLastError();
    std::vector<uint32_t> rows(100);
    uint32_t table[256] = {};
    EXPECT_FALSE(kit.CopyIndexedRows(rows.data(), 10, table, nullptr));
    EXPECT_STRNE(kit.GetLastError(), "");
    // Asked for its bitmap, the picture gives none and is no longer valid.
    EXPECT_EQ(kit.GetBits(0), nullptr);
    EXPECT_FALSE(kit.IsValid());
    EXPECT_STRNE(kit.GetLastError(), "");
    std::remove(path.c_str());
}

TEST(CxImage, SavingNeedsAPaletteForGifAndAKnownType)
{
    CxImage image;
    ASSERT_TRUE(image.Create(4, 4, 24));
    const std::string path = TempName("x.gif");
    EXPECT_FALSE(image.Save(path.c_str(), CXIMAGE_FORMAT_GIF));
    EXPECT_FALSE(image.Save(path.c_str(), CXIMAGE_FORMAT_WMF));
    EXPECT_FALSE(CxImage().Save(path.c_str(), CXIMAGE_FORMAT_ICO));
    FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(f, nullptr);
    if (f)
        std::fclose(f);
}
} // namespace
