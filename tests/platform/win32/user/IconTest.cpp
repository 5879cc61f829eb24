// Icons: alpha blending, masks, stretching, .ico parsing and the handle table.
#include "../gdi/BlitTestSupport.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

using blittest::Canvas;

// Low byte first; bits above the sixteenth are dropped.
void Put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// One BMP image of a .ico: `index` gives each pixel's palette index (bits <= 8) or its BGR
// colour, `mask` its AND bit; rows top first here, written bottom-up as the format wants.
struct IcoImage
{
    int width, height, bits;
    // Width times height values in row order, so pixel (x, y) is at y * width + x. The mask is
    // laid out in the same way.
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> mask;
    // Colours as 0x00RRGGBB, which Put32 stores as the bytes blue, green, red, zero. Left empty
    // for 24-bit images.
    std::vector<uint32_t> palette;
};

// Writes a 40-byte header, the palette, the colour rows and then the mask rows. There is no BMP
// file header, since images inside a .ico have none.
std::vector<uint8_t> BmpBytes(const IcoImage& img)
{
    std::vector<uint8_t> v;
    Put32(v, 40);
    Put32(v, uint32_t(img.width));
    // The height in the header counts the colour rows and the mask rows together, hence twice the
    // picture's height.
    Put32(v, uint32_t(img.height * 2));
    Put16(v, 1);
    Put16(v, uint32_t(img.bits));
    // Compression, image size and the two resolutions, all zero: uncompressed, with the rest
    // unspecified.
    for (int i = 0; i < 4; ++i)
        Put32(v, 0);
    // The number of palette entries in use, so a palette may be shorter than the depth allows. The
    // zero after it is the count of important colours.
    Put32(v, uint32_t(img.palette.size()));
    Put32(v, 0);
    for (uint32_t c : img.palette)
        Put32(v, c);
    // Rows are padded to a multiple of 4 bytes. Five pixels of 24 bits are 120 bits, so 16 bytes;
    // their mask row has 5 bits and takes 4 bytes.
    const size_t xorStride = ((size_t(img.width) * img.bits + 31) / 32) * 4;
    const size_t andStride = ((size_t(img.width) + 31) / 32) * 4;
    for (int y = img.height - 1; y >= 0; --y)
    {
        std::vector<uint8_t> row(xorStride, 0);
        for (int x = 0; x < img.width; ++x)
        {
            const uint32_t px = img.pixels[size_t(y) * img.width + x];
            if (img.bits == 24 || img.bits == 32)
                for (int b = 0; b < img.bits / 8; ++b)
                    row[size_t(x) * (img.bits / 8) + b] = uint8_t(px >> (8 * b));
            else
            {
                const size_t bit = size_t(x) * img.bits;
                // The leftmost pixel goes into the highest bits. At 4 bits, pixel 0 is shifted by
                // 4 and pixel 1 by 0. The index must fit the depth, or it would spill into its
                // neighbour.
                row[bit / 8] |= uint8_t(px << (8 - img.bits - bit % 8));
            }
        }
        v.insert(v.end(), row.begin(), row.end());
    }
    for (int y = img.height - 1; y >= 0; --y)
    {
        std::vector<uint8_t> row(andStride, 0);
        // The mask always has one bit a pixel, whatever the colour depth, again with the leftmost
        // pixel in the highest bit.
        for (int x = 0; x < img.width; ++x)
            if (img.mask[size_t(y) * img.width + x])
                row[x / 8] |= uint8_t(0x80 >> (x % 8));
        v.insert(v.end(), row.begin(), row.end());
    }
    return v;
}

// Builds the directory from `meta` and appends `images` as they are, so an image need not be a
// BMP. Both vectors must have the same length and order.
std::vector<uint8_t> IcoBytes(const std::vector<std::vector<uint8_t>>& images,
                              const std::vector<IcoImage>& meta)
{
    std::vector<uint8_t> v;
    Put16(v, 0);
    Put16(v, 1);
    Put16(v, uint32_t(images.size()));
    // Image data starts behind the 6-byte header and one 16-byte entry per image: at 22 for one
    // image, at 38 for two. Each entry then moves the offset on by its image's size.
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i)
    {
        // Width and height have one byte each in the directory, which holds the sizes used here,
        // up to 32.
        v.push_back(uint8_t(meta[i].width));
        v.push_back(uint8_t(meta[i].height));
        v.push_back(0);
        v.push_back(0);
        Put16(v, 1);
        Put16(v, uint32_t(meta[i].bits));
        Put32(v, uint32_t(images[i].size()));
        Put32(v, offset);
        offset += uint32_t(images[i].size());
    }
    for (const auto& img : images)
        v.insert(v.end(), img.begin(), img.end());
    return v;
}

std::vector<uint8_t> IcoOf(const IcoImage& img)
{
    return IcoBytes({BmpBytes(img)}, {img});
}

