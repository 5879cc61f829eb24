/*
 * Checks SavePng and LoadPng against each other and against ImageMagick, working on surfaces whose
 * pixels are 32-bit words with alpha in the top byte. A computed pattern is saved and loaded
 * again, or handed to the convert program and compared as raw bytes, so a mistake made alike in
 * saving and loading would still show. In the other direction convert produces PNGs of other
 * colour types from a known image for LoadPng. The last test feeds damaged and oversized files
 * made from a good one, with checksums recomputed where the damage must lie elsewhere. Each test
 * works in a directory from MakeScratchDir.
 */
#include "Png.h"
#include "OracleTools.h"

#include "TestEnv.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace display;

namespace
{

// Every channel takes many values, alpha included (0 and 255 too).
raster::OwnedSurface Pattern(int w, int h)
{
    raster::OwnedSurface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The factors make alpha run through the byte range within a few pixels: at (6, 3) it
            // is 222 + 33 = 255, at (7, 23) it is 259 + 253 = 512, which the mask turns into 0.
            uint32_t a = static_cast<uint32_t>((x * 37 + y * 11) & 0xFF);
            uint32_t r = static_cast<uint32_t>((x * 7) & 0xFF), g = static_cast<uint32_t>((y * 13) & 0xFF);
            uint32_t b = static_cast<uint32_t>((x ^ y) & 0xFF);
            s.Row(y)[x] = a << 24 | r << 16 | g << 8 | b;
        }
    return s;
}

// The CRC-32 that PNG chunks carry, one bit at a time with the reflected polynomial: the register
// starts as all ones and is inverted at the end.
uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes)
    {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

std::string ConvertProgram()
{
    return testenv::XvfbServer::FindProgram("convert-im6.q16");
}

} // namespace

TEST(Png, RoundTripKeepsEveryPixel)
{
    raster::OwnedSurface s = Pattern(67, 41);
    std::string path = testenv::MakeScratchDir("png") + "p.png";
    ASSERT_TRUE(SavePng(s, path));
    raster::OwnedSurface back;
    ASSERT_TRUE(LoadPng(path, back));
    ASSERT_EQ(back.width, 67);
    ASSERT_EQ(back.height, 41);
    // Colour under zero alpha must survive too: pixel (7, 23) has alpha 0 but red 49, so a loader
    // or saver that premultiplied would fail here.
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 67; ++x)
            ASSERT_EQ(back.Row(y)[x], s.Row(y)[x]) << x << "," << y;
}

TEST(Png, SavesASurfaceWithAStrideAndOpaque)
{
    raster::OwnedSurface big = Pattern(20, 10);
    raster::Surface part = big; // the right half, as a view with the full row stride
    // Pixel (x, y) of the view is pixel (x + 10, y + 2) of big. The view points into big's memory,
    // and the stride copied from big makes each step down skip the left half.
    part.pixels = big.Row(2) + 10;
    part.width = 10;
    part.height = 5;
    std::string path = testenv::MakeScratchDir("png") + "part.png";
    ASSERT_TRUE(SavePng(part, path, PngAlpha::Opaque));
    raster::OwnedSurface back;
    ASSERT_TRUE(LoadPng(path, back));
    ASSERT_EQ(back.width, 10);
    ASSERT_EQ(back.height, 5);
    // Opaque replaces only the alpha: the colours must come back as they were in big, with the top
    // byte set to 255.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(back.Row(y)[x], big.Row(y + 2)[x + 10] | 0xFF000000u) << x << "," << y;
}

TEST(Png, ImageMagickReadsOurPixels)
{
    REQUIRE_TOOLS("convert-im6.q16");
    std::string convert = ConvertProgram();
    raster::OwnedSurface s = Pattern(13, 9);
    std::string dir = testenv::MakeScratchDir("png");
    ASSERT_TRUE(SavePng(s, dir + "p.png"));
    // Starting from a value that is not 0 makes the check fail if the command never reports a
    // status.
    int status = -1;
    testenv::RunCommand(convert + " " + dir + "p.png -depth 8 rgba:" + dir + "p.rgba", &status);
    ASSERT_EQ(status, 0);
    std::string raw = testenv::ReadFile(dir + "p.rgba");
    ASSERT_EQ(raw.size(), 13u * 9u * 4u);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
        {
            // The raw output is four bytes a pixel in the order R, G, B, A with no header. Pixel
            // (2, 1) starts at (13 + 2) * 4 = 60. Unsigned bytes keep values above 127 from
            // turning negative in the comparisons.
            const unsigned char* p = reinterpret_cast<const unsigned char*>(raw.data()) + (y * 13 + x) * 4;
            uint32_t v = s.Row(y)[x];
            uint32_t alpha = v >> 24;
            ASSERT_EQ(p[3], alpha) << x << "," << y;
            if (alpha == 0) // ImageMagick may clear the colour of fully transparent pixels
                continue;
            ASSERT_EQ(p[0], (v >> 16) & 0xFF) << x << "," << y;
            ASSERT_EQ(p[1], (v >> 8) & 0xFF) << x << "," << y;
            ASSERT_EQ(p[2], v & 0xFF) << x << "," << y;
        }
}

