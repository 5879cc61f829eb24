// Bitmaps: DIB formats read the way image viewers read the same data as a .bmp file (ImageMagick
// as the oracle), DIB sections drawn in place or through a working copy, device bitmaps,
// GetDIBits/SetDIBits, GetObject, selection into memory DCs and bitmap resources.
#include "bitmap.h"
#include "BlitTestSupport.h"
#include "OracleTools.h"
#include "TestEnv.h"
#include "bitblt.h"
#include "brush.h"
#include "dc.h"
#include "dib.h"
#include "draw.h"
#include "error.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

using blittest::Canvas;
using blittest::Dib;
using blittest::MakeDib;

namespace
{

// Asks the shell where the tool is and keeps the first line of the answer without its newline. An
// empty result means it was not found.
std::string ImageMagick()
{
    const std::string path = testenv::RunCommand("command -v convert-im6.q16");
    return path.empty() ? std::string() : path.substr(0, path.find('\n'));
}

// ImageMagick's reading of the DIB saved as a .bmp file: 0x00RRGGBB per pixel, rows from the top.
std::vector<uint32_t> ReadWithImageMagick(const std::string& convert, const Dib& dib, const std::string& name)
{
    // The picture goes through a real file and a child process, so another program reads the very
    // same bytes. Failures are noted with EXPECT because ASSERT returns without a value and cannot
    // be used in a function that returns one.
    const std::string dir = testenv::MakeScratchDir("bmp");
    EXPECT_TRUE(testenv::WriteFile(dir + name + ".bmp", dib.File()));
    int status = -1;
    // The raw output has no header: four bytes per pixel, red first, in rows from the top.
    testenv::RunCommand(convert + " '" + dir + name + ".bmp' -depth 8 rgba:'" + dir + name + ".rgba'",
                        &status);
    EXPECT_EQ(status, 0);
    const std::string raw = testenv::ReadFile(dir + name + ".rgba");
    std::vector<uint32_t> out;
    // The bound i + 3 < size keeps an incomplete last group from being read. Bytes 12 34 56 FF
    // become 0x00123456; the alpha byte is dropped.
    for (size_t i = 0; i + 3 < raw.size(); i += 4)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(raw.data()) + i;
        out.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
    return out;
}

// One DIB layout to try. The name also serves as file name and test name suffix, so it must be
// unique and use only letters, digits and underscores.
struct FormatCase
{
    const char* name;
    int width;
    int height; // negative: top-down
    int bitCount;
    DWORD compression;
    std::vector<uint32_t> masks;
    // Entries in the colour table; zero for the depths that hold colours directly. A count of 9 at
    // 4 bits gives a table shorter than the 16 entries the depth can address.
    int colours;
};

// GoogleTest finds this by the argument's type and prints the case's name instead of its raw
// bytes.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

// Many widths do not fill whole 32-bit units, so row padding is exercised: 13 pixels at 1 bit need
// 2 bytes and take 4, 5 pixels at 24 bits need 15 and take 16.
const std::vector<FormatCase>& FormatCases()
{
    static const std::vector<FormatCase> cases = {
        {"mono_bottom_up", 13, 5, 1, BI_RGB, {}, 2},
        {"mono_top_down", 37, -4, 1, BI_RGB, {}, 2},
        {"4bit_bottom_up", 11, 6, 4, BI_RGB, {}, 16},
        {"4bit_top_down_9_colours", 11, -6, 4, BI_RGB, {}, 9},
        {"8bit_bottom_up", 7, 5, 8, BI_RGB, {}, 256},
        {"8bit_top_down_200_colours", 9, -5, 8, BI_RGB, {}, 200},
        {"16bit_555_bottom_up", 9, 4, 16, BI_RGB, {}, 0},
        {"16bit_555_top_down", 9, -4, 16, BI_RGB, {}, 0},
        {"16bit_565_bottom_up", 9, 4, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 0},
        {"16bit_565_top_down", 10, -3, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 0},
        {"16bit_555_bitfields", 7, 3, 16, BI_BITFIELDS, {0x7C00, 0x03E0, 0x001F}, 0},
        {"24bit_bottom_up", 5, 3, 24, BI_RGB, {}, 0},
        {"24bit_top_down", 6, -4, 24, BI_RGB, {}, 0},
    };
    return cases;
}

// The four ways a DIB reaches a 32-bit section: each must give ImageMagick's pixels.
enum class Path
{
    StretchDIBits,
    SetDIBitsToDevice,
    SectionBlit,  // a DIB section of the format, bits written through its pointer, BitBlt
    SetGetDIBits, // SetDIBits into a device bitmap, GetDIBits as 32-bit top-down
};

// Sends the DIB by one path and returns w * h pixels in rows from the top, whatever the DIB's own
// row order, so the result compares directly with ReadWithImageMagick. The canvas starts in
// 0x00123456, so a pixel that a call misses stands out.
std::vector<uint32_t> Draw(const Dib& dib, Path path)
{
    const int w = dib.Width(), h = dib.Rows();
    Canvas canvas(w, h, 0x00123456);
    EXPECT_TRUE(canvas.Ok());
    switch (path)
    {
    case Path::StretchDIBits:
        EXPECT_EQ(StretchDIBits(canvas.Dc(), 0, 0, w, h, 0, 0, w, h, dib.bits.data(), dib.Info(),
                                DIB_RGB_COLORS, SRCCOPY),
                  h);
        break;
    case Path::SetDIBitsToDevice:
        EXPECT_EQ(SetDIBitsToDevice(canvas.Dc(), 0, 0, DWORD(w), DWORD(h), 0, 0, 0, UINT(h), dib.bits.data(),
                                    dib.Info(), DIB_RGB_COLORS),
                  h);
        break;
    case Path::SectionBlit:
    {
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, dib.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
        EXPECT_NE(section, nullptr);
        if (!section)
            break;
        // The section is made from the same header, so its bits have the same stride and row order
        // and the block can be copied whole.
        std::memcpy(bits, dib.bits.data(), dib.bits.size());
        HDC mem = CreateCompatibleDC(canvas.Dc());
        HGDIOBJ old = SelectObject(mem, section);
        EXPECT_TRUE(BitBlt(canvas.Dc(), 0, 0, w, h, mem, 0, 0, SRCCOPY));
        SelectObject(mem, old);
        DeleteDC(mem);
        // The bits are untouched by drawing from them.
        EXPECT_EQ(std::memcmp(bits, dib.bits.data(), dib.bits.size()), 0);
        DeleteObject(section);
        break;
    }
    case Path::SetGetDIBits:
    {
        HBITMAP device = CreateCompatibleBitmap(canvas.Dc(), w, h);
        EXPECT_EQ(SetDIBits(nullptr, device, 0, UINT(h), dib.bits.data(), dib.Info(), DIB_RGB_COLORS), h);
        BITMAPINFO bi{};
        // The negative height asks for rows from the top, the order the other paths return.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        std::vector<uint32_t> out(size_t(w) * size_t(h));
        EXPECT_EQ(GetDIBits(canvas.Dc(), device, 0, UINT(h), out.data(), &bi, DIB_RGB_COLORS), h);
        DeleteObject(device);
        return out;
    }
    }
    return canvas.Pixels();
}

} // namespace

