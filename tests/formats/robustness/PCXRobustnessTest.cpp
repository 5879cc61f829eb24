/*
 * Runs PCX data through both the full decoder and the preview path, first as written and then cut
 * and damaged. One test has ImageMagick and Netpbm write the files and requires each to decode
 * before the sweeps get its bytes. The other builds headers and run data by hand, so it needs no
 * tools, and asks only that no insane size is reported. Fixed seeds make the input repeatable.
 */
#include "FormatTestSupport.h"
#include "GImageLoaderPCX.h"
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
using fmt_test::Quote;

using fmt_test::RunTool;

// At 23 x 11 no sample wraps: red ends at 22 * 9 = 198, green at 10 * 14 = 140. Blue is at most 63
// plus 160, as x & 4 is 0 or 4, which gives bands four columns wide with noise on top.
std::string SourcePpm(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            bytes += char(x * 9);
            bytes += char(y * 14);
            bytes += char(random() % 64 + (x & 4) * 40);
        }
    return bytes;
}

// The preview path has its own row and column arithmetic: cut and damaged files through it too.
void PreviewSweep(const std::string& bytes, unsigned seed)
{
    fmt_test::CutAndDamagedPreviews(bytes, ImageFormatPCX, seed, 13, 7, 128);
}

TEST(PcxRobustness, CutAndDamagedFilesEndInAResultCode)
{
    REQUIRE_TOOLS("convert-im6.q16", "ppmtopcx");
    const std::string dir = testenv::MakeScratchDir("pcxrob");
    testenv::WriteFile(dir + "src.ppm", SourcePpm(23, 11, 1));
    ASSERT_TRUE(fmt_test::Convert(Quote(dir + "src.ppm") + " -colors 16 PPM:" + Quote(dir + "src16.ppm")));
    ASSERT_TRUE(fmt_test::Convert(Quote(dir + "src.ppm") + " -type bilevel BMP3:" + Quote(dir + "bw.bmp")));
    const std::string src = Quote(dir + "src.ppm"), src16 = Quote(dir + "src16.ppm");
    const std::vector<std::pair<std::string, std::string>> corpus = {
        {"im-true.pcx", "convert-im6.q16 " + src + " -type truecolor PCX:%o"},
        {"im-palette.pcx", "convert-im6.q16 " + src + " -type palette PCX:%o"},
        {"im-bilevel.pcx", "convert-im6.q16 " + Quote(dir + "bw.bmp") + " PCX:%o"},
        {"netpbm-planes.pcx", "ppmtopcx " + src16 + " > %o"},
        {"netpbm-8bit.pcx", "ppmtopcx -8bit " + src16 + " > %o"},
        {"netpbm-24bit.pcx", "ppmtopcx -24bit " + src + " > %o"},
    };
    int cases = 0;
    for (const auto& [name, command] : corpus)
    {
        SCOPED_TRACE(name);
        std::string line = command;
        // Each command holds one %o for the output path. A command without it would make replace
        // throw, since find would return npos.
        line.replace(line.find("%o"), 2, Quote(dir + name));
        ASSERT_TRUE(RunTool(line));
        const std::string bytes = testenv::ReadFile(dir + name);
        ASSERT_TRUE(fmt_test::DecodeBytes(bytes, ImageFormatPCX).Ok());
        // The running total doubles as the seed, so each file is damaged differently: the first
        // gets 1, and if its sweep counts 300 cases the next gets 301.
        cases += fmt_test::RobustnessSweep(bytes, ImageFormatPCX, "pcx", unsigned(cases + 1));
        PreviewSweep(bytes, unsigned(cases));
    }
    EXPECT_GT(cases, 1000);
}

TEST(PcxRobustness, HostileHeadersAndRuns)
{
    // Hand-made files aimed at the bounds: runs that overshoot rows, counts of 0, plane rows
    // narrower than the width, huge sizes on tiny files, palettes cut off.
    auto header = [](int width, int height, int bits, int planes, int bytesPerLine, int encoding)
    {
        // Zeros leave the left and top edges at 0, so the right and bottom edges are the size less
        // one, low byte first: width 300 stores 299 as 0x2b, 0x01.
        std::string h(128, '\0');
        h[0] = 10;
        h[2] = char(encoding);
        h[3] = char(bits);
        h[8] = char((width - 1) & 0xff);
        h[9] = char((width - 1) >> 8);
        h[10] = char((height - 1) & 0xff);
        h[11] = char((height - 1) >> 8);
        h[65] = char(planes);
        h[66] = char(bytesPerLine & 0xff);
        h[67] = char(bytesPerLine >> 8);
        return h;
    };
    std::string runs;
    // Every third pair is a run of length 0 and the others are runs of 63. The 800 bytes unpack to
    // 266 * 63 = 16758, far past a 3-pixel row but short of a 65535-pixel one.
    for (int i = 0; i < 400; ++i)
        runs += i % 3 ? std::string("\xff\x11", 2) : std::string("\xc0\x22", 2);
    const std::string files[] = {
        header(1, 1, 8, 3, 1, 1) + runs,
        header(3, 50, 8, 3, 3, 1) + runs,
        header(65535, 1, 8, 1, 65535, 1) + runs + std::string(768, '\x01'),
        header(16, 16, 1, 4, 2, 1) + runs,
        header(16, 16, 1, 1, 1, 1) + runs,
        header(300, 2, 1, 1, 0xffff, 0) + runs,
        header(9, 9, 8, 1, 9, 1) + std::string(700, '\xff'),
        header(9, 9, 8, 1, 9, 0) + std::string(770, '\x05'),
    };
    for (const std::string& file : files)
    {
        fmt_test::Decoded d = fmt_test::DecodeBytes(file, ImageFormatPCX);
        // The result code is left open, because some of these files may decode in part.
        EXPECT_FALSE(d.insaneSize);
        fmt_test::RobustnessSweep(file, ImageFormatPCX, "pcx", 3);
        PreviewSweep(file, 5);
    }
}
} // namespace