// A 1 x 1 monochrome bitmap per pixel row is awkward; masks are made from 32-bit rows instead.
HBITMAP MaskBitmap(int w, int h, const std::vector<uint8_t>& bits)
{
    // CreateBitmap wants rows padded to 16 bits, not to 32 as in the .ico: 5 pixels take 2 bytes
    // here and 4 there.
    const size_t stride = ((size_t(w) + 15) / 16) * 2;
    std::vector<uint8_t> data(stride * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bits[size_t(y) * w + x])
                data[stride * y + x / 8] |= uint8_t(0x80 >> (x % 8));
    return CreateBitmap(w, h, 1, 1, data.data());
}

// Reads a bitmap of any depth as 32-bit pixels, top row first. If GetDIBits falls short the test
// is marked as failed, but the vector is still returned at full size.
std::vector<uint32_t> ReadPixels(HBITMAP hbm, int w, int h)
{
    std::vector<uint32_t> px(size_t(w) * h, 0);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height asks for the top row first; a positive one would return the picture upside
    // down.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDIBits(dc, hbm, 0, UINT(h), px.data(), &bi, DIB_RGB_COLORS), h);
    DeleteDC(dc);
    return px;
}

// Divides by 255 to the nearest whole number, for values from zero up: 127 gives 0 and 128 gives
// 1.
int Round255(int v)
{
    return (v + 127) / 255;
}

TEST(DrawIconEx, AlphaIconBlendsOverTheBackground)
{
    // Straight alpha: each pixel is mixed with the background by its own alpha.
    const std::vector<uint32_t> colour = {0x00FF8040, 0x40FF8040, 0x8020C0E0,
                                          0xC0102030, 0xFF90A0B0, 0x01FFFFFF};
    const int w = int(colour.size());
    HBITMAP hbmColor = CreateBitmap(w, 1, 1, 32, colour.data());
    // The mask marks each pixel as transparent, so a drawing that went by the mask instead of the
    // alpha would miss the expected colours.
    HBITMAP hbmMask = MaskBitmap(w, 1, std::vector<uint8_t>(size_t(w), 1));
    ICONINFO ii{TRUE, 0, 0, hbmMask, hbmColor};
    HICON icon = CreateIconIndirect(&ii);
    ASSERT_NE(icon, nullptr);
    // The bitmaps go before the icon is drawn, so the icon must have kept copies of its own.
    DeleteObject(hbmColor);
    DeleteObject(hbmMask);

    const uint32_t background = 0x00336699;
    // One pixel larger than the icon on each side, to catch drawing outside its bounds.
    Canvas canvas(w + 2, 3, background);
    ASSERT_TRUE(DrawIconEx(canvas.Dc(), 1, 1, icon, 0, 0, 0, nullptr, DI_NORMAL));
    for (int x = 0; x < w; ++x)
    {
        const int a = int(colour[size_t(x)] >> 24);
        for (int shift : {0, 8, 16})
        {
            const int s = int(colour[size_t(x)] >> shift) & 0xFF;
            const int d = int(background >> shift) & 0xFF;
            // For red in pixel 2: 32 at alpha 128 over 51 gives 16 + 25 = 41. The two parts are
            // rounded separately, so a difference of 1 is allowed below.
            const int expected = std::min(255, Round255(s * a) + Round255(d * (255 - a)));
            const int got = int(canvas.At(x + 1, 1) >> shift) & 0xFF;
            EXPECT_LE(std::abs(got - expected), 1) << "pixel " << x << " byte " << shift / 8;
        }
    }
    // Nothing around the icon changes.
    for (int x = 0; x < w + 2; ++x)
    {
        EXPECT_EQ(canvas.At(x, 0) & 0xFFFFFF, background);
        EXPECT_EQ(canvas.At(x, 2) & 0xFFFFFF, background);
    }
    EXPECT_EQ(canvas.At(0, 1) & 0xFFFFFF, background);
    EXPECT_TRUE(DestroyIcon(icon));
}

