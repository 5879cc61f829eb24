/*
 * Collects Sun raster files and puts damaged copies of them through the decoder and the preview.
 * Corpus takes what ImageMagick and Netpbm can write on this machine and adds two files built
 * here, so both tests have input without any tools. The files cover true colour, palette and
 * bitmap data, both plain and run-length coded.
 */
#include "FormatTestSupport.h"
#include "GImageLoaderRAS.h"
#include "RASTestFiles.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
const auto& U32 = fmt_test::BigEndian32;
using fmt_test::RandomBytes;
using ras_test::SunRle;

std::vector<std::string> Corpus()
{
    std::vector<std::string> files;
    const std::string dir = testenv::MakeScratchDir("rascorpus");
    testenv::WriteFile(dir + "true.ppm", fmt_test::RunsPpm(13, 7, 1, 300, 5));
    testenv::WriteFile(dir + "pal.ppm", fmt_test::RunsPpm(19, 6, 2, 12, 5));
    testenv::WriteFile(dir + "bits.pbm", "P4\n23 5\n" + RandomBytes(15, 3));
    // The output names must run a, b, c and on in this order, because the loop finds each file by
    // its index.
    const char* commands[] = {
        "convert-im6.q16 true.ppm SUN:a.ras",   "convert-im6.q16 pal.ppm -type palette SUN:b.ras",
        "pnmtorast -rle pal.ppm > c.ras",       "pnmtorast -rle bits.pbm > d.ras",
        "pnmtorast -standard bits.pbm > e.ras",
    };
    int index = 0;
    for (const char* command : commands)
    {
        int status = 0;
        testenv::RunCommand("cd " + fmt_test::Quote(dir) + " && " + command + " 2>/dev/null", &status);
        // A missing or failing tool only leaves its file out. The index still advances, so c.ras
        // stays tied to the third command.
        if (status == 0)
            files.push_back(testenv::ReadFile(dir + char('a' + index) + ".ras"));
        ++index;
    }
    // A 24-bit run-length file and one without a colour map, made here.
    std::string rows;
    // Eleven pixels take 33 bytes plus one to make the row even. Row 0 is 3 equal bytes and 31
    // random, row 5 is 18 and 16, so runs of different lengths meet literals.
    for (int y = 0; y < 6; ++y)
        rows += std::string(size_t(y + 1) * 3, char(y * 40)) + RandomBytes(size_t(33 - (y + 1) * 3) + 1, y);
    const std::string coded = SunRle(rows);
    files.push_back(U32(0x59A66A95) + U32(11) + U32(6) + U32(24) + U32(uint32_t(coded.size())) + U32(2) +
                    U32(0) + U32(0) + coded);
    // Nine 8-bit pixels are padded to 10 bytes, and four rows give the length of 40. The two zeros
    // before the pixels say there is no colour map.
    files.push_back(U32(0x59A66A95) + U32(9) + U32(4) + U32(8) + U32(40) + U32(1) + U32(0) + U32(0) +
                    RandomBytes(40, 7));
    return files;
}

TEST(RASRobustness, DamagedFilesEndInAResultCode)
{
    const std::vector<std::string> files = Corpus();
    // The two files built in Corpus guarantee this much.
    ASSERT_GE(files.size(), 2u);
    fmt_test::SweepSoundFiles(files, ImageFormatRAS, "ras", 32);
}

TEST(RASRobustness, DamagedFilesGivePreviewsOrResultCodes)
{
    std::mt19937 random(5);
    for (const std::string& bytes : Corpus())
        fmt_test::SmallPreviewsOfDamagedCopies(bytes, ImageFormatRAS, random, 40);
}
} // namespace
