/*
 * Checks that PNG files, sound, damaged or with false sizes, are handled by the decoder and the
 * preview without trusting what the header claims. Corpus supplies good files to the first two
 * tests, which damage them for the full decoder and for the preview. The third test builds its own
 * short files and expects an exact header result for each, with no layers produced.
 */
#include "FormatTestSupport.h"
#include "GImageLoaderPNG.h"
#include "GImageLoaderPool.h"
#include "OracleTools.h"
#include "PngTestWriter.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
using namespace png_test;

// Five pictures are made without outside tools and come first; three more follow when ImageMagick
// is present. The lower bound of 5 in SweepOfCorpusFiles rests on this, so the tests still work on
// a machine without it.
std::vector<std::string> Corpus()
{
    std::vector<std::string> files;
    // Hand-made: interlaced palette with transparency, 16-bit grey interlaced, grey with alpha,
    // 1-bit grey of an odd width, 16-bit RGB with a transparent colour and a physical size.
    PngPicture palette = MakePicture(3, 4, true, 29, 13);
    AddTransparency(palette);
    files.push_back(palette.Bytes());
    files.push_back(MakePicture(0, 16, true, 21, 11).Bytes());
    files.push_back(MakePicture(4, 8, false, 17, 9).Bytes());
    // A row of 53 one-bit pixels fills six bytes and five bits of a seventh, so the reader has to
    // stop inside a byte.
    files.push_back(MakePicture(0, 1, false, 53, 7).Bytes());
    PngPicture wide = MakePicture(2, 16, false, 13, 8);
    AddTransparency(wide);
    wide.phys = true;
    wide.xppm = wide.yppm = 11811;
    files.push_back(wide.Bytes());

    // A real encoder's: compressed, every filter, ImageMagick's chunks.
    if (testenv::HaveTool("convert-im6.q16"))
    {
        const std::string dir = testenv::MakeScratchDir("pngrob");
        const std::string pic = dir + "pic.png";
        EXPECT_TRUE(fmt_test::Convert("-seed 3 -size 40x17 plasma:fractal " + fmt_test::Quote(pic)));
        const char* const variants[] = {"PNG24:", "-interlace PNG PNG64:", "PNG8:"};
        int i = 0;
        for (const char* v : variants)
        {
            const std::string args = v;
            // The last space parts the options from the format prefix: "-interlace PNG PNG64:"
            // gives "-interlace PNG" and "PNG64:", while "PNG24:" has no space and gives empty
            // options.
            const size_t space = args.rfind(' ');
            const std::string options = space == std::string::npos ? "" : args.substr(0, space);
            const std::string prefix = space == std::string::npos ? args : args.substr(space + 1);
            const std::string path = dir + "c" + std::to_string(i++) + ".png";
            // Prefix and path are quoted together because ImageMagick expects them as one
            // argument, as in PNG8:file.
            EXPECT_TRUE(fmt_test::Convert(fmt_test::Quote(pic) + " " + options + " " +
                                          fmt_test::Quote(prefix + path)));
            files.push_back(testenv::ReadFile(path));
        }
    }
    return files;
}

TEST(PNGRobustness, SweepOfCorpusFiles)
{
    const std::vector<std::string> files = Corpus();
    ASSERT_GE(files.size(), 5u);
    const std::string dir = testenv::MakeScratchDir("pngsound");
    for (const std::string& bytes : files)
    {
        // Every corpus file is sound before it is damaged.
        testenv::WriteFile(dir + "sound.png", bytes);
        const fmt_test::Decoded d = fmt_test::DecodeFile(dir + "sound.png");
        EXPECT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
        EXPECT_GT(fmt_test::RobustnessSweep(bytes, ImageFormatPNG, "png"), 0);
    }
}

// The preview reads rows on its own path: cut and damaged files through it.
TEST(PNGRobustness, PreviewOfDamagedFiles)
{
    const std::vector<std::string> files = Corpus();
    const std::string dir = testenv::MakeScratchDir("pngpreview");
    const std::string path = dir + "p.png";
    GImageLoaderPool pool;
    // One generator runs on through all the files, so the damage differs from file to file yet
    // repeats from run to run. Changing the order of the corpus changes the damage.
    std::mt19937 random(17);
    for (const std::string& bytes : files)
    {
        auto run = [&](const std::string& data) { fmt_test::PreviewFileFits(pool, path, data, 13, 7); };
        fmt_test::DamagedCopies(bytes, random, 5, 100, 60, run);
    }
}

// Headers that promise more than the program accepts or the file holds are refused before
// anything is allocated.
TEST(PNGRobustness, SizesAreCheckedBeforeAllocating)
{
    // Signature and IHDR only; the three closing zeros are the compression, filter and interlace
    // methods. They go through an initializer list because a zero byte would end a string literal.
    auto header = [](uint32_t width, uint32_t height, int depth, int type)
    {
        return "\x89PNG\r\n\x1a\n" +
               Chunk("IHDR", Be32(width) + Be32(height) + std::string{char(depth), char(type), 0, 0, 0});
    };
    struct Case
    {
        const char* what;
        std::string bytes;
        unsigned char result;
    };
    // The image data is made from the single byte "x", so the claims are far out of reach: 16000 x
    // 16000 at 16-bit RGBA needs about 2 GB of rows, and even the 1-bit picture needs 2001 * 16000
    // = 32016000 bytes with the filter bytes.
    const Case cases[] = {
        {"largest side libpng allows", header(131071, 131071, 1, 0) + Chunk("IDAT", ZlibStored("x")), 10},
        {"beyond libpng's side limit", header(0x7fffffff, 1, 8, 6) + Chunk("IDAT", ZlibStored("x")), 11},
        {"within the limit, no data", header(16000, 16000, 16, 6) + Chunk("IDAT", ZlibStored("x")), 11},
        {"1-bit, a few bytes", header(16000, 16000, 1, 0) + Chunk("IDAT", ZlibStored("x")), 11},
    };
    const std::string dir = testenv::MakeScratchDir("pngsizes");
    for (const Case& c : cases)
    {
        testenv::WriteFile(dir + "s.png", c.bytes);
        const fmt_test::Decoded d = fmt_test::DecodeFile(dir + "s.png");
        // The codes are unsigned char, and the casts make a failure print numbers instead of
        // characters.
        EXPECT_EQ(int(d.headerResult), int(c.result)) << c.what;
        EXPECT_FALSE(d.insaneSize) << c.what;
        EXPECT_TRUE(d.layers.empty()) << c.what;
    }
}
} // namespace