// Images of every depth: the mask keeps the background where it is 1, the colour shows where
// it is 0.
TEST(DrawIconEx, MaskedIconsOfEveryDepthKeepTheBackgroundUnderTheMask)
{
    const uint32_t background = 0x00123456;
    const std::vector<uint32_t> colours = {0x00000000, 0x00FF0000, 0x0000FF00, 0x000000FF,
                                           0x00FFFF00, 0x0000FFFF, 0x00FF00FF, 0x00808080};
    for (int bits : {1, 4, 8, 24})
    {
        SCOPED_TRACE(bits);
        // Five pixels a row make padding necessary at each depth, and at 1 and 4 bits the row ends
        // inside a byte.
        IcoImage img{5, 3, bits, {}, {}, {}};
        // Two colours for 1 bit and none for 24; 4 and 8 bits get only eight, fewer than they
        // could hold, so the count in the header matters.
        const int ncol = bits == 1 ? 2 : bits == 24 ? 0 : 8;
        img.palette.assign(colours.begin(), colours.begin() + ncol);
        std::vector<uint32_t> expected;
        for (int i = 0; i < 15; ++i)
        {
            // Under the mask the colour is black, else the background would be inverted.
            const bool masked = (i % 4) == 0;
            // Pixels 0, 4, 8 and 12 are masked. The others step through the palette: at 4 bits
            // pixel 1 takes index 4 and pixel 2 index 7, while at 1 bit they take 0 and 1.
            const uint32_t index = masked ? 0 : uint32_t((i * 3 + 1) % (bits == 1 ? 2 : 8));
            // At 24 bits the pixel holds the colour itself, as there is no palette to look it up
            // in.
            img.pixels.push_back(bits == 24 ? colours[index] : index);
            img.mask.push_back(uint8_t(masked));
            expected.push_back(img.mask.back() ? background : colours[index]);
        }
        const auto ico = IcoOf(img);
        // This is the project's own parser; zero for width and height asks for no particular size.
        HICON icon = win32::CreateIconFromIcoBytes(ico.data(), ico.size(), 0, 0);
        ASSERT_NE(icon, nullptr);
        Canvas canvas(7, 5, background);
        ASSERT_TRUE(DrawIconEx(canvas.Dc(), 1, 1, icon, 0, 0, 0, nullptr, DI_NORMAL));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(canvas.At(x + 1, y + 1) & 0xFFFFFF, expected[size_t(y) * 5 + x]) << x << "," << y;
        EXPECT_EQ(canvas.At(6, 4) & 0xFFFFFF, background);
        EXPECT_TRUE(DestroyIcon(icon));
    }
}

TEST(DrawIconEx, MaskAndImageAloneUseTheirOwnOperations)
{
    // The masked pixel is red rather than black, so that DI_IMAGE can be seen to copy it in spite
    // of the mask.
    IcoImage img{2, 1, 24, {0x00FF0000, 0x000000FF}, {1, 0}, {}};
    const auto ico = IcoOf(img);
    HICON icon = win32::CreateIconFromIcoBytes(ico.data(), ico.size(), 0, 0);
    ASSERT_NE(icon, nullptr);
    Canvas canvas(2, 1, 0x00F0F0F0);
    ASSERT_TRUE(DrawIconEx(canvas.Dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_MASK));
    EXPECT_EQ(canvas.At(0, 0) & 0xFFFFFF, 0x00F0F0F0u); // AND with white
    EXPECT_EQ(canvas.At(1, 0) & 0xFFFFFF, 0u);          // AND with black
    canvas.Fill(0x00F0F0F0);
    ASSERT_TRUE(DrawIconEx(canvas.Dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_IMAGE));
    EXPECT_EQ(canvas.At(0, 0) & 0xFFFFFF, 0x00FF0000u); // copied, mask or not
    EXPECT_EQ(canvas.At(1, 0) & 0xFFFFFF, 0x000000FFu);
    // With neither the mask nor the image asked for, the call must fail.
    EXPECT_FALSE(DrawIconEx(canvas.Dc(), 0, 0, icon, 0, 0, 0, nullptr, 0));
    DestroyIcon(icon);
}

TEST(DrawIconEx, StretchesToTheAskedSizeAndDefaultsToTheIconOrSystemSize)
{
    // Four different colours, so that a swapped row or column would show.
    IcoImage img{2, 2, 24, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF}, {0, 0, 0, 0}, {}};
    const auto ico = IcoOf(img);
    HICON icon = win32::CreateIconFromIcoBytes(ico.data(), ico.size(), 0, 0);
    ASSERT_NE(icon, nullptr);

    // Almost black, but equal to none of the icon's colours, so untouched pixels can be told
    // apart.
    Canvas canvas(40, 40, 0x00000001);
    ASSERT_TRUE(DrawIconEx(canvas.Dc(), 2, 2, icon, 8, 6, 0, nullptr, DI_NORMAL));
    // From 2 x 2 to 8 x 6, each source pixel covers a block 4 wide and 3 high: (5, 4) falls in
    // column 1, row 1, the white pixel.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(canvas.At(x + 2, y + 2) & 0xFFFFFF, img.pixels[size_t(y / 3) * 2 + size_t(x / 4)])
                << x << "," << y;
    // The first pixels to the right of and below the stretched icon, at 2 + 8 and 2 + 6, keep the
    // background.
    EXPECT_EQ(canvas.At(10, 2) & 0xFFFFFF, 0x000001u);
    EXPECT_EQ(canvas.At(2, 8) & 0xFFFFFF, 0x000001u);

    canvas.Fill(0x00000001);
    // DrawIcon takes no size and is expected to draw this icon at its own 2 x 2.
    ASSERT_TRUE(DrawIcon(canvas.Dc(), 0, 0, icon));
    EXPECT_EQ(canvas.At(1, 1) & 0xFFFFFF, 0x00FFFFFFu);
    EXPECT_EQ(canvas.At(2, 2) & 0xFFFFFF, 0x000001u);

    canvas.Fill(0x00000001);
    ASSERT_TRUE(DrawIconEx(canvas.Dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE));
    // With DI_DEFAULTSIZE a zero size means the system's icon size. It must stay below 40, as the
    // pixel just beyond the icon is read too.
    const int side = GetSystemMetrics(SM_CXICON);
    ASSERT_LT(side, 40);
    EXPECT_EQ(canvas.At(side - 1, side - 1) & 0xFFFFFF, 0x00FFFFFFu);
    EXPECT_EQ(canvas.At(side, side - 1) & 0xFFFFFF, 0x000001u);
    DestroyIcon(icon);
}

