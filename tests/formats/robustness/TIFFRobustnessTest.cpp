/*
 * Feeds the TIFF reader small valid files, the same files cut short or with bytes altered, and
 * headers that claim far more than the file holds. Two corpora supply the valid files: one built
 * from tag lists in memory, one written by command-line tools and empty when these are not
 * installed. The sweeps first decode a file as it stands, then hand its bytes to the shared damage
 * sweep, while the preview test makes its own cuts and byte changes. Fixed random seeds repeat the
 * same data and damage on another run.
 */
#include "FormatTestSupport.h"
#include "GImageLoaderPool.h"
#include "GImageLoaderTIF.h"
#include "OracleTools.h"
#include "TestEnv.h"
#include "TiffTestWriter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
using namespace tiff_test;
using fmt_test::Quote;

// The exit status decides. In a chain joined by && the first step that fails gives the status.
bool Shell(const std::string& command)
{
    int status = 0;
    testenv::RunCommand(command + " >/dev/null 2>&1", &status);
    return status == 0;
}

// Four equal bytes, then seven random ones, over and over, so that the data holds both runs and
// noise. The count is in bytes, not pixels.
std::string Pixels(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string data;
    for (size_t i = 0; i < count; ++i)
        data += char(i % 11 < 4 ? 0x40 : int(random() % 256));
    return data;
}

std::vector<std::string> HandMadeCorpus()
{
    std::vector<std::string> files;
    // Hand-made, the directory first where the header flips reach it: RGB with a resolution and
    // an orientation, a 4-bit palette, 16-bit grey.
    std::vector<Tag> rgb = RgbTags(23, 9);
    rgb.push_back({274, 3, {6}});
    rgb.push_back({282, 5, {300, 1}});
    rgb.push_back({283, 5, {300, 1}});
    rgb.push_back({296, 3, {2}});
    files.push_back(HandMadeTiff(rgb, Pixels(23 * 9 * 3, 1)));
    // A palette for 4 bits needs 3 * 16 = 48 values, all reds first, then greens, then blues. The
    // largest is 47 * 1361 = 63967, which still fits 16 bits.
    std::vector<uint32_t> map;
    for (int i = 0; i < 48; ++i)
        map.push_back(uint32_t(i * 1361 % 65536));
    // Rows are padded to whole bytes: 19 pixels of 4 bits are 76 bits, so 10 bytes a row and 70
    // for the 7 rows.
    files.push_back(HandMadeTiff({{256, 4, {19}},
                                  {257, 4, {7}},
                                  {258, 3, {4}},
                                  {259, 3, {1}},
                                  {262, 3, {3}},
                                  {277, 3, {1}},
                                  {278, 4, {7}},
                                  {320, 3, map}},
                                 Pixels(10 * 7, 2)));
    files.push_back(HandMadeTiff({{256, 4, {11}},
                                  {257, 4, {6}},
                                  {258, 3, {16}},
                                  {259, 3, {1}},
                                  {262, 3, {1}},
                                  {277, 3, {1}},
                                  {278, 4, {6}}},
                                 Pixels(11 * 6 * 2, 3)));
    return files;
}

// Every compression and layout as ImageMagick and tiffcp write them.
std::vector<std::string> ToolCorpus()
{
    std::vector<std::string> files;
    if (testenv::HaveTool("convert-im6.q16") && testenv::HaveTool("tiffcp"))
    {
        const std::string dir = testenv::MakeScratchDir("tiffrob");
        const std::string pic = dir + "pic.png";
        EXPECT_TRUE(
            fmt_test::Convert("-seed 3 -size 40x17 plasma:fractal -alpha off -depth 8 " + Quote(pic)));
        // With 40x17 pixels the last pieces come out partial: tiles of 16 leave 8 columns and 1
        // row, strips of 5 rows leave 2.
        const char* const variants[] = {
            "convert-im6.q16 $P -compress LZW $O",
            "convert-im6.q16 $P -compress JPEG $O",
            "convert-im6.q16 $P -compress RLE $O",
            "convert-im6.q16 $P -monochrome -compress Fax $O",
            "convert-im6.q16 $P -monochrome -compress Group4 $O",
            "convert-im6.q16 $P -colorspace CMYK -compress None $O",
            "convert-im6.q16 $P -compress None $O.base.tif && tiffcp -c lzw -t -w 16 -l 16 $O.base.tif $O",
            "convert-im6.q16 $P -compress None $O.base.tif && tiffcp -c jpeg -r 16 $O.base.tif $O",
            "convert-im6.q16 $P -compress None $O.base.tif && tiffcp -p separate -c zip -r 5 $O.base.tif $O",
        };
        int i = 0;
        for (const char* v : variants)
        {
            const std::string out = dir + "c" + std::to_string(i++) + ".tif";
            std::string command = v;
            // Each search starts from the beginning again, so the loop ends only if the quoted
            // path does not contain the marker itself.
            for (size_t at; (at = command.find("$P")) != std::string::npos;)
                command.replace(at, 2, Quote(pic));
            for (size_t at; (at = command.find("$O")) != std::string::npos;)
                command.replace(at, 2, Quote(out));
            EXPECT_TRUE(Shell(command)) << command;
            files.push_back(testenv::ReadFile(out));
        }
    }
    return files;
}

