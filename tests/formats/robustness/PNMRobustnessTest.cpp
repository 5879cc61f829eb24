/*
 * Puts PBM, PGM and PPM data, in text and binary forms, through the decoder and the preview. The
 * first test has ImageMagick convert one noise picture into six files, checks that each decodes
 * with a comment added to its header, then sweeps damaged copies. The second uses hand-written
 * headers and samples that break the format, and requires only that no insane size comes back.
 */
#include "FormatTestSupport.h"
#include "GImageLoaderPBM.h"
#include "GImageLoaderPGM.h"
#include "GImageLoaderPPM.h"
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

// The preview path has its own row and column arithmetic: cut and damaged files through it too.
void PreviewSweep(const std::string& bytes, GImageFormat format, unsigned seed)
{
    fmt_test::CutAndDamagedPreviews(bytes, format, seed, 11, 5, 24);
}

TEST(PnmRobustness, CutAndDamagedFilesEndInAResultCode)
{
    REQUIRE_TOOLS("convert-im6.q16");
    const std::string dir = testenv::MakeScratchDir("pnmrob");
    std::mt19937 random(3);
    std::string source = "P6\n19 13\n255\n";
    for (int i = 0; i < 19 * 13 * 3; ++i)
        source += char(random());
    testenv::WriteFile(dir + "src.ppm", source);
    const std::string src = Quote(dir + "src.ppm");
    const struct
    {
        // Three characters must stand before the extension, since name + 3 is passed on as the
        // extension: "p6.ppm" gives "ppm".
        const char* name;
        // Ends in the format prefix, so that the quoted output path can be appended directly to
        // it.
        std::string options;
        GImageFormat format;
    } corpus[] = {
        {"p6.ppm", "-depth 8 PPM:", ImageFormatPPM},
        {"p3.ppm", "-depth 8 -compress none PPM:", ImageFormatPPM},
        {"p5.pgm", "-colorspace gray -depth 8 PGM:", ImageFormatPGM},
        {"p2.pgm", "-colorspace gray -depth 8 -compress none PGM:", ImageFormatPGM},
        {"p4.pbm", "-monochrome PBM:", ImageFormatPBM},
        {"p1.pbm", "-monochrome -compress none PBM:", ImageFormatPBM},
    };
    int cases = 0;
    for (const auto& c : corpus)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(RunTool("convert-im6.q16 " + src + " " + c.options + Quote(dir + c.name)));
        // Offset 2 is just past the magic number, so "P6" is followed by the comment line and then
        // by the size. The decode check below runs on this changed text.
        std::string bytes = testenv::ReadFile(dir + c.name);
        // Comments in the header give the header reader's comment path work as well.
        bytes.insert(2, "\n# a comment line\n");
        ASSERT_TRUE(fmt_test::DecodeBytes(bytes, c.format).Ok());
        cases += fmt_test::RobustnessSweep(bytes, c.format, c.name + 3, unsigned(cases + 1));
        PreviewSweep(bytes, c.format, unsigned(cases));
    }
    EXPECT_GT(cases, 1000);
}

TEST(PnmRobustness, HostileHeaders)
{
    // The first size times three samples is beyond a signed 64-bit integer; the second fits in 32
    // bits but asks for 805300224 bytes. The P4 row is complete, at 131071 bits in 16384 bytes.
    // The text files hold digits without spaces, a 40-digit sample, negative numbers and letters,
    // and the P5 file has '#' where whitespace should end the header.
    const struct
    {
        GImageFormat format;
        std::string bytes;
    } files[] = {
        {ImageFormatPPM, "P6\n2147483647 2147483647\n255\n" + std::string(64, '\x01')},
        {ImageFormatPPM, "P6\n131071 2048\n255\n" + std::string(64, '\x01')},
        {ImageFormatPBM, "P4\n131071 1\n" + std::string(16384, '\x55')},
        {ImageFormatPBM, "P1\n7 7\n" + std::string(60, '1')},
        {ImageFormatPGM, "P2\n5 5\n255\n" + std::string(40, '9') + " 1 2 #\n"},
        {ImageFormatPGM, "P5\n3 3\n255#" + std::string(100, '#')},
        {ImageFormatPPM, "P3\n2 2\n255\n-1 -2 -3 x y z 99999999999999999999 1 1 1 1 1"},
    };
    for (const auto& f : files)
    {
        fmt_test::Decoded d = fmt_test::DecodeBytes(f.bytes, f.format);
        EXPECT_FALSE(d.insaneSize);
        fmt_test::RobustnessSweep(f.bytes, f.format, "pnm", 7);
        PreviewSweep(f.bytes, f.format, 9);
    }
}
} // namespace