TEST(DrawIconEx, FlickerFreeDrawingPaintsTheBrushUnderTheMask)
{
    IcoImage img{2, 1, 24, {0x00000000, 0x000000FF}, {1, 0}, {}};
    const auto ico = IcoOf(img);
    HICON icon = win32::CreateIconFromIcoBytes(ico.data(), ico.size(), 0, 0);
    ASSERT_NE(icon, nullptr);
    // RGB puts red in the lowest byte, while the canvas has it in the third, so this colour reads
    // back as 0x00102030.
    HBRUSH brush = CreateSolidBrush(RGB(0x10, 0x20, 0x30));
    Canvas canvas(3, 1, 0x00FFFFFF);
    ASSERT_TRUE(DrawIconEx(canvas.Dc(), 0, 0, icon, 0, 0, 0, brush, DI_NORMAL));
    // The masked pixel shows the brush and not the white canvas: with a brush, the icon is
    // combined over the brush's colour.
    EXPECT_EQ(canvas.At(0, 0) & 0xFFFFFF, 0x00102030u);
    EXPECT_EQ(canvas.At(1, 0) & 0xFFFFFF, 0x000000FFu);
    // The brush fills only the icon's own area, so the third pixel stays white.
    EXPECT_EQ(canvas.At(2, 0) & 0xFFFFFF, 0x00FFFFFFu);
    DeleteObject(brush);
    DestroyIcon(icon);
}

TEST(IcoParsing, EveryTruncationAndDamageIsRefused)
{
    IcoImage img{3, 2, 8, {0, 1, 2, 3, 0, 1}, {0, 1, 0, 1, 0, 1}, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}};
    auto ico = IcoOf(img);
    // The undamaged bytes must work first; otherwise the refusals below would prove nothing about
    // the damage.
    HICON whole = win32::CreateIconFromIcoBytes(ico.data(), ico.size(), 0, 0);
    ASSERT_NE(whole, nullptr);
    DestroyIcon(whole);
    // Tries each shorter length from 0 up, so a cut falls in the directory, the header, the
    // palette, the colour rows and the mask rows.
    for (size_t n = 0; n < ico.size(); ++n)
    {
        // Cleared each time, so that the error of the round before cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(win32::CreateIconFromIcoBytes(ico.data(), n, 0, 0), nullptr) << n;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA)) << n;
    }
    // Changes one byte in a fresh copy, so the cases do not add up. The image starts at 6 + 16 =
    // 22, and what is added to that is an offset into its 40-byte header.
    auto damaged = [&](size_t at, uint8_t value)
    {
        auto copy = ico;
        copy[at] = value;
        return win32::CreateIconFromIcoBytes(copy.data(), copy.size(), 0, 0);
    };
    EXPECT_EQ(damaged(2, 2), nullptr);             // a cursor file, not an icon
    EXPECT_EQ(damaged(6 + 15, 0x7F), nullptr);     // image offset far beyond the end
    EXPECT_EQ(damaged(6 + 16 + 14, 7), nullptr);   // 7 bits a pixel
    EXPECT_EQ(damaged(6 + 16 + 16, 1), nullptr);   // compressed
    EXPECT_EQ(damaged(6 + 16 + 32, 200), nullptr); // more colours than 8 bits hold
    EXPECT_EQ(damaged(6 + 16 + 8, 3), nullptr);    // odd double height
    EXPECT_EQ(win32::CreateIconFromIcoBytes(nullptr, 100, 0, 0), nullptr);
}