class DibFormats : public ::testing::TestWithParam<FormatCase>
{
};

// ImageMagick reads the DIB once, then each of the four paths draws it, so a difference names both
// the path and the pixel.
TEST_P(DibFormats, DrawnAsImageMagickReadsTheFile)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const std::string convert = ImageMagick();
    const FormatCase& c = GetParam();
    const Dib dib = MakeDib(c.width, c.height, c.bitCount, c.compression, c.masks, c.colours, 7);
    const std::vector<uint32_t> oracle = ReadWithImageMagick(convert, dib, c.name);
    ASSERT_EQ(oracle.size(), size_t(dib.Width()) * size_t(dib.Rows()));
    for (Path path : {Path::StretchDIBits, Path::SetDIBitsToDevice, Path::SectionBlit, Path::SetGetDIBits})
    {
        const std::vector<uint32_t> ours = Draw(dib, path);
        ASSERT_EQ(ours.size(), oracle.size());
        // The top byte is masked off because the oracle has zero there, while a path may leave
        // something else in a 32-bit pixel.
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(ours[i] & 0xFFFFFFu, oracle[i])
                << "path " << int(path) << " pixel " << i % size_t(dib.Width()) << ","
                << i / size_t(dib.Width());
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DibFormats, ::testing::ValuesIn(FormatCases()),
                         [](const ::testing::TestParamInfo<FormatCase>& info)
                         { return std::string(info.param.name); });

