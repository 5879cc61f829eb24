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
std::string U32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16 & 0xff), char(v >> 8 & 0xff), char(v & 0xff)};
}

std::string RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& b : bytes)
        b = char(random());
    return bytes;
}

// Few colours in runs, so that both the palette and the run-length forms have something to do.
std::string Ppm(uint32_t width, uint32_t height, unsigned seed, int colours)
{
    std::mt19937 random(seed);
    const std::string palette = RandomBytes(size_t(colours) * 3, seed + 1);
    std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (uint32_t i = 0; i < width * height;)
    {
        const std::string colour = palette.substr(random() % colours * 3, 3);
        for (uint32_t n = 1 + random() % 5; n > 0 && i < width * height; --n, ++i)
            out += colour;
    }
    return out;
}

// Run-length coding of the whole pixel stream, runs going on across row ends.
std::string SunRle(const std::string& data)
{
    std::string out;
    for (size_t i = 0; i < data.size();)
    {
        const unsigned char v = data[i];
        size_t n = 1;
        while (i + n < data.size() && static_cast<unsigned char>(data[i + n]) == v && n < 256)
            ++n;
        if (n >= 3)
            out += {char(128), char(n - 1), char(v)};
        else if (v == 128)
            for (size_t k = 0; k < n; ++k)
                out += {char(128), char(0)};
        else
            out.append(n, char(v));
        i += n;
    }
    return out;
}

std::vector<std::string> Corpus()
{
    std::vector<std::string> files;
    const std::string dir = testenv::MakeScratchDir("rascorpus");
    testenv::WriteFile(dir + "true.ppm", Ppm(13, 7, 1, 300));
    testenv::WriteFile(dir + "pal.ppm", Ppm(19, 6, 2, 12));
    testenv::WriteFile(dir + "bits.pbm", "P4\n23 5\n" + RandomBytes(15, 3));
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
        if (status == 0)
            files.push_back(testenv::ReadFile(dir + char('a' + index) + ".ras"));
        ++index;
    }
    // A 24-bit run-length file and one without a colour map, made here.
    std::string rows;
    for (int y = 0; y < 6; ++y)
        rows += std::string(size_t(y + 1) * 3, char(y * 40)) + RandomBytes(size_t(33 - (y + 1) * 3) + 1, y);
    const std::string coded = SunRle(rows);
    files.push_back(U32(0x59A66A95) + U32(11) + U32(6) + U32(24) + U32(uint32_t(coded.size())) + U32(2) +
                    U32(0) + U32(0) + coded);
    files.push_back(U32(0x59A66A95) + U32(9) + U32(4) + U32(8) + U32(40) + U32(1) + U32(0) + U32(0) +
                    RandomBytes(40, 7));
    return files;
}

TEST(RASRobustness, DamagedFilesEndInAResultCode)
{
    const std::vector<std::string> files = Corpus();
    ASSERT_GE(files.size(), 2u);
    for (const std::string& bytes : files)
    {
        ASSERT_GE(bytes.size(), 32u);
        EXPECT_TRUE(fmt_test::DecodeBytes(bytes, ImageFormatRAS).Ok());
        EXPECT_GT(fmt_test::RobustnessSweep(bytes, ImageFormatRAS, "ras"), 0);
    }
}

TEST(RASRobustness, DamagedFilesGivePreviewsOrResultCodes)
{
    std::mt19937 random(5);
    for (const std::string& bytes : Corpus())
    {
        for (int i = 0; i < 150; ++i)
        {
            std::string data = i < 50 ? bytes.substr(0, random() % bytes.size()) : bytes;
            if (i >= 50)
                for (int f = 0; f < 3; ++f)
                    data[random() % std::min<size_t>(data.size(), i % 2 ? 40 : data.size())] = char(random());
            GImageLoaderPool pool;
            std::unique_ptr<GImage> image(pool.NewImage());
            std::vector<unsigned char> box(7 * 5 * 4);
            GPreviewRequest request;
            request.maxWidth = 7;
            request.maxHeight = 5;
            request.pixels = box.data();
            GMemStream stream(data.data(), int(data.size()), GStream::AccessRead);
            const unsigned char result = image->ReadHeaderFromStream(stream, ImageFormatRAS, &request);
            if (result == 0)
            {
                EXPECT_TRUE(request.width >= 1 && request.width <= 7 && request.height >= 1 &&
                            request.height <= 5);
            }
        }
    }
}
} // namespace
