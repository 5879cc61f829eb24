// Damaged JPEG files through the lossless transforms, in memory and in place on disk: every case
// must end with a result, never a crash, an overrun or a hang, and the in-place transform must
// keep a file it could not transform.
#include "FormatTestSupport.h"
#include "JpegMemory.h"
#include "OracleTools.h"
#include "TestEnv.h"
#include "TransformJpegFileInPlace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace
{
using testenv::ReadFile;
using testenv::RunCommand;
using testenv::WriteFile;

std::string Ppm(int width, int height)
{
    std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            out += char(x * 7 + y);
            out += char(y * 11 ^ x);
            out += char((x + y) * 5);
        }
    return out;
}

std::string Cjpeg(const std::string& dir, const std::string& args, int width, int height)
{
    static int counter = 0;
    const std::string ppm = dir + "in" + std::to_string(++counter) + ".ppm";
    const std::string jpg = ppm + ".jpg";
    WriteFile(ppm, Ppm(width, height));
    RunCommand("cjpeg " + args + " -outfile " + fmt_test::Quote(jpg) + " " + fmt_test::Quote(ppm));
    return ReadFile(jpg);
}

void PutU16(std::string& s, unsigned v)
{
    s += char(v & 0xff);
    s += char(v >> 8);
}

void PutU32(std::string& s, uint32_t v)
{
    PutU16(s, v & 0xffff);
    PutU16(s, v >> 16);
}

void Entry(std::string& s, unsigned tag, unsigned type, uint32_t value)
{
    PutU16(s, tag);
    PutU16(s, type);
    PutU32(s, 1);
    PutU32(s, value);
}

// The JPEG with its JFIF marker replaced by an EXIF block (size entries and a thumbnail), so that
// damage reaches the EXIF rewrite too.
std::string WithExif(const std::string& jpeg, const std::string& thumbnail)
{
    std::string t = "II";
    PutU16(t, 42);
    PutU32(t, 8);
    PutU16(t, 1);
    Entry(t, 34665, 4, 26);
    PutU32(t, 26 + 2 + 24 + 4);
    PutU16(t, 2);
    Entry(t, 40962, 3, 37);
    Entry(t, 40963, 3, 23);
    PutU32(t, 0);
    const uint32_t thumbnailAt = 56 + 2 + 24 + 4;
    PutU16(t, 2);
    Entry(t, 513, 4, thumbnailAt);
    Entry(t, 514, 4, uint32_t(thumbnail.size()));
    PutU32(t, 0);
    const std::string data = std::string("Exif\0\0", 6) + t + thumbnail;
    const size_t length = data.size() + 2;
    const size_t jfifEnd = 4 + (size_t((unsigned char)jpeg[4]) << 8 | (unsigned char)jpeg[5]);
    return jpeg.substr(0, 2) + "\xff\xe1" + char(length >> 8) + char(length & 0xff) + data +
           jpeg.substr(jfifEnd);
}

std::vector<std::string> Corpus()
{
    const std::string dir = testenv::MakeScratchDir("corpus");
    const std::string thumbnail = Cjpeg(dir, "-sample 2x2 -quality 50", 16, 12);
    std::vector<std::string> files = {
        Cjpeg(dir, "-sample 2x2", 37, 23),
        Cjpeg(dir, "-sample 1x1 -progressive", 29, 17),
        Cjpeg(dir, "-grayscale -restart 1", 21, 40),
        Cjpeg(dir, "-sample 2x1 -arithmetic", 33, 19),
        WithExif(Cjpeg(dir, "-sample 2x2 -quality 60", 37, 23), thumbnail),
    };
    for (const std::string& f : files)
        EXPECT_GT(f.size(), 100u);
    return files;
}

// Cut at many lengths, then single bytes changed at random places.
std::vector<std::string> Damaged(const std::string& bytes, unsigned seed)
{
    std::vector<std::string> cases;
    const size_t step = bytes.size() / 60 + 1;
    for (size_t n = 0; n < bytes.size(); n += step)
        cases.push_back(bytes.substr(0, n));
    std::mt19937 random(seed);
    for (int i = 0; i < 250; ++i)
    {
        std::string bad = bytes;
        const int flips = 1 + int(random() % 3);
        for (int k = 0; k < flips; ++k)
        {
            // Half of the damage goes into the headers, where it does the most harm.
            const size_t limit = random() % 2 ? std::min<size_t>(bad.size(), 700) : bad.size();
            bad[random() % limit] = char(random());
        }
        cases.push_back(bad);
    }
    return cases;
}