void SweepFiles(const std::vector<std::string>& files)
{
    const std::string dir = testenv::MakeScratchDir("tiffsound");
    for (const std::string& bytes : files)
    {
        // Every corpus file is sound before it is damaged.
        testenv::WriteFile(dir + "sound.tif", bytes);
        const fmt_test::Decoded d = fmt_test::DecodeFile(dir + "sound.tif");
        EXPECT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
        EXPECT_GT(fmt_test::RobustnessSweep(bytes, ImageFormatTIF, "tif"), 0);
    }
}

TEST(TIFFRobustness, SweepOfHandMadeFiles)
{
    const std::vector<std::string> files = HandMadeCorpus();
    ASSERT_EQ(files.size(), 3u);
    SweepFiles(files);
}

TEST(TIFFRobustness, SweepOfToolFiles)
{
    SweepFiles(ToolCorpus());
}

// The preview reads strips on its own path: cut and damaged files through it.
TEST(TIFFRobustness, PreviewOfDamagedFiles)
{
    std::vector<std::string> files = HandMadeCorpus();
    for (const std::string& bytes : ToolCorpus())
        files.push_back(bytes);
    const std::string dir = testenv::MakeScratchDir("tiffpreview");
    const std::string path = dir + "p.tif";
    GImageLoaderPool pool;
    // One generator serves the whole list. The hand-made files come first, so their damage is the
    // same with or without the tools.
    std::mt19937 random(23);
    for (const std::string& bytes : files)
    {
        auto run = [&](const std::string& data) { fmt_test::PreviewFileFits(pool, path, data, 13, 7); };
        // The step grows with the size to keep the cuts to 150 at most: 3000 bytes give a step of
        // 21 and 143 cuts, from the empty file upwards.
        for (size_t n = 0; n < bytes.size(); n += 1 + bytes.size() / 150)
            run(bytes.substr(0, n));
        for (int i = 0; i < 100; ++i)
        {
            std::string data = bytes;
            // One to three bytes are overwritten. Positions may repeat and a new byte may equal
            // the old one. The modulus needs a file with at least one byte.
            for (int f = 1 + int(random() % 3); f > 0; --f)
                data[random() % data.size()] = char(random());
            run(data);
        }
    }
}

// Tags that promise more than the program accepts or the file holds are refused before anything
// is allocated.
TEST(TIFFRobustness, SizesAreCheckedBeforeAllocating)
{
    const std::string data(300, '\x55');
    struct Case
    {
        const char* what;
        std::string bytes;
        unsigned char result;
    };
    // 16000 x 16000 is 256 million pixels and gets past the pixel limit that stops 20000 x 20000,
    // so the missing data is what refuses it: 768 million bytes uncompressed against 300. For G4
    // even one bit a row would take 16000 / 8 = 2000 bytes.
    const Case cases[] = {
        {"sides beyond the limit", HandMadeTiff(RgbTags(200000, 3), data), 10},
        {"beyond the pixel limit", HandMadeTiff(RgbTags(20000, 20000), data), 10},
        {"uncompressed, no data", HandMadeTiff(RgbTags(16000, 16000), data), 1},
        {"LZW, no data", HandMadeTiff(RgbTags(16000, 16000, 5), data), 1},
        {"Deflate, no data", HandMadeTiff(RgbTags(16000, 16000, 8), data), 1},
        {"G4 of one row a bit, too few",
         HandMadeTiff({{256, 4, {16000}},
                       {257, 4, {16000}},
                       {258, 3, {1}},
                       {259, 3, {4}},
                       {262, 3, {0}},
                       {277, 3, {1}},
                       {278, 4, {16000}}},
                      data),
         1},
        {"byte count past the end", HandMadeTiff(RgbTags(1000, 1000), data, 0xfffffff0), 1},
    };
    const std::string dir = testenv::MakeScratchDir("tiffsizes");
    for (const Case& c : cases)
    {
        testenv::WriteFile(dir + "s.tif", c.bytes);
        const fmt_test::Decoded d = fmt_test::DecodeFile(dir + "s.tif");
        EXPECT_EQ(int(d.headerResult), int(c.result)) << c.what;
        EXPECT_FALSE(d.insaneSize) << c.what;
        EXPECT_TRUE(d.layers.empty()) << c.what;
    }
}
} // namespace
