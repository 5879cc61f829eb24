/*
 * Checks the NVB reader on damaged files. Corpus saves two pictures with the program's own encoder
 * and, where ImageMagick is present, adds JPEG files passed through GNVBStream::Scramble. The test
 * first decodes each file undamaged and then gives it to the shared sweep.
 */
#include "FormatTestSupport.h"
#include "GImageLoaderNVB.h"
#include "GNVBStream.h"
#include "GParamSet.h"
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
// NVB files of our own saver, and JPEG files of other codings scrambled into NVB form.
std::vector<std::string> Corpus()
{
    std::vector<std::string> files;
    const std::string dir = testenv::MakeScratchDir("nvbrob");
    std::mt19937 random(4);
    std::vector<unsigned char> bgra(37 * 21 * 4);
    // i / 4 is the pixel and % 37 its column: the left 12 columns are flat, the rest noise. Byte
    // 148 is pixel 37, column 0, and gets 80; byte 200 is pixel 50, column 13, and is random.
    for (size_t i = 0; i < bgra.size(); ++i)
        bgra[i] = (unsigned char)((i / 4) % 37 < 12 ? 80 : random());
    for (bool progressive : {false, true})
    {
        std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(37, 21, bgra)};
        GParamSet options;
        options.SetInt("Quality", 75);
        options.SetBool("Progressive", progressive);
        options.SetBool("HoldExif", true);
        const std::string path = dir + (progressive ? "p.nvb" : "b.nvb");
        EXPECT_EQ(fmt_test::EncodeFile(path, ImageFormatNVB, layers, &options), 0);
        files.push_back(testenv::ReadFile(path));
    }
    if (testenv::HaveTool("convert-im6.q16"))
    {
        const std::string pic = dir + "pic.png";
        EXPECT_TRUE(fmt_test::Convert("-seed 8 -size 33x18 plasma:fractal " + fmt_test::Quote(pic)));
        for (const char* args :
             {"-sampling-factor 2x2", "-colorspace Gray -interlace JPEG", "-colorspace CMYK"})
        {
            const std::string path = dir + "x.jpg";
            EXPECT_TRUE(fmt_test::Convert(fmt_test::Quote(pic) + " " + args + " " + fmt_test::Quote(path)));
            std::string bytes = testenv::ReadFile(path);
            // Scrambling depends on the byte's position as well as its value, so p must count from
            // the start of the file.
            for (uint32_t p = 0; p < bytes.size(); ++p)
                bytes[p] = char(GNVBStream::Scramble((unsigned char)bytes[p], p));
            files.push_back(bytes);
        }
    }
    return files;
}

TEST(NVBRobustness, SweepOfCorpusFiles)
{
    for (const std::string& bytes : Corpus())
    {
        ASSERT_GT(bytes.size(), 100u);
        // The undamaged file has to decode, or the sweep would only show that the reader turns
        // away a file it never understood.
        const fmt_test::Decoded d = fmt_test::DecodeBytes(bytes, ImageFormatNVB);
        EXPECT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
        EXPECT_GT(fmt_test::RobustnessSweep(bytes, ImageFormatNVB, "nvb"), 0);
    }
}
} // namespace