TEST(IcoParsing, TakesTheNearestSizeAndPassesOverPngImages)
{
    IcoImage small{16, 16, 24, std::vector<uint32_t>(256, 0x00FF0000), std::vector<uint8_t>(256, 0), {}};
    IcoImage big{32, 32, 24, std::vector<uint32_t>(1024, 0x000000FF), std::vector<uint8_t>(1024, 0), {}};
    const auto ico = IcoBytes({BmpBytes(small), BmpBytes(big)}, {small, big});
    // The nearest width wins, in either direction: 20 is 4 away from 16 and 12 from 32, while 30
    // is 2 away from 32. 48 is beyond both and gets the larger image.
    for (auto [asked, width] : std::vector<std::pair<int, LONG>>{{16, 16}, {20, 16}, {30, 32}, {48, 32}})
    {
        HICON icon = win32::CreateIconFromIcoBytes(ico.data(), ico.size(), asked, asked);
        ASSERT_NE(icon, nullptr);
        ICONINFO ii{};
        ASSERT_TRUE(GetIconInfo(icon, &ii));
        BITMAP bm{};
        // The icon's size is read from its colour bitmap.
        GetObjectA(ii.hbmColor, sizeof(bm), &bm);
        EXPECT_EQ(bm.bmWidth, width) << asked;
        // GetIconInfo hands out new bitmaps that belong to the caller, so they are deleted apart
        // from the icon.
        DeleteObject(ii.hbmColor);
        DeleteObject(ii.hbmMask);
        DestroyIcon(icon);
    }

    // A PNG image nearest the size is passed over for the BMP one.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
    // Only the size and depth are read, for the directory entry. They match the requested 32
    // exactly, so only its format can rule this image out.
    IcoImage pngMeta{32, 32, 32, {}, {}, {}};
    const auto mixed = IcoBytes({png, BmpBytes(small)}, {pngMeta, small});
    HICON icon = win32::CreateIconFromIcoBytes(mixed.data(), mixed.size(), 32, 32);
    ASSERT_NE(icon, nullptr);
    Canvas canvas(1, 1, 0);
    ASSERT_TRUE(DrawIconEx(canvas.Dc(), 0, 0, icon, 1, 1, 0, nullptr, DI_NORMAL));
    // Red is the colour of the 16 x 16 BMP, which shows that it was the one taken.
    EXPECT_EQ(canvas.At(0, 0) & 0xFFFFFF, 0x00FF0000u);
    DestroyIcon(icon);
    // With no BMP image to fall back on, the call must fail.
    const auto onlyPng = IcoBytes({png}, {pngMeta});
    EXPECT_EQ(win32::CreateIconFromIcoBytes(onlyPng.data(), onlyPng.size(), 32, 32), nullptr);
}

TEST(GetIconInfo, RoundTripsColourAlphaAndMask)
{
    // Alpha from none to full, including a pixel with zero alpha whose colour must survive as
    // well.
    const std::vector<uint32_t> colour = {0x80112233, 0xFF445566, 0x00778899, 0x10AABBCC};
    const std::vector<uint8_t> mask = {0, 1, 1, 0};
    HBITMAP hbmColor = CreateBitmap(2, 2, 1, 32, colour.data());
    HBITMAP hbmMask = MaskBitmap(2, 2, mask);
    ICONINFO in{TRUE, 0, 0, hbmMask, hbmColor};
    HICON icon = CreateIconIndirect(&in);
    ASSERT_NE(icon, nullptr);
    DeleteObject(hbmColor);
    DeleteObject(hbmMask);

    ICONINFO out{};
    ASSERT_TRUE(GetIconInfo(icon, &out));
    EXPECT_TRUE(out.fIcon);
    // The hotspot was given as (0, 0), but an icon reports its centre: 2 / 2 = 1 both ways.
    EXPECT_EQ(out.xHotspot, 1u);
    EXPECT_EQ(out.yHotspot, 1u);
    ASSERT_NE(out.hbmColor, nullptr);
    ASSERT_NE(out.hbmMask, nullptr);
    // Compares whole 32-bit values, so a lost or premultiplied alpha would fail.
    EXPECT_EQ(ReadPixels(out.hbmColor, 2, 2), colour);
    // Read as 32-bit pixels, a set mask bit comes out white and a clear one black.
    const auto maskPixels = ReadPixels(out.hbmMask, 2, 2);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(maskPixels[i] & 0xFFFFFF, mask[i] ? 0xFFFFFFu : 0u) << i;

    // An icon made again from what GetIconInfo gave draws the same.
    HICON again = CreateIconIndirect(&out);
    ASSERT_NE(again, nullptr);
    // Both canvases start from the same background, so equal pixels mean that the icons draw
    // alike.
    Canvas a(2, 2, 0x00405060), b(2, 2, 0x00405060);
    ASSERT_TRUE(DrawIcon(a.Dc(), 0, 0, icon));
    ASSERT_TRUE(DrawIcon(b.Dc(), 0, 0, again));
    EXPECT_EQ(a.Pixels(), b.Pixels());
    DeleteObject(out.hbmColor);
    DeleteObject(out.hbmMask);
    DestroyIcon(icon);
    DestroyIcon(again);
}