TEST(JpegTransformRobustness, DamagedDataInMemory)
{
    REQUIRE_TOOLS("cjpeg");
    int cases = 0, results = 0;
    unsigned seed = 1;
    for (const std::string& file : Corpus())
        for (const std::string& bad : Damaged(file, seed++))
        {
            unsigned long length = bad.size();
            const JpegTransform code = JpegTransform(1 + cases % 7);
            unsigned char* out =
                JpegLosslessTransform(reinterpret_cast<const unsigned char*>(bad.data()), length, code);
            if (out)
            {
                // What comes out is a whole JPEG again.
                ASSERT_GE(length, 4u);
                EXPECT_EQ(out[0], 0xff);
                EXPECT_EQ(out[1], 0xd8);
                ++results;
                std::free(out);
            }
            ++cases;
        }
    EXPECT_GT(cases, 1000);
    EXPECT_GT(results, 0);
}

TEST(JpegTransformRobustness, DamagedFilesInPlace)
{
    REQUIRE_TOOLS("cjpeg");
    const std::string dir = testenv::MakeScratchDir("inplace");
    const std::string path = dir + "photo.jpg";
    int cases = 0, kept = 0;
    unsigned seed = 100;
    for (const std::string& file : Corpus())
    {
        const std::vector<std::string> damaged = Damaged(file, seed++);
        for (size_t i = 0; i < damaged.size(); i += 5)
        {
            ASSERT_TRUE(WriteFile(path, damaged[i]));
            const JpegTransform code = JpegTransform(1 + cases % 7);
            if (!TransformJpegFileInPlace(GString(path.c_str()), code))
            {
                ASSERT_EQ(ReadFile(path), damaged[i]) << "a file that was not transformed stays as it was";
                ++kept;
            }
            ++cases;
        }
    }
    EXPECT_GT(kept, 0);
    // No temporary file is ever left behind.
    int entries = 0;
    if (DIR* d = opendir(dir.c_str()))
    {
        while (dirent* e = readdir(d))
            entries += e->d_name[0] != '.';
        closedir(d);
    }
    EXPECT_EQ(entries, 1);
}

// A frame header claiming a huge picture over a few bytes of data must fail at once instead of
// taking gigabytes for coefficient arrays.
TEST(JpegTransformRobustness, HugeFrameOverTinyFileFails)
{
    REQUIRE_TOOLS("cjpeg");
    const std::string dir = testenv::MakeScratchDir("huge");
    std::string jpeg = Cjpeg(dir, "-sample 1x1", 16, 16);
    // The frame header: FF C0, length, precision, height, width.
    const size_t sof = jpeg.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    jpeg[sof + 5] = char(0xea);
    jpeg[sof + 6] = char(0x60); // 60000 rows
    jpeg[sof + 7] = char(0xea);
    jpeg[sof + 8] = char(0x60); // 60000 columns
    const auto start = std::chrono::steady_clock::now();
    unsigned long length = jpeg.size();
    EXPECT_EQ(
        JpegLosslessTransform(reinterpret_cast<const unsigned char*>(jpeg.data()), length, JpegRotate90),
        nullptr);
    const std::string path = dir + "huge.jpg";
    WriteFile(path, jpeg);
    EXPECT_FALSE(TransformJpegFileInPlace(GString(path.c_str()), JpegRotate90));
    EXPECT_EQ(ReadFile(path), jpeg);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// A progressive file whose last scan repeats thousands of times keeps the decoder busy with
// every repeat; past the scan limit it is taken as damaged.
TEST(JpegTransformRobustness, EndlessScansFail)
{
    REQUIRE_TOOLS("cjpeg");
    const std::string dir = testenv::MakeScratchDir("scans");
    const std::string jpeg = Cjpeg(dir, "-sample 1x1 -progressive", 64, 64);
    const size_t lastScan = jpeg.rfind("\xff\xda");
    ASSERT_NE(lastScan, std::string::npos);
    const std::string scan = jpeg.substr(lastScan, jpeg.size() - 2 - lastScan);
    std::string many = jpeg.substr(0, jpeg.size() - 2);
    for (int i = 0; i < 1500; ++i)
        many += scan;
    many += "\xff\xd9";
    unsigned long length = many.size();
    EXPECT_EQ(
        JpegLosslessTransform(reinterpret_cast<const unsigned char*>(many.data()), length, JpegRotate180),
        nullptr);
    // The same file with a few repeats is still transformed.
    std::string few = jpeg.substr(0, jpeg.size() - 2) + scan + scan + "\xff\xd9";
    length = few.size();
    unsigned char* out =
        JpegLosslessTransform(reinterpret_cast<const unsigned char*>(few.data()), length, JpegRotate180);
    EXPECT_NE(out, nullptr);
    std::free(out);
}
} // namespace
