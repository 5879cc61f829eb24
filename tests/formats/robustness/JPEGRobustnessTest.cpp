/*
 * Makes small JPEG files with command line tools and puts damaged versions of them through the
 * decoder in two ways. Corpus builds the files in a scratch directory and returns their bytes; one
 * test hands them to the shared sweep, the other cuts and damages them itself and asks one loader
 * pool for a small preview of each copy. Corpus returns an empty list when a tool is absent, so
 * both tests check for the tools first.
 */
#include "FormatTestSupport.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderPool.h"
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
using fmt_test::Quote;

bool Shell(const std::string& command)
{
    int status = 0;
    testenv::RunCommand(command + " >/dev/null 2>&1", &status);
    return status == 0;
}

// Small files of every coding the decoder meets: sequential and progressive, Huffman and
// arithmetic, restart markers, grey, YCCK, and an EXIF block with a thumbnail.
std::vector<std::string> Corpus()
{
    std::vector<std::string> files;
    if (!testenv::HaveTool("convert-im6.q16") || !testenv::HaveTool("cjpeg"))
        return files;
    const std::string dir = testenv::MakeScratchDir("jpegrob");
    EXPECT_TRUE(
        fmt_test::Convert("-seed 3 -size 40x19 plasma:fractal -fill '#336699' -draw 'rectangle 0,6 39,9' " +
                          Quote(dir + "pic.png")));
    EXPECT_TRUE(fmt_test::Convert(Quote(dir + "pic.png") + " -depth 8 " + Quote("ppm:" + dir + "pic.ppm")));
    // The commands use bare file names, so each runs after a cd into dir. The order matters: the
    // loop reads the results back by index, so the first command must write c0.jpg, the second
    // c1.jpg and so on.
    const char* const commands[] = {
        "convert-im6.q16 pic.png -quality 85 -sampling-factor 2x2 c0.jpg",
        "convert-im6.q16 pic.png -interlace JPEG -sampling-factor 2x1 c1.jpg",
        "convert-im6.q16 pic.png -colorspace Gray c2.jpg",
        "convert-im6.q16 pic.png -colorspace CMYK c3.jpg",
        "cjpeg -restart 1 -optimize -outfile c4.jpg pic.ppm",
        "cjpeg -arithmetic -outfile c5.jpg pic.ppm",
        "cjpeg -arithmetic -progressive -sample 2x2 -outfile c6.jpg pic.ppm",
        "cjpeg -grayscale -progressive -outfile c7.jpg pic.ppm",
    };
    int i = 0;
    for (const char* command : commands)
    {
        EXPECT_TRUE(Shell("cd " + Quote(dir) + " && " + command)) << command;
        files.push_back(testenv::ReadFile(dir + "c" + std::to_string(i++) + ".jpg"));
    }
    if (testenv::HaveTool("exiftool"))
    {
        EXPECT_TRUE(fmt_test::Convert("-size 24x18 gradient:yellow-green " + Quote(dir + "t.jpg")));
        // The single quotes keep the shell from taking the < as a redirection; exiftool itself
        // reads the thumbnail's bytes from t.jpg.
        EXPECT_TRUE(Shell("cd " + Quote(dir) +
                          " && cp c0.jpg e.jpg && exiftool -overwrite_original -Make=X "
                          "'-ThumbnailImage<=t.jpg' e.jpg"));
        files.push_back(testenv::ReadFile(dir + "e.jpg"));
    }
    return files;
}

TEST(JPEGRobustness, SweepOfCorpusFiles)
{
    REQUIRE_TOOLS("convert-im6.q16", "cjpeg");
    const std::vector<std::string> files = Corpus();
    fmt_test::SweepSoundFiles(files, ImageFormatJPG, "jpg", 101);
}

// The preview reads on its own path (fast settings, reduction, the EXIF thumbnail), with and
// without keeping the tags: cut and damaged files through it.
TEST(JPEGRobustness, PreviewOfDamagedFiles)
{
    REQUIRE_TOOLS("convert-im6.q16", "cjpeg");
    const std::vector<std::string> files = Corpus();
    GImageLoaderPool pool;
    std::mt19937 random(11);
    int runs = 0;
    // The run counter goes on across files, so the last argument alternates 0, 1, 0, 1 over all
    // copies.
    for (const std::string& bytes : files)
        fmt_test::DamagedCopies(bytes, random, 5, 200, 300,
                                [&](const std::string& data)
                                { fmt_test::PreviewFits(pool, data, ImageFormatJPG, 13, 7, runs++ % 2); });
}
} // namespace