TEST(GetIconInfo, MonochromeIconKeepsItsDoubleMask)
{
    // AND plane over XOR plane: transparent, inverted, black, white.
    const std::vector<uint8_t> planes = {1, 1, 0, 0, 0, 1, 0, 1};
    // Without a colour bitmap the mask holds both planes one above the other, so a 4 x 1 icon
    // needs a 4 x 2 mask.
    HBITMAP hbmMask = MaskBitmap(4, 2, planes);
    ICONINFO in{TRUE, 0, 0, hbmMask, nullptr};
    HICON icon = CreateIconIndirect(&in);
    ASSERT_NE(icon, nullptr);
    DeleteObject(hbmMask);
    Canvas canvas(4, 1, 0x00336699);
    ASSERT_TRUE(DrawIcon(canvas.Dc(), 0, 0, icon));
    EXPECT_EQ(canvas.At(0, 0) & 0xFFFFFF, 0x00336699u);
    // AND with 1 keeps the background and XOR with 1 inverts it: 0x336699 becomes 0xCC9966.
    EXPECT_EQ(canvas.At(1, 0) & 0xFFFFFF, 0x00CC9966u);
    EXPECT_EQ(canvas.At(2, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(canvas.At(3, 0) & 0xFFFFFF, 0x00FFFFFFu);

    ICONINFO out{};
    ASSERT_TRUE(GetIconInfo(icon, &out));
    // No colour bitmap marks the icon as monochrome. The mask comes back at double height, both
    // planes as they were given.
    EXPECT_EQ(out.hbmColor, nullptr);
    const auto px = ReadPixels(out.hbmMask, 4, 2);
    for (size_t i = 0; i < planes.size(); ++i)
        EXPECT_EQ(px[i] & 0xFFFFFF, planes[i] ? 0xFFFFFFu : 0u) << i;
    DeleteObject(out.hbmMask);
    DestroyIcon(icon);
}

TEST(IconHandles, IconsAndCursorsRefuseEachOther)
{
    HICON stock = LoadIconA(nullptr, IDI_APPLICATION);
    ASSERT_NE(stock, nullptr);
    // Loading a stock icon again gives the same handle, as it is shared and not made anew.
    EXPECT_EQ(LoadIconA(nullptr, IDI_APPLICATION), stock);
    EXPECT_NE(LoadIconA(nullptr, IDI_ERROR), stock);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_TRUE(DestroyIcon(stock)); // shared: stays
    Canvas canvas(32, 32, 0x00010203);
    ASSERT_TRUE(DrawIcon(canvas.Dc(), 0, 0, stock));
    EXPECT_EQ(canvas.At(0, 0) & 0xFFFFFF, 0x010203u);  // corner outside the disc
    EXPECT_NE(canvas.At(16, 4) & 0xFFFFFF, 0x010203u); // inside it

    // The copy is not shared, so DestroyIcon really ends it: a second call fails, and so does
    // drawing with the old handle.
    HICON copy = CopyIcon(stock);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, stock);
    EXPECT_TRUE(DestroyIcon(copy));
    EXPECT_FALSE(DestroyIcon(copy));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ICON_HANDLE));
    EXPECT_FALSE(DrawIcon(canvas.Dc(), 0, 0, copy));

    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    // Cursors are refused by DestroyIcon, whether loaded or made, and DestroyCursor refuses icons
    // in the same way.
    EXPECT_FALSE(DestroyIcon(arrow));
    EXPECT_FALSE(win32::IsIconHandle(arrow));
    // One pixel wide and two high; each row is padded to 2 bytes, which makes 4 bytes a plane. The
    // same bytes serve as AND and XOR plane.
    const uint8_t plane[2 * 2] = {0xFF, 0xFF, 0, 0};
    HCURSOR made = CreateCursor(nullptr, 0, 0, 1, 2, plane, plane);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(DestroyIcon(made));
    EXPECT_TRUE(DestroyCursor(made));
    EXPECT_FALSE(DestroyCursor(stock));
    EXPECT_TRUE(win32::IsIconHandle(stock));
}

