/*
 * Collects small IFF pictures and puts damaged copies of them through the LBM reader, once in the
 * shared sweep and once as small previews. Corpus gets some files from ppmtoilbm and assembles two
 * more itself: ByteRun codes the rows, Chunk wraps each part and Form joins the parts into a file.
 */
#include "FormatTestSupport.h"
#include "GImageLoaderLBM.h"
#include "LBMTestFiles.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
const auto& U32 = fmt_test::BigEndian32;
using fmt_test::RandomBytes;

using lbm_test::Bmhd;
using lbm_test::ByteRun;

std::string Chunk(const std::string& id, const std::string& data)
{
    // The length field counts the data without the pad byte that brings odd data to an even size:
    // "abc" is stored with length 3 but takes 4 + 4 + 3 + 1 = 12 bytes.
    return id + U32(uint32_t(data.size())) + data + (data.size() & 1 ? std::string(1, '\0') : "");
}

std::string Form(const std::string& type, const std::string& chunks)
{
    // The FORM length includes the four bytes of the type but not the eight of "FORM" and the
    // length itself.
    return "FORM" + U32(uint32_t(4 + chunks.size())) + type + chunks;
}

std::vector<std::string> Corpus()
{
    std::vector<std::string> files;
    const std::string dir = testenv::MakeScratchDir("lbmcorpus");
    testenv::WriteFile(dir + "pal.ppm", fmt_test::RunsPpm(17, 9, 1, 20, 6));
    testenv::WriteFile(dir + "few.ppm", fmt_test::RunsPpm(21, 6, 2, 6, 6));
    testenv::WriteFile(dir + "true.ppm", fmt_test::RunsPpm(11, 5, 3, 400, 6));
    const char* commands[] = {
        "ppmtoilbm -maxplanes 5 -compress pal.ppm", "ppmtoilbm -maxplanes 3 -nocompress few.ppm",
        "ppmtoilbm -24force -compress true.ppm",    "ppmtoilbm -24force -nocompress true.ppm",
        "ppmtoilbm -maxplanes 8 -compress pal.ppm",
    };
    for (const char* command : commands)
    {
        int status = 0;
        std::string bytes =
            testenv::RunCommand("cd " + fmt_test::Quote(dir) + " && " + command + " 2>/dev/null", &status);
        // The picture arrives on standard output. A command that fails is left out without failing
        // the test, so the corpus still has the two handmade files when ppmtoilbm is absent.
        if (status == 0)
            files.push_back(bytes);
    }
    // Chunky rows of odd width, coded, after a chunk of no interest; and bitplanes with a mask.
    std::string chunky;
    // Every row has 14 bytes, the width of 13 made even: y + 1 equal ones, then 13 - y random
    // ones. Row 0 is 1 + 13, row 5 is 6 + 8, so the run grows while the literal part shrinks.
    for (int y = 0; y < 6; ++y)
        chunky += ByteRun(std::string(size_t(y) + 1, char(y)) + RandomBytes(size_t(13 - y - 1) + 1, y));
    files.push_back(Form("PBM ", Chunk("BMHD", Bmhd(13, 6, 8, 1, 0)) + Chunk("CRNG", "abc") +
                                     Chunk("CMAP", RandomBytes(30, 4)) + Chunk("BODY", chunky)));
    std::string masked;
    // 20 pixels need 3 bytes, rounded up to 4 for each plane. Two planes and the mask make 12
    // bytes a row: 4 of 0xf0 and 8 random.
    for (int y = 0; y < 5; ++y)
        masked += ByteRun(std::string(4, char(0xf0)) + RandomBytes(8, 10 + y));
    files.push_back(Form("ILBM", Chunk("BMHD", Bmhd(20, 5, 2, 1, 1)) + Chunk("CMAP", RandomBytes(12, 5)) +
                                     Chunk("BODY", masked)));
    return files;
}

TEST(LBMRobustness, DamagedFilesEndInAResultCode)
{
    const std::vector<std::string> files = Corpus();
    ASSERT_GE(files.size(), 2u);
    fmt_test::SweepSoundFiles(files, ImageFormatLBM, "iff");
}

TEST(LBMRobustness, DamagedFilesGivePreviewsOrResultCodes)
{
    std::mt19937 random(5);
    for (const std::string& bytes : Corpus())
        fmt_test::SmallPreviewsOfDamagedCopies(bytes, ImageFormatLBM, random, 48);
}
} // namespace