TEST(Png, ReadsOtherKindsOfPng)
{
    REQUIRE_TOOLS("convert-im6.q16");
    std::string convert = ConvertProgram();
    std::string dir = testenv::MakeScratchDir("png");
    // A known image as a PPM, made into PNGs of other colour types by ImageMagick.
    const int w = 5, h = 3;
    std::string ppm = "P6\n5 3\n255\n";
    for (int i = 0; i < w * h; ++i)
    {
        ppm += static_cast<char>(i * 17);
        ppm += static_cast<char>(255 - i * 9);
        ppm += static_cast<char>((i * 53) & 0xFF);
    }
    ASSERT_TRUE(testenv::WriteFile(dir + "in.ppm", ppm));
    struct Case
    {
        const char* name;
        const char* options;
    };
    // The image has only 15 colours, so even the palette version loses nothing and exact
    // comparison is possible in every case.
    const Case cases[] = {
        {"palette", "png8:"},
        {"rgb16", "-depth 16 png48:"},
        {"interlaced", "-interlace PNG png24:"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string out = dir + c.name + ".png";
        std::string options = c.options;
        // The format prefix has to touch the output path while the flags stand before it. "-depth
        // 16 png48:" is split at its last space into the flags "-depth 16" and the prefix
        // "png48:"; "png8:" has no space and is all prefix.
        size_t colon = options.rfind(' ');
        std::string prefix = colon == std::string::npos ? options : options.substr(colon + 1);
        std::string flags = colon == std::string::npos ? "" : options.substr(0, colon);
        int status = -1;
        testenv::RunCommand(convert + " " + dir + "in.ppm " + flags + " " + prefix + out, &status);
        ASSERT_EQ(status, 0);
        raster::OwnedSurface back;
        ASSERT_TRUE(LoadPng(out, back));
        ASSERT_EQ(back.width, w);
        ASSERT_EQ(back.height, h);
        for (int i = 0; i < w * h; ++i)
        {
            // The PPM header takes 3 + 4 + 4 = 11 bytes. Pixel 14 then starts at 11 + 42 = 53 and
            // is compared with row 14 / 5 = 2, column 14 % 5 = 4.
            const unsigned char* p = reinterpret_cast<const unsigned char*>(ppm.data()) + 11 + i * 3;
            uint32_t want = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            EXPECT_EQ(back.Row(i / w)[i % w], want) << i;
        }
    }

    // Grey.
    std::string pgm = "P5\n3 1\n255\n";
    // Added as a character, since a string literal would end at the zero byte and add nothing.
    pgm += '\x00';
    pgm += '\x80';
    pgm += '\xff';
    ASSERT_TRUE(testenv::WriteFile(dir + "in.pgm", pgm));
    int status = -1;
    // Colour type 0 is greyscale without alpha, so the loader has to spread one sample over three
    // channels and supply the alpha: 0x80 becomes 0xFF808080.
    testenv::RunCommand(convert + " " + dir + "in.pgm -define png:color-type=0 " + dir + "grey.png", &status);
    ASSERT_EQ(status, 0);
    raster::OwnedSurface grey;
    ASSERT_TRUE(LoadPng(dir + "grey.png", grey));
    ASSERT_EQ(grey.width, 3);
    EXPECT_EQ(grey.Row(0)[0], 0xFF000000u);
    EXPECT_EQ(grey.Row(0)[1], 0xFF808080u);
    EXPECT_EQ(grey.Row(0)[2], 0xFFFFFFFFu);
}

TEST(Png, BadInputFailsCleanly)
{
    std::string dir = testenv::MakeScratchDir("png");
    // Starts out with a size, so that IsEmpty after the failed load shows that the old contents
    // were dropped.
    raster::OwnedSurface out(3, 3, 1);
    EXPECT_FALSE(LoadPng(dir + "missing.png", out));
    EXPECT_TRUE(out.IsEmpty());

    ASSERT_TRUE(testenv::WriteFile(dir + "junk.png", "this is not a png at all"));
    EXPECT_FALSE(LoadPng(dir + "junk.png", out));

    raster::OwnedSurface s = Pattern(30, 30);
    ASSERT_TRUE(SavePng(s, dir + "good.png"));
    std::string good = testenv::ReadFile(dir + "good.png");
    // 8 bytes are the signature alone, and 33 add the whole IHDR chunk (4 length, 4 type, 13 data,
    // 4 checksum). The closing IEND chunk is 12 bytes, so cutting 13 also takes the last checksum
    // byte of the chunk before it.
    for (size_t cut : {size_t{8}, size_t{33}, good.size() / 2, good.size() - 13})
    {
        ASSERT_TRUE(testenv::WriteFile(dir + "cut.png", good.substr(0, cut)));
        EXPECT_FALSE(LoadPng(dir + "cut.png", out)) << cut;
        EXPECT_TRUE(out.IsEmpty());
    }

    // A well-formed header claiming 100000 x 100000 pixels: refused before any memory is taken.
    std::string huge = good;
    const unsigned char size[8] = {0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0};
    // Width and height follow the signature, the chunk length and the chunk type: 8 + 4 + 4 = 16.
    // Both are big-endian, 0x000186A0 being 100000.
    huge.replace(16, 8, reinterpret_cast<const char*>(size), 8);
    // Without a matching checksum the file could be refused as damaged, and the size limit would
    // go untested. Type and data are 4 + 13 = 17 bytes, so the checksum sits at 12 + 17 = 29,
    // highest byte first.
    uint32_t crc = Crc32(huge.substr(12, 17)); // over the chunk type and data of IHDR
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    ASSERT_TRUE(testenv::WriteFile(dir + "huge.png", huge));
    EXPECT_FALSE(LoadPng(dir + "huge.png", out));

    raster::Surface empty;
    EXPECT_FALSE(SavePng(empty, dir + "empty.png"));
    // SavePng is expected to report a folder that does not exist, not to create it.
    EXPECT_FALSE(SavePng(s, dir + "no/such/folder/x.png"));
}