// A resource block holding ICON resources 7 (the .ico given, two images) and 8 (truncated).
std::vector<uint8_t> IconBlock(const std::vector<uint8_t>& ico)
{
    std::vector<uint8_t> v;
    // The icon bytes follow a 20-byte header, one 16-byte type record and two 16-byte entries, so
    // they start at 68.
    const uint32_t dataAt = 20 + 16 + 32;
    // 138 bytes: the whole directory of 6 + 32 and the first 100 bytes of the first image, so the
    // entries point at data that is not all there.
    const uint32_t half = 6 + 2 * 16 + 100; // both images cut short
    v.insert(v.end(), {'B', 'V', 'R', 'S'});
    // The 20 is where the type record starts, right after this header, and the last value is the
    // size of the whole block.
    for (uint32_t x : {1u, 1u, 20u, dataAt + uint32_t(ico.size())})
        Put32(v, x);
    for (uint32_t x : {0u, 3u, 2u, 36u}) // type RT_ICON: two entries at 36
        Put32(v, x);
    // Both entries point at the same bytes and differ only in name and length, so the truncated
    // resource needs no data of its own.
    for (uint32_t x : {0u, 7u, dataAt, uint32_t(ico.size()), 0u, 8u, dataAt, half})
        Put32(v, x);
    v.insert(v.end(), ico.begin(), ico.end());
    return v;
}

TEST(LoadIcon, ReadsTheModulesIconResources)
{
    IcoImage small{16, 16, 24, std::vector<uint32_t>(256, 0x00FF0000), std::vector<uint8_t>(256, 0), {}};
    IcoImage big{32, 32, 24, std::vector<uint32_t>(1024, 0x000000FF), std::vector<uint8_t>(1024, 0), {}};
    const auto block = IconBlock(IcoBytes({BmpBytes(small), BmpBytes(big)}, {small, big}));
    // Its address serves as a module handle that no loaded module shares; static storage keeps it
    // valid throughout.
    static int anchor;
    HMODULE module = reinterpret_cast<HMODULE>(&anchor);
    ASSERT_TRUE(win32::RegisterResourceBlock(module, block.data(), block.size()));

    HICON icon = LoadIconA(module, MAKEINTRESOURCEA(7));
    ASSERT_NE(icon, nullptr);
    // The text form "#7" names the same resource, and a second load returns the same shared
    // handle.
    EXPECT_EQ(LoadIconA(module, "#7"), icon);
    Canvas canvas(33, 33, 0);
    ASSERT_TRUE(DrawIcon(canvas.Dc(), 0, 0, icon)); // the 32 x 32 image, not the 16 x 16 one
    EXPECT_EQ(canvas.At(31, 31) & 0xFFFFFF, 0x0000FFu);
    // The canvas is one pixel larger than the icon, so this shows that it was not stretched past
    // 32.
    EXPECT_EQ(canvas.At(32, 32) & 0xFFFFFF, 0u);
    // As with the stock icons, destroying a shared icon reports success and leaves it usable.
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_TRUE(win32::IsIconHandle(icon));

    SetLastError(0);
    EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCEA(8)), nullptr);
    // Resource 8 exists but cannot be parsed, which is reported as bad data. Resource 9 is not in
    // the block at all.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
    EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCEA(9)), nullptr);
    win32::UnregisterResourceBlock(module);
}

} // namespace