// Uses one row of 64 pixels per layout, so a rounding difference in widening shows for the exact
// value v that causes it.
TEST(DibFormat, EveryFiveAndSixBitValueWidensAsImageMagickDoes)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const std::string convert = ImageMagick();
    // Row of all 64 green values and all 32 red/blue values, 5-6-5 and 5-5-5.
    for (bool six : {true, false})
    {
        Dib dib =
            MakeDib(64, 1, 16, six ? BI_BITFIELDS : BI_RGB,
                    six ? std::vector<uint32_t>{0xF800, 0x07E0, 0x001F} : std::vector<uint32_t>{}, 0, 1);
        for (uint32_t v = 0; v < 64; ++v)
        {
            // Blue runs opposite to red, so swapped channels show up. For v = 33 the 5-6-5 pixel
            // is red 1, green 33, blue 30, or 0x0C3E; in 5-5-5 green also wraps to 1 and the pixel
            // is 0x043E.
            const uint32_t p = six ? ((v & 31) << 11 | v << 5 | (31 - (v & 31)))
                                   : ((v & 31) << 10 | (v & 31) << 5 | (31 - (v & 31)));
            // Pixels are stored low byte first: 0x0C3E becomes 3E 0C. The row is 128 bytes long
            // and needs no padding.
            dib.bits[2 * v] = uint8_t(p);
            dib.bits[2 * v + 1] = uint8_t(p >> 8);
        }
        const std::vector<uint32_t> oracle = ReadWithImageMagick(convert, dib, six ? "all565" : "all555");
        const std::vector<uint32_t> ours = Draw(dib, Path::StretchDIBits);
        ASSERT_EQ(oracle.size(), ours.size());
        for (size_t i = 0; i < ours.size(); ++i)
            EXPECT_EQ(ours[i] & 0xFFFFFFu, oracle[i]) << "value " << i;
    }
}

// Compares the full 32 bits, unlike the format tests, which mask the top byte away: SRCCOPY must
// carry the fourth byte over though BI_RGB gives it no meaning.
TEST(DibFormat, ThirtyTwoBitDibsKeepTheirFourthByte)
{
    Dib dib = MakeDib(4, -2, 32, BI_RGB, {}, 0, 3);
    Canvas canvas(4, 2);
    ASSERT_EQ(StretchDIBits(canvas.Dc(), 0, 0, 4, 2, 0, 0, 4, 2, dib.bits.data(), dib.Info(), DIB_RGB_COLORS,
                            SRCCOPY),
              2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            uint32_t v;
            std::memcpy(&v, dib.ImageRow(y) + 4 * x, 4);
            EXPECT_EQ(canvas.At(x, y), v);
        }
}

// Each header must be refused by both CreateDIBSection and StretchDIBits, and nothing may be drawn
// on the way.
TEST(DibFormat, HeadersGdiDoesNotTakeAreRefused)
{
    struct Bad
    {
        const char* why;
        LONG width;
        LONG height;
        WORD bits;
        DWORD compression;
        std::vector<uint32_t> masks;
        UINT usage;
    };
    // 0xF00F has two separate runs of bits; 0xF800 and 0x0FE0 share bit 0x0800; 0x1F0000 lies
    // above a 16-bit pixel. The most negative height has no positive counterpart in 32 bits, so it
    // cannot simply be negated to get a row count.
    const Bad cases[] = {
        {"width 0", 0, 4, 24, BI_RGB, {}, DIB_RGB_COLORS},
        {"negative width", -3, 4, 24, BI_RGB, {}, DIB_RGB_COLORS},
        {"height 0", 4, 0, 24, BI_RGB, {}, DIB_RGB_COLORS},
        {"7 bits", 4, 4, 7, BI_RGB, {}, DIB_RGB_COLORS},
        {"run-length", 4, 4, 8, BI_RLE8, {}, DIB_RGB_COLORS},
        {"masks on 24 bits", 4, 4, 24, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}, DIB_RGB_COLORS},
        {"split mask", 4, 4, 16, BI_BITFIELDS, {0xF00F, 0x0700, 0x00F0}, DIB_RGB_COLORS},
        {"overlapping masks", 4, 4, 16, BI_BITFIELDS, {0xF800, 0x0FE0, 0x001F}, DIB_RGB_COLORS},
        {"mask beyond 16 bits", 4, 4, 16, BI_BITFIELDS, {0x1F0000, 0x07E0, 0x001F}, DIB_RGB_COLORS},
        {"palette indices", 4, 4, 8, BI_RGB, {}, DIB_PAL_COLORS},
        {"too wide", 1 << 28, 1, 1, BI_RGB, {}, DIB_RGB_COLORS},
        {"too high", 1, -(1 << 28) - 1, 1, BI_RGB, {}, DIB_RGB_COLORS},
        {"most negative height", 1, LONG(0x80000000u), 1, BI_RGB, {}, DIB_RGB_COLORS},
    };
    Canvas canvas(4, 4, 0x00777777);
    for (const Bad& c : cases)
    {
        // Ten 32-bit words for the 40-byte header, then room for three masks and 256 colours, so
        // reading a mask or colour table stays inside the vector. The word type also gives the
        // alignment BITMAPINFO needs.
        std::vector<uint32_t> info(10 + 3 + 256, 0);
        BITMAPINFOHEADER h{
            sizeof(BITMAPINFOHEADER), c.width, c.height, 1, c.bits, c.compression, 0, 0, 0, 0, 0};
        std::memcpy(info.data(), &h, sizeof(h));
        for (size_t i = 0; i < c.masks.size(); ++i)
            info[10 + i] = c.masks[i];
        const auto* bi = reinterpret_cast<const BITMAPINFO*>(info.data());
        // A non-null start value proves that the failing call itself sets the pointer to null.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, bi, c.usage, &bits, nullptr, 0), nullptr) << c.why;
        EXPECT_EQ(bits, nullptr) << c.why;
        // 64 bytes are far less than the oversized headers describe, so those have to be turned
        // down from the header alone.
        std::vector<uint8_t> pixels(64, 0xAB);
        EXPECT_EQ(StretchDIBits(canvas.Dc(), 0, 0, 4, 4, 0, 0, 4, 4, pixels.data(), bi, c.usage, SRCCOPY), 0)
            << c.why;
    }
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(canvas.At(i % 4, i / 4), 0x00777777u);
}

