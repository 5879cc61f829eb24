#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoaderPool.h"
#include "GMemStream.h"
#include "GPreviewRequest.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
std::string U16(uint32_t v)
{
    return {char(v >> 8 & 0xff), char(v & 0xff)};
}
std::string U32(uint32_t v)
{
    return U16(v >> 16) + U16(v & 0xffff);
}

std::string RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& b : bytes)
        b = char(random());
    return bytes;
}

// Few colours in runs, so that the byte-run coder has repeats and literals to write.
std::string Ppm(uint32_t width, uint32_t height, unsigned seed, int colours)
{
    std::mt19937 random(seed);
    const std::string palette = RandomBytes(size_t(colours) * 3, seed + 1);
    std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (uint32_t i = 0; i < width * height;)
    {
        const std::string colour = palette.substr(random() % colours * 3, 3);
        for (uint32_t n = 1 + random() % 6; n > 0 && i < width * height; --n, ++i)
            out += colour;
    }
    return out;
}

std::string ByteRun(const std::string& row)
{
    std::string out;
    size_t i = 0;
    while (i < row.size())
    {
        size_t run = 1;
        while (i + run < row.size() && row[i + run] == row[i] && run < 128)
            ++run;
        if (run >= 3)
        {
            out += {char(257 - run), row[i]};
            i += run;
            continue;
        }
        size_t start = i, n = 0;
        while (i < row.size() && n < 128 &&
               !(i + 2 < row.size() && row[i] == row[i + 1] && row[i] == row[i + 2]))
        {
            ++i;
            ++n;
        }
        out += char(n - 1);
        out += row.substr(start, n);
    }
    return out;
}

std::string Chunk(const std::string& id, const std::string& data)
{
    return id + U32(uint32_t(data.size())) + data + (data.size() & 1 ? std::string(1, '\0') : "");
}

std::string Bmhd(uint32_t width, uint32_t height, int planes, int compression, int masking)
{
    return U16(width) + U16(height) + U16(0) + U16(0) + char(planes) + char(masking) + char(compression) +
           char(0) + U16(0) + char(10) + char(11) + U16(width) + U16(height);
}

std::string Form(const std::string& type, const std::string& chunks)
{
    return "FORM" + U32(uint32_t(4 + chunks.size())) + type + chunks;
}

std::vector<std::string> Corpus()
{
    std::vector<std::string> files;
    const std::string dir = testenv::MakeScratchDir("lbmcorpus");
    testenv::WriteFile(dir + "pal.ppm", Ppm(17, 9, 1, 20));
    testenv::WriteFile(dir + "few.ppm", Ppm(21, 6, 2, 6));
    testenv::WriteFile(dir + "true.ppm", Ppm(11, 5, 3, 400));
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
        if (status == 0)
            files.push_back(bytes);
    }
    // Chunky rows of odd width, coded, after a chunk of no interest; and bitplanes with a mask.
    std::string chunky;
    for (int y = 0; y < 6; ++y)
        chunky += ByteRun(std::string(size_t(y) + 1, char(y)) + RandomBytes(size_t(13 - y - 1) + 1, y));
    files.push_back(Form("PBM ", Chunk("BMHD", Bmhd(13, 6, 8, 1, 0)) + Chunk("CRNG", "abc") +
                                     Chunk("CMAP", RandomBytes(30, 4)) + Chunk("BODY", chunky)));
    std::string masked;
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
    for (const std::string& bytes : files)
    {
        EXPECT_TRUE(fmt_test::DecodeBytes(bytes, ImageFormatLBM).Ok());
        EXPECT_GT(fmt_test::RobustnessSweep(bytes, ImageFormatLBM, "iff"), 0);
    }
}

TEST(LBMRobustness, DamagedFilesGivePreviewsOrResultCodes)
{
    std::mt19937 random(5);
    for (const std::string& bytes : Corpus())
    {
        for (int i = 0; i < 150; ++i)
        {
            std::string data = i < 50 ? bytes.substr(0, random() % bytes.size()) : bytes;
            if (i >= 50)
                for (int f = 0; f < 3; ++f)
                    data[random() % std::min<size_t>(data.size(), i % 2 ? 48 : data.size())] = char(random());
            GImageLoaderPool pool;
            std::unique_ptr<GImage> image(pool.NewImage());
            std::vector<unsigned char> box(7 * 5 * 4);
            GPreviewRequest request;
            request.maxWidth = 7;
            request.maxHeight = 5;
            request.pixels = box.data();
            GMemStream stream(data.data(), int(data.size()), GStream::AccessRead);
            const unsigned char result = image->ReadHeaderFromStream(stream, ImageFormatLBM, &request);
            if (result == 0)
            {
                EXPECT_TRUE(request.width >= 1 && request.width <= 7 && request.height >= 1 &&
                            request.height <= 5);
            }
        }
    }
}
} // namespace
