// Kit pictures put into a layer's rows: palette pictures are expanded index by index, and must come
// out exactly as drawing them over black shows them (the way every other kit picture goes).
#include "CxImage.h"
#include "GCxImageLoader.h"
#include "GImageLoader.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// The kit's drawing over a black surface, every alpha byte 255.
std::vector<unsigned char> DrawnOverBlack(const CxImage& kit)
{
    const uint32_t width = kit.GetWidth(), height = kit.GetHeight();
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = LONG(width);
    // A negative height makes the rows run top down, so byte 0 belongs to the top left pixel, the
    // order the compared rows have too. At 32 bits a row needs no padding, so width * height * 4
    // covers the whole surface.
    bmi.bmiHeader.biHeight = -LONG(height);
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // Nothing paints the surface before the picture is drawn: the zero bytes of a fresh section
    // are the black.
    HBITMAP section = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_TRUE(section && bits && dc);
    std::vector<unsigned char> out;
    if (section && bits && dc)
    {
        HGDIOBJ old = SelectObject(dc, section);
        EXPECT_NE(kit.Draw(dc, 0, 0), 0);
        // GDI may still hold the drawing in its batch. The bits are read directly below, so the
        // batch has to be finished first.
        GdiFlush();
        const unsigned char* p = static_cast<const unsigned char*>(bits);
        out.assign(p, p + size_t(width) * height * 4);
        for (size_t i = 3; i < out.size(); i += 4)
            out[i] = 255;
        // The section has to leave the device context before it can be deleted, and its bits go
        // with it, which is why they were copied to out.
        SelectObject(dc, old);
    }
    if (dc)
        DeleteDC(dc);
    if (section)
        DeleteObject(section);
    return out;
}

TEST(CxImageToPixels, PalettePicturesComeOutAsDrawnOverBlack)
{
    std::mt19937 random(11);
    // -1 and 300 match no pixel, as the largest palette has 256 colours; 0 and 1 are real indices
    // at all three depths.
    for (uint32_t bpp : {1u, 4u, 8u})
        for (long transparent : {-1L, 0L, 1L, 300L})
        {
            SCOPED_TRACE(testing::Message() << bpp << " bits, transparent " << transparent);
            // An odd width, so 1- and 4-bit rows end inside a byte.
            const uint32_t width = 37, height = 11;
            CxImage kit;
            ASSERT_TRUE(kit.Create(width, height, bpp));
            const uint32_t colours = 1u << bpp;
            std::vector<RGBQUAD> palette(colours);
            // The fourth byte is random as well, so a result that let it through into the alpha
            // byte would differ from the 255 of the drawing.
            for (RGBQUAD& c : palette)
                c = RGBQUAD{uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(random())};
            kit.SetPalette(palette.data(), colours);
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x)
                    kit.SetPixelIndex(x, y, uint8_t(random() % colours));
            kit.SetTransIndex(transparent);

            const std::vector<unsigned char> drawn = DrawnOverBlack(kit);
            ASSERT_EQ(drawn.size(), size_t(width) * height * 4);
            // The filler makes bytes that the conversion leaves unwritten show up as differences.
            std::vector<unsigned char> pixels(drawn.size(), 0x5A);
            ASSERT_EQ(CxImageToPixels(kit, pixels.data(), nullptr), LoaderOk);
            // The message turns the byte offset into a position: i = 160 is pixel 40, which is
            // column 3 of row 1 at a width of 37.
            for (size_t i = 0; i < pixels.size(); i += 4)
                ASSERT_EQ(0, memcmp(&pixels[i], &drawn[i], 4))
                    << "pixel " << i / 4 % width << "," << i / 4 / width << ": " << int(pixels[i]) << ","
                    << int(pixels[i + 1]) << "," << int(pixels[i + 2]) << "," << int(pixels[i + 3])
                    << " drawn " << int(drawn[i]) << "," << int(drawn[i + 1]) << "," << int(drawn[i + 2]);
        }
}

// Pictures with an alpha plane are still drawn: blended over black, then made opaque.
TEST(CxImageToPixels, PicturesWithAlphaAreDrawnOverBlack)
{
    const uint32_t width = 9, height = 4;
    CxImage kit;
    ASSERT_TRUE(kit.Create(width, height, 8));
    RGBQUAD palette[256] = {};
    // RGBQUAD starts with blue, so 200, 100, 50 must come out as the bytes c8 64 32 in the last
    // check.
    palette[1] = RGBQUAD{200, 100, 50, 0};
    kit.SetPalette(palette, 256);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            kit.SetPixelIndex(x, y, 1);
    ASSERT_TRUE(kit.AlphaCreate());
    *kit.AlphaGetPointer(0, height - 1) = 0; // the top left pixel
    const std::vector<unsigned char> drawn = DrawnOverBlack(kit);
    std::vector<unsigned char> pixels(size_t(width) * height * 4, 0x5A);
    ASSERT_EQ(CxImageToPixels(kit, pixels.data(), nullptr), LoaderOk);
    EXPECT_EQ(pixels, drawn);
    EXPECT_EQ(0, memcmp(&pixels[0], "\0\0\0\xff", 4));
    EXPECT_EQ(0, memcmp(&pixels[4], "\xc8\x64\x32\xff", 4));
}
} // namespace