TEST(DibSection, BitsStartZeroedAndGetObjectDescribesTheSection)
{
    Dib dib = MakeDib(10, 3, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 0, 1);
    void* bits = nullptr;
    HBITMAP h = CreateDIBSection(nullptr, dib.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(bits, nullptr);
    // 10 pixels of 2 bytes make rows of 20 bytes, already a multiple of 4, so 60 bytes in total,
    // which biSizeImage repeats below.
    const std::vector<uint8_t> zero(20 * 3, 0);
    EXPECT_EQ(std::memcmp(bits, zero.data(), zero.size()), 0);
    EXPECT_EQ(GetObjectType(h), DWORD(OBJ_BITMAP));
    // A null buffer asks for the size needed. For a section that is the larger DIBSECTION; a
    // caller that offers only a BITMAP's room gets that leading part, as checked below.
    EXPECT_EQ(GetObject(h, 0, nullptr), int(sizeof(DIBSECTION)));

    DIBSECTION ds{};
    ASSERT_EQ(GetObject(h, sizeof(ds), &ds), int(sizeof(DIBSECTION)));
    EXPECT_EQ(ds.dsBm.bmWidth, 10);
    EXPECT_EQ(ds.dsBm.bmHeight, 3);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 20);
    EXPECT_EQ(ds.dsBm.bmPlanes, 1);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 16);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBmih.biHeight, 3);
    EXPECT_EQ(ds.dsBmih.biCompression, DWORD(BI_BITFIELDS));
    EXPECT_EQ(ds.dsBmih.biSizeImage, 60u);
    EXPECT_EQ(ds.dsBitfields[0], 0xF800u);
    EXPECT_EQ(ds.dsBitfields[1], 0x07E0u);
    EXPECT_EQ(ds.dsBitfields[2], 0x001Fu);
    EXPECT_EQ(ds.dshSection, nullptr);

    BITMAP bm{};
    ASSERT_EQ(GetObject(h, sizeof(bm), &bm), int(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmBits, bits);
    EXPECT_TRUE(DeleteObject(h));
    EXPECT_EQ(GetObject(h, sizeof(bm), &bm), 0);
}

