#include "FormatTestSupport.h"
#include "GImageLoaderPool.h"
#include "GImageLoaderTGA.h"
#include "OracleTools.h"
#include "TGATestFiles.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
using tga_test::Header;

// Run-length packets over the whole pixel stream, crossing row ends: runs of two or more equal
// pixels, raw packets between them.
std::string RleAcrossRows(const std::string& data, size_t pixelBytes)
{
    const size_t n = data.size() / pixelBytes;
    auto same = [&](size_t a, size_t b)
    { return data.compare(a * pixelBytes, pixelBytes, data, b * pixelBytes, pixelBytes) == 0; };
    std::string out;
    size_t i = 0;
    while (i < n)
    {
        size_t k = 1;
        while (i + k < n && k < 128 && same(i, i + k))
            ++k;
        if (k >= 2)
        {
            out += char(0x80 | (k - 1));
            out += data.substr(i * pixelBytes, pixelBytes);
            i += k;
            continue;
        }
        const size_t start = i;
        while (i < n && i - start < 128 && !(i + 1 < n && same(i, i + 1)))
            ++i;
        out += char(i - start - 1);
        out += data.substr(start * pixelBytes, (i - start) * pixelBytes);
    }
    return out;
}

// Pixel bytes with flat stretches (runs, some across rows) and noise.
std::string PixelData(int width, int height, int pixelBytes, unsigned seed, int limit = 256)
{
    std::mt19937 random(seed);
    std::string data;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int b = 0; b < pixelBytes; ++b)
                data += char(y % 4 == 2 || x < 5 ? (b * 40 + 7) % limit : int(random() % unsigned(limit)));
    return data;
}

std::vector<std::string> Corpus()
{
    std::vector<std::string> files;
    if (testenv::HaveTool("convert-im6.q16"))
    {
        const std::string dir = testenv::MakeScratchDir("tgarob");
        const std::string pic = dir + "pic.png";
        EXPECT_TRUE(fmt_test::Convert(
            "-seed 3 -size 40x17 plasma:fractal -fill '#336699' -draw 'rectangle 0,6 39,9' " +
            fmt_test::Quote(pic)));
        const char* const variants[] = {
            "-type truecolor",
            "-type truecolor -compress RLE",
            "-type truecoloralpha",
            "-type truecoloralpha -compress RLE",
            "-type truecolor -depth 5",
            "-type grayscale",
            "-type grayscale -compress RLE",
            "-type palette",
            "-type palette -compress RLE",
        };
        int i = 0;
        for (const char* args : variants)
        {
            const std::string path = dir + "c" + std::to_string(i++) + ".tga";
            EXPECT_TRUE(
                fmt_test::Convert(fmt_test::Quote(pic) + " " + args + " " + fmt_test::Quote("TGA:" + path)))
                << args;
            files.push_back(testenv::ReadFile(path));
        }
    }

    // Hand-made: run-length data across rows from every origin, an identification field, colour
    // maps that start late, reach past index 255, or end before the indices do.
    const std::string id = "identification";
    files.push_back(Header(10, 0, 0, 0, 0, 23, 9, 24, 0x30, int(id.size())) + id +
                    RleAcrossRows(PixelData(23, 9, 3, 1), 3));
    files.push_back(Header(10, 0, 0, 0, 0, 23, 9, 32, 0x18) + RleAcrossRows(PixelData(23, 9, 4, 2), 4));
    files.push_back(Header(10, 0, 0, 0, 0, 31, 6, 16, 0x21) + RleAcrossRows(PixelData(31, 6, 2, 3), 2));
    files.push_back(Header(11, 0, 0, 0, 0, 30, 8, 16, 0x08) + RleAcrossRows(PixelData(30, 8, 2, 4), 2));
    std::string map32;
    for (int i = 0; i < 100; ++i)
        map32 += std::string{char(i), char(i * 2), char(i * 3), char(0x7f)};
    files.push_back(Header(9, 1, 200, 100, 32, 19, 11, 8, 0x10) + map32 +
                    RleAcrossRows(PixelData(19, 11, 1, 5), 1));
    files.push_back(Header(1, 1, 16, 40, 24, 19, 11, 8, 0x20) + map32.substr(0, 120) +
                    PixelData(19, 11, 1, 6));
    // A last packet of 128 pixels where 3 remain.
    files.push_back(Header(11, 0, 0, 0, 0, 3, 3, 8, 0x20) + std::string("\x85\x10\xff\x20", 4));
    return files;
}

TEST(TGARobustness, SweepOfCorpusFiles)
{
    const std::vector<std::string> files = Corpus();
    ASSERT_GE(files.size(), 7u);
    fmt_test::SweepSoundFiles(files, ImageFormatTGA, "tga", 18);
}

// The preview reads rows on its own path: cut and damaged files through it.
TEST(TGARobustness, PreviewOfDamagedFiles)
{
    const std::vector<std::string> files = Corpus();
    GImageLoaderPool pool;
    std::mt19937 random(11);
    for (const std::string& bytes : files)
        fmt_test::DamagedCopies(bytes, random, 3, 150, 40,
                                [&](const std::string& data)
                                { fmt_test::PreviewFits(pool, data, ImageFormatTGA, 13, 7); });
}

// A size beyond the program's limit, and a file that holds no pixel data at all, are refused
// before anyone allocates. A size the pixel data does not fill is a file cut short: the header is
// taken and decoding shows what there is.
TEST(TGARobustness, SizesAreCheckedAgainstTheFile)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        unsigned char header;
        unsigned char decode; // 255: not reached
    };
    const Case cases[] = {
        {"raw, largest size", Header(2, 0, 0, 0, 0, 65535, 65535, 32, 8) + std::string(64, 0), 10, 255},
        {"raw, no pixel data", Header(2, 0, 0, 0, 0, 16000, 16000, 32, 8), 1, 255},
        {"run-length, no pixel data", Header(10, 0, 0, 0, 0, 16000, 16000, 24, 0), 1, 255},
        {"raw, far more than the file holds", Header(2, 0, 0, 0, 0, 2000, 2000, 32, 8) + std::string(64, 0),
         0, 0},
        {"run-length, far more than the file holds",
         Header(10, 0, 0, 0, 0, 2000, 2000, 24, 0) + std::string(4000, '\xff'), 0, 0},
        {"colour map past the end", Header(1, 1, 0, 65535, 32, 4, 4, 8, 0) + std::string(64, 0), 1, 255},
        {"identification past the end", Header(3, 0, 0, 0, 0, 1, 1, 8, 0, 255) + std::string(10, 0), 1, 255},
    };
    for (const Case& c : cases)
    {
        const fmt_test::Decoded d = fmt_test::DecodeBytes(c.bytes, ImageFormatTGA);
        EXPECT_EQ(int(d.headerResult), int(c.header)) << c.what;
        EXPECT_FALSE(d.insaneSize) << c.what;
        if (c.decode == 255)
        {
            EXPECT_TRUE(d.layers.empty()) << c.what;
        }
        else
        {
            EXPECT_EQ(int(d.decodeResult), int(c.decode)) << c.what;
        }
    }
}
} // namespace