namespace
{
struct Rgb
{
    int r, g, b;
};

// Splits a canvas pixel, 0x00RRGGBB, and ignores the top byte.
Rgb RgbOf(uint32_t px)
{
    return {int((px >> 16) & 0xFF), int((px >> 8) & 0xFF), int(px & 0xFF)};
}

// This and the tests below take a range and not one exact shade, since smoothed edges and scaling
// shift the colours a little.
bool IsWhite(uint32_t px)
{
    const Rgb c = RgbOf(px);
    return c.r > 220 && c.g > 220 && c.b > 220;
}

bool IsBlack(uint32_t px)
{
    const Rgb c = RgbOf(px);
    return c.r < 50 && c.g < 50 && c.b < 50;
}

bool IsRed(uint32_t px)
{
    const Rgb c = RgbOf(px);
    return c.r > 150 && c.g < 120 && c.b < 120;
}

// Green has no limit of its own but must stay below blue, so lighter blues pass and white does
// not.
bool IsBlue(uint32_t px)
{
    const Rgb c = RgbOf(px);
    return c.b > 150 && c.r < 140 && c.b > c.g;
}

// The upper limit on blue keeps white out, and the lower limit on green keeps red out.
bool IsYellow(uint32_t px)
{
    const Rgb c = RgbOf(px);
    return c.r > 200 && c.g > 150 && c.b < 110;
}

// Where each stock icon must show what: points on the 32-pixel picture, halved for the small one.
struct StockProbe
{
    LPCSTR id;
    const char* name;
    struct Point
    {
        int x, y;
        // The colour test that the pixel at this point has to pass.
        bool (*is)(uint32_t);
    };
    std::vector<Point> points;
};

const std::vector<StockProbe>& StockProbes()
{
    // Built on the first call and kept, so the reference returned stays valid.
    static const std::vector<StockProbe> probes = {
        // The cross's middle is white, the disc around it red.
        {IDI_ERROR, "error", {{16, 16, IsWhite}, {16, 5, IsRed}, {5, 16, IsRed}, {11, 11, IsWhite}}},
        // The question mark's arc and dot are white; left of the arc and under the stem is blue.
        {IDI_QUESTION, "question", {{16, 7, IsWhite}, {16, 25, IsWhite}, {8, 16, IsBlue}, {12, 20, IsBlue}}},
        // A black bar and dot on yellow, with the top corners empty (a triangle, not a disc).
        {IDI_WARNING,
         "warning",
         {{16, 15, IsBlack}, {16, 25, IsBlack}, {12, 22, IsYellow}, {9, 25, IsYellow}}},
        // The "i": dot and stem white with blue between and beside them.
        {IDI_INFORMATION,
         "information",
         {{16, 9, IsWhite}, {16, 19, IsWhite}, {10, 18, IsBlue}, {22, 18, IsBlue}}},
    };
    return probes;
}

TEST(StockIcons, EachShowsItsOwnGlyphLargeAndSmall)
{
    for (const StockProbe& probe : StockProbes())
    {
        HICON icon = LoadIconA(nullptr, probe.id);
        ASSERT_NE(icon, nullptr) << probe.name;
        for (int side : {32, 16})
        {
            SCOPED_TRACE(std::string(probe.name) + " at " + std::to_string(side));
            Canvas canvas(side, side, 0x00FFFFFF);
            ASSERT_TRUE(DrawIconEx(canvas.Dc(), 0, 0, icon, side, side, 0, nullptr, DI_NORMAL));
            for (const auto& p : probe.points)
            {
                // Scales the point to the drawn size, rounding down: (11, 25) becomes (5, 12) at
                // 16.
                const int x = p.x * side / 32, y = p.y * side / 32;
                // The message gives the point on the 32-pixel grid, even for the small icon, and
                // the colour found there in hex.
                EXPECT_TRUE(p.is(canvas.At(x, y)))
                    << "(" << p.x << ", " << p.y << ") is " << std::hex << canvas.At(x, y);
            }
            // Transparent in the corners: the background shows.
            EXPECT_EQ(canvas.At(0, 0) & 0xFFFFFF, 0xFFFFFFu);
            EXPECT_EQ(canvas.At(side - 1, 0) & 0xFFFFFF, 0xFFFFFFu);
        }
    }
    // The aliases name the same icons.
    EXPECT_EQ(LoadIconA(nullptr, IDI_HAND), LoadIconA(nullptr, IDI_ERROR));
    EXPECT_EQ(LoadIconA(nullptr, IDI_EXCLAMATION), LoadIconA(nullptr, IDI_WARNING));
    EXPECT_EQ(LoadIconA(nullptr, IDI_ASTERISK), LoadIconA(nullptr, IDI_INFORMATION));
}

TEST(StockIcons, EdgesAreBlendedWithTheBackground)
{
    // Drawn on green: somewhere along the error disc's rim a pixel mixes green with the rim.
    HICON icon = LoadIconA(nullptr, IDI_ERROR);
    ASSERT_NE(icon, nullptr);
    Canvas canvas(32, 32, 0x0000FF00);
    ASSERT_TRUE(DrawIconEx(canvas.Dc(), 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL));
    int blended = 0;
    // Walks along the middle row from the left edge towards the centre, so it has to cross the rim
    // once.
    for (int x = 0; x < 16; ++x)
    {
        const Rgb c = RgbOf(canvas.At(x, 16));
        // Plain background has full green and no red, so both conditions leave it out.
        if (c.g > 20 && c.g < 235 && c.r > 20)
            ++blended;
    }
    EXPECT_GE(blended, 1);
    // The leftmost pixel lies outside the disc and must be pure background.
    EXPECT_EQ(canvas.At(0, 16) & 0xFFFFFF, 0x00FF00u);
}

TEST(StockIcons, EveryStockIconHasItsOwnPicture)
{
    const LPCSTR ids[] = {IDI_APPLICATION, IDI_ERROR,   IDI_QUESTION, IDI_WARNING,
                          IDI_INFORMATION, IDI_WINLOGO, IDI_SHIELD};
    std::vector<std::vector<uint32_t>> pictures;
    for (LPCSTR id : ids)
    {
        HICON icon = LoadIconA(nullptr, id);
        ASSERT_NE(icon, nullptr);
        // Mid grey, so that neither black nor white parts of an icon vanish into the background.
        Canvas canvas(32, 32, 0x00808080);
        ASSERT_TRUE(DrawIcon(canvas.Dc(), 0, 0, icon));
        std::vector<uint32_t> px;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                px.push_back(canvas.At(x, y) & 0xFFFFFF);
        // Compares with the pictures before it, which covers each pair once. The numbers in the
        // message are positions in `ids`.
        for (size_t i = 0; i < pictures.size(); ++i)
            EXPECT_NE(pictures[i], px)
                << "stock icons " << i << " and " << pictures.size() << " look the same";
        pictures.push_back(px);
    }
}
} // namespace