TEST(DeviceBitmap, CompatibleWithAFreshMemoryDcIsMonochromeAsOnWindows)
{
    Canvas colour(2, 2);
    HDC fresh = CreateCompatibleDC(nullptr);
    // A fresh memory DC holds a 1-bit bitmap, and the new bitmap takes its depth from what is
    // selected there. The canvas DC gives 32 bits in the same way.
    HBITMAP mono = CreateCompatibleBitmap(fresh, 17, 3);
    HBITMAP deep = CreateCompatibleBitmap(colour.Dc(), 17, 3);
    ASSERT_NE(mono, nullptr);
    ASSERT_NE(deep, nullptr);
    BITMAP bm{};
    ASSERT_EQ(GetObject(mono, sizeof(DIBSECTION), &bm), int(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidthBytes, 4); // rows padded to 2 bytes
    EXPECT_EQ(bm.bmBits, nullptr);
    ASSERT_EQ(GetObject(deep, sizeof(bm), &bm), int(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // 17 pixels of 4 bytes, whereas the 1-bit row above needs 3 bytes and is padded to 4.
    EXPECT_EQ(bm.bmWidthBytes, 68);
    EXPECT_EQ(bm.bmHeight, 3);
    // Zero sizes give the stock 1 x 1 bitmap, negative ones nothing.
    HBITMAP stock = CreateCompatibleBitmap(colour.Dc(), 0, 5);
    ASSERT_NE(stock, nullptr);
    ASSERT_EQ(GetObject(stock, sizeof(bm), &bm), int(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(CreateCompatibleBitmap(colour.Dc(), -1, 5), nullptr);
    EXPECT_EQ(CreateBitmap(4, 4, 1, 24, nullptr), nullptr);
    // Deleting a stock object reports success without removing it.
    EXPECT_TRUE(DeleteObject(stock));
    EXPECT_EQ(GetObjectType(stock), DWORD(OBJ_BITMAP)); // stock objects stay
    DeleteObject(mono);
    DeleteObject(deep);
    DeleteDC(fresh);
}

TEST(DeviceBitmap, MonochromeBitsRoundTripWithRowsPaddedToTwoBytes)
{
    // 10 x 3, rows of 2 bytes: bit 1 is white.
    const uint8_t rows[] = {0xA5, 0xC0, 0x0F, 0x40, 0xFF, 0xFF};
    HBITMAP h = CreateBitmap(10, 3, 1, 1, rows);
    ASSERT_NE(h, nullptr);
    // Size 0 with a null buffer asks for the byte count: 3 rows of 2 bytes.
    EXPECT_EQ(GetBitmapBits(h, 0, nullptr), 6);
    uint8_t back[6] = {};
    ASSERT_EQ(GetBitmapBits(h, sizeof(back), back), 6);
    // Bits beyond the width carry nothing: compare the 10 meaningful ones of each row.
    for (int r = 0; r < 3; ++r)
    {
        // The first byte holds eight pixels; the second only two, in its top bits, hence the mask
        // 0xC0.
        EXPECT_EQ(back[2 * r], rows[2 * r]) << r;
        EXPECT_EQ(back[2 * r + 1] & 0xC0, rows[2 * r + 1] & 0xC0) << r;
    }
    // Through a DIB: white pixels of row 0 are 1 0 1 0 0 1 0 1 1 1.
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 10, -3, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint32_t> px(30);
    ASSERT_EQ(GetDIBits(nullptr, h, 0, 3, px.data(), &bi, DIB_RGB_COLORS), 3);
    // 0xA5 is 10100101 and 0xC0 begins with 11; the leftmost pixel is the highest bit.
    const int row0[10] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 1};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(px[size_t(x)], row0[x] ? 0xFFFFFFu : 0u) << x;
    DeleteObject(h);
}

// The calls build on each other: the first, with biBitCount 0 and no buffer, fills the header, and
// the second uses that header as it stands. The BI_BITFIELDS left there by the first call is what
// makes the second write the three masks.
TEST(DeviceBitmap, GetDIBitsWithoutBitCountReportsTheFormatAndThenTheMasks)
{
    Canvas screenLike(1, 1);
    HBITMAP h = CreateCompatibleBitmap(screenLike.Dc(), 5, 4);
    // A 40-byte header only: nothing may be written behind it.
    struct
    {
        BITMAPINFOHEADER header;
        // Lies directly behind the header, where the masks belong, so it serves first as a
        // tripwire and then as their storage.
        uint32_t guard[3];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.guard[0] = info.guard[1] = info.guard[2] = 0xDEADBEEF;
    ASSERT_NE(
        GetDIBits(screenLike.Dc(), h, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
        0);
    EXPECT_EQ(info.header.biWidth, 5);
    EXPECT_EQ(info.header.biHeight, 4);
    EXPECT_EQ(info.header.biBitCount, 32);
    EXPECT_EQ(info.header.biCompression, DWORD(BI_BITFIELDS));
    EXPECT_EQ(info.header.biSizeImage, 80u);
    EXPECT_EQ(info.guard[0], 0xDEADBEEFu);
    // The second call, with room for the masks, writes them and the pixels.
    std::vector<uint32_t> px(20);
    ASSERT_EQ(
        GetDIBits(screenLike.Dc(), h, 0, 4, px.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
        4);
    EXPECT_EQ(info.guard[0], 0xFF0000u);
    EXPECT_EQ(info.guard[1], 0x00FF00u);
    EXPECT_EQ(info.guard[2], 0x0000FFu);
    DeleteObject(h);
}

TEST(DibTransfer, ScanLinesLineUpAtTheDibsOwnEdge)
{
    // A 3-row bitmap; 2 scan lines of a DIB 2 rows high.
    Canvas target(2, 3, 0x00ABCDEF);
    const uint32_t lines[4] = {0x00000011, 0x00000022, 0x00000033, 0x00000044}; // scan 0, then scan 1
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    // Bottom-up: scan 0 is the bitmap's bottom row.
    SelectObject(target.Dc(), GetStockObject(WHITE_BRUSH)); // keep the DC busy with something else
    // The DIB has fewer rows than the bitmap, and its bottom edge is laid on the bitmap's: scan 0
    // goes to row 2, scan 1 to row 1, and row 0 keeps its fill.
    ASSERT_EQ(SetDIBits(nullptr, target.Bitmap(), 0, 2, lines, &bi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(target.At(0, 2), 0x11u);
    EXPECT_EQ(target.At(1, 2), 0x22u);
    EXPECT_EQ(target.At(0, 1), 0x33u);
    EXPECT_EQ(target.At(0, 0), 0x00ABCDEFu);
    // Top-down: scan 0 is the top row; starting at scan 1 sets only that row.
    bi.bmiHeader.biHeight = -2;
    // The buffer starts with the first scan line being set, not with scan 0, so the pixels 0x11
    // and 0x22 land in row 1.
    ASSERT_EQ(SetDIBits(nullptr, target.Bitmap(), 1, 1, lines, &bi, DIB_RGB_COLORS), 1);
    EXPECT_EQ(target.At(0, 1), 0x11u);
    EXPECT_EQ(target.At(1, 1), 0x22u);
    EXPECT_EQ(target.At(0, 0), 0x00ABCDEFu);
    // Reading back scan 1 of a bottom-up view: the bitmap's second row from the bottom.
    bi.bmiHeader.biHeight = 3;
    uint32_t out[2] = {};
    // With height 3, scan 1 from the bottom is row 3 - 1 - 1 = 1, and out receives just that one
    // row.
    ASSERT_EQ(GetDIBits(nullptr, target.Bitmap(), 1, 1, out, &bi, DIB_RGB_COLORS), 1);
    EXPECT_EQ(out[0], target.At(0, 1));
    EXPECT_EQ(out[1], target.At(1, 1));
}

TEST(DibTransfer, SetDIBitsConvertsIntoASectionsOwnFormatAtOnce)
{
    // A 32-bit DIB into a 24-bit bottom-up section: the section's bits are 24-bit rows right
    // after the call, as a program reading them expects.
    const Dib source = MakeDib(3, -2, 32, BI_RGB, {}, 0, 5);
    const Dib layout = MakeDib(3, 2, 24, BI_RGB, {}, 0, 1);
    void* pv = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, layout.Info(), DIB_RGB_COLORS, &pv, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(SetDIBits(nullptr, section, 0, 2, source.bits.data(), source.Info(), DIB_RGB_COLORS), 2);
    // No GdiFlush stands between SetDIBits and this read; the bits must be current when the call
    // returns.
    const auto* bits = static_cast<const uint8_t*>(pv);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const uint8_t* in = source.ImageRow(y) + 4 * x;
            // Three pixels of 3 bytes make 9, padded to 12; image row 0 is stored second, at
            // offset 12.
            const uint8_t* out = bits + (1 - y) * 12 + 3 * x; // bottom-up rows of 12 bytes
            EXPECT_EQ(out[0], in[0]);
            EXPECT_EQ(out[1], in[1]);
            EXPECT_EQ(out[2], in[2]);
        }
    DeleteObject(section);
}

TEST(DibTransfer, GetDIBitsOfAnotherDepthUsesTheNearestStandardColour)
{
    Canvas source(3, 1);
    source.At(0, 0) = 0x00FE0101; // nearly red
    source.At(1, 0) = 0x00C0C0C0; // light grey
    source.At(2, 0) = 0x00000000;
    // A 40-byte header followed by 16 colour entries, which start as zero and are filled in by
    // GetDIBits.
    std::vector<uint32_t> info(10 + 16, 0);
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 3, -1, 1, 4, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(info.data(), &h, sizeof(h));
    uint32_t row = 0;
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    ASSERT_EQ(GetDIBits(nullptr, source.Bitmap(), 0, 1, &row, bi, DIB_RGB_COLORS), 1);
    const uint8_t* idx = reinterpret_cast<const uint8_t*>(&row);
    // Two pixels share a byte, the left one in the high half. The colours are looked up in the
    // table the call returned, so the test does not depend on the order of its entries.
    const uint32_t first = info[10 + (idx[0] >> 4)], second = info[10 + (idx[0] & 15)],
                   third = info[10 + (idx[1] >> 4)];
    EXPECT_EQ(first, 0xFF0000u);
    EXPECT_EQ(second, 0xC0C0C0u);
    EXPECT_EQ(third, 0x000000u);
}

// Follows one bitmap through two DCs: it becomes free when its holder selects something else or is
// deleted. While a DC holds the bitmap, both selecting it elsewhere and deleting it fail.
TEST(Selection, ABitmapDrawsForOneDcAtATime)
{
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    Canvas screenLike(1, 1);
    HBITMAP bmp = CreateCompatibleBitmap(screenLike.Dc(), 4, 4);
    HGDIOBJ stock = SelectObject(a, bmp);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(GetObjectType(stock), DWORD(OBJ_BITMAP));
    EXPECT_EQ(GetCurrentObject(a, OBJ_BITMAP), bmp);
    // Fresh DCs share one stock bitmap, so unlike the bitmap made here it may be in several at
    // once.
    EXPECT_EQ(GetCurrentObject(b, OBJ_BITMAP), stock);
    EXPECT_EQ(SelectObject(b, bmp), nullptr);
    EXPECT_FALSE(DeleteObject(bmp));
    // Back to the stock bitmap: free again.
    EXPECT_EQ(SelectObject(a, stock), bmp);
    EXPECT_EQ(SelectObject(b, bmp), stock);
    // Deleting the DC lets it go too.
    EXPECT_TRUE(DeleteDC(b));
    EXPECT_EQ(SelectObject(a, bmp), stock);
    EXPECT_TRUE(DeleteDC(a));
    EXPECT_TRUE(DeleteObject(bmp));
    // Window DCs take no bitmaps.
    raster::OwnedSurface surface(4, 4);
    HDC window = win32::CreateSurfaceDC(&surface, POINT{0, 0}, raster::Region(raster::Rect(0, 0, 4, 4)));
    HBITMAP other = CreateCompatibleBitmap(screenLike.Dc(), 2, 2);
    EXPECT_EQ(SelectObject(window, other), nullptr);
    win32::DestroySurfaceDC(window);
    DeleteObject(other);
}

TEST(Selection, RestoreDCDrawsIntoTheRestoredBitmapAgain)
{
    Canvas first(3, 3, 0);
    Canvas second(3, 3, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ stock = GetCurrentObject(dc, OBJ_BITMAP);
    // The canvases hold their bitmaps in their own DCs: free them for this one.
    EXPECT_EQ(SelectObject(dc, first.Bitmap()), nullptr);
    SelectObject(first.Dc(), stock);
    ASSERT_EQ(SelectObject(dc, first.Bitmap()), stock);
    const int saved = SaveDC(dc);
    // The second bitmap must be free as well before dc can take it, so the stock bitmap replaces
    // it in its canvas's DC.
    SelectObject(second.Dc(), stock);
    ASSERT_EQ(SelectObject(dc, second.Bitmap()), first.Bitmap());
    // The restore selects the first bitmap again in place of the second, and drawing has to
    // follow; a DC that only changed its handle would still fill the second.
    ASSERT_TRUE(RestoreDC(dc, saved));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), first.Bitmap());
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{0, 0, 3, 3};
    FillRect(dc, &r, red);
    // RGB() puts red in the low byte, whereas pixels hold it at 0x00FF0000, so the value is
    // converted on the way.
    EXPECT_EQ(first.At(1, 1), 0x00FF0000u);
    EXPECT_EQ(second.At(1, 1), 0u);
    SelectObject(dc, stock);
    DeleteDC(dc);
    DeleteObject(red);
}

// Sections of other layouts are drawn through a working copy kept in step with the bits.
TEST(WorkingCopy, DrawingReachesTheBitsAndTheProgramsWritesReachDrawing)
{
    // 24-bit bottom-up, 5 x 3: stored row 0 is the bottom row.
    Dib dib = MakeDib(5, 3, 24, BI_RGB, {}, 0, 9);
    void* pv = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, dib.Info(), DIB_RGB_COLORS, &pv, nullptr, 0);
    ASSERT_NE(section, nullptr);
    auto* bits = static_cast<uint8_t*>(pv);
    // 5 pixels of 3 bytes are 15, padded to 16; image row y starts at (2 - y) * stride.
    const size_t stride = 16;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    // The program writes the top-left pixel (stored row 2) while the section is selected...
    bits[2 * stride + 0] = 0x11;
    bits[2 * stride + 1] = 0x22;
    bits[2 * stride + 2] = 0x33;
    // ...then GDI fills the bottom row.
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT bottom{0, 2, 5, 3};
    FillRect(dc, &bottom, blue);
    // Drawing may be held back, so the bits are read only after the flush.
    GdiFlush();
    for (int x = 0; x < 5; ++x)
    {
        // A 24-bit pixel is stored blue, green, red, so pure blue reads FF 00 00.
        EXPECT_EQ(bits[3 * x], 0xFF) << x;
        EXPECT_EQ(bits[3 * x + 1], 0x00) << x;
        EXPECT_EQ(bits[3 * x + 2], 0x00) << x;
    }
    // The fill must not write an older working copy over what the program stored after selecting
    // the section.
    EXPECT_EQ(bits[2 * stride + 0], 0x11);
    // GDI reads the program's pixel.
    Canvas out(5, 3);
    ASSERT_TRUE(BitBlt(out.Dc(), 0, 0, 5, 3, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(out.At(0, 0) & 0xFFFFFFu, 0x332211u);
    EXPECT_EQ(out.At(4, 2) & 0xFFFFFFu, 0x0000FFu);
    // Blits into the section reach the bits at once.
    ASSERT_TRUE(PatBlt(dc, 1, 1, 1, 1, WHITENESS));
    // Pixel (1, 1) sits in stored row 1 at byte 3, read here without another GdiFlush.
    EXPECT_EQ(bits[1 * stride + 3], 0xFF);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
    DeleteObject(blue);
}

TEST(WorkingCopy, PaletteSectionsTakeTheNearestTableColour)
{
    std::vector<uint32_t> info(10 + 4, 0);
    // biClrUsed is 4, so only the four entries below make up the table, not 256.
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 4, -1, 1, 8, BI_RGB, 0, 0, 0, 4, 0};
    std::memcpy(info.data(), &h, sizeof(h));
    info[10] = 0x000000;
    info[11] = 0xFF0000;
    info[12] = 0x00FF00;
    info[13] = 0x808080;
    void* pv = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS,
                                       &pv, nullptr, 0);
    ASSERT_NE(section, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    // (230, 20, 10) is 25, 20 and 10 away from the red entry at index 1; (120, 140, 130) is 8, 12
    // and 2 away from the grey at index 3. The other entries are much farther off.
    HBRUSH nearlyRed = CreateSolidBrush(RGB(230, 20, 10));
    HBRUSH greyish = CreateSolidBrush(RGB(120, 140, 130));
    RECT left{0, 0, 2, 1}, right{2, 0, 4, 1};
    FillRect(dc, &left, nearlyRed);
    FillRect(dc, &right, greyish);
    GdiFlush();
    const auto* idx = static_cast<const uint8_t*>(pv);
    EXPECT_EQ(idx[0], 1);
    EXPECT_EQ(idx[1], 1);
    EXPECT_EQ(idx[2], 3);
    EXPECT_EQ(idx[3], 3);
    // Drawing from it gives the table's colours, as on Windows.
    Canvas out(4, 1);
    BitBlt(out.Dc(), 0, 0, 4, 1, dc, 0, 0, SRCCOPY);
    // The copy shows the table's red, not the brush's own colour, because only the index was
    // stored.
    EXPECT_EQ(out.At(0, 0) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(out.At(3, 0) & 0xFFFFFFu, 0x808080u);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
    DeleteObject(nearlyRed);
    DeleteObject(greyish);
}

TEST(Resources, LoadBitmapMakesADeviceBitmapOfTheResource)
{
    HBITMAP h = LoadBitmapA(nullptr, "SMALL_BMP");
    ASSERT_NE(h, nullptr);
    BITMAP bm{};
    // The answer is a plain BITMAP of 32 bits although the resource holds 24-bit rows, so the
    // pixels were converted on loading.
    ASSERT_EQ(GetObject(h, sizeof(bm), &bm), int(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 2);
    EXPECT_EQ(bm.bmHeight, 2);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // The file's own pixels, read straight from it: 24-bit bottom-up rows after its header.
    const std::string file = testenv::ReadFile(BROVISTA_TEST_DATA "/resources/BITMAP/SMALL_BMP.bmp");
    // 54 bytes are the 14-byte file header and the 40-byte info header; each of the 2 rows has 6
    // bytes padded to 8.
    ASSERT_GE(file.size(), 54u + 16u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data()) + 54;
    Canvas out(2, 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, h);
    BitBlt(out.Dc(), 0, 0, 2, 2, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteDC(dc);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
        {
            const uint8_t* p = bytes + (1 - y) * 8 + 3 * x;
            EXPECT_EQ(out.At(x, y) & 0xFFFFFFu, uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                << x << "," << y;
        }
    DeleteObject(h);
    EXPECT_EQ(LoadBitmapA(nullptr, "NO_SUCH_BITMAP"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST(PatternBrush, MonochromeBitmapsDrawInTheTextAndBackgroundColours)
{
    const uint8_t rows[] = {0x80, 0x00, 0x40, 0x00}; // 2 x 2: white at (0,0) and (1,1)
    HBITMAP tile = CreateBitmap(2, 2, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(tile);
    ASSERT_NE(brush, nullptr);
    Canvas out(4, 2);
    // A 1-bit tile has no colours of its own: 0 bits take the text colour and 1 bits the
    // background colour of the DC being painted, so both are set on out before PatBlt.
    SetTextColor(out.Dc(), RGB(10, 20, 30));
    SetBkColor(out.Dc(), RGB(200, 100, 50));
    HGDIOBJ old = SelectObject(out.Dc(), brush);
    ASSERT_TRUE(PatBlt(out.Dc(), 0, 0, 4, 2, PATCOPY));
    SelectObject(out.Dc(), old);
    // The 2-pixel tile repeats across the 4 columns, so x % 2 == y marks its 1 bits: (0,0), (2,0),
    // (1,1) and (3,1).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(out.At(x, y), (x % 2 == y) ? 0x00C86432u : 0x000A141Eu) << x << "," << y;
    DeleteObject(brush);
    DeleteObject(tile);
}
