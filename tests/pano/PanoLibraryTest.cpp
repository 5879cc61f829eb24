// The panorama library as the program uses it: loaded from the build folder by its path, driven
// through its table by the C harness, stitching crops of generated photos.
#include "LargestRectangle.h"
#include "OracleTools.h"
#include "PanoHarness.h"
#include "PanoPipeline.h"
#include "PanoRun.h"
#include "TestEnv.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

// Crop depends on this ImageMagick command, so the tests that call Crop ask for it first through
// REQUIRE_TOOLS.
const char* const kConvert = "convert-im6.q16";

// Folds stderr into the output so that a failing command's own message appears in the report; the
// failure is recorded with EXPECT, and the test goes on.
std::string Sh(const std::string& command)
{
    int status = -1;
    std::string out = testenv::RunCommand(command + " 2>&1", &status);
    EXPECT_EQ(status, 0) << command << "\n" << out;
    return out;
}

// A photo-like picture, written as a 24-bit BMP: smooth colour waves with fine grain, and small
// shapes scattered over it, so that it has the corners and blobs a photo has.
void MakePhoto(const std::string& path, int width, int height, int seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    double phase[9];
    for (double& p : phase)
        p = double(random() % 1000) / 159.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                // The waves add up to 120 either side of 128 and the grain to 8, so a sum can
                // reach 256; without the clamp it would not fit a byte.
                const double v = 128 + 60 * std::sin(x / (90.0 + 20 * c) + phase[c]) +
                                 40 * std::sin(y / (70.0 + 15 * c) + phase[3 + c]) +
                                 20 * std::sin((x + y) / 23.0 + phase[6 + c]) + double(random() % 17) - 8;
                rgb[(size_t(y) * width + x) * 3 + c] = uint8_t(std::clamp(v, 0.0, 255.0));
            }
    const int shapes = width * height / 700;
    for (int i = 0; i < shapes; ++i)
    {
        const int cx = int(random() % width), cy = int(random() % height);
        const int rx = 2 + int(random() % 12), ry = 2 + int(random() % 12);
        const bool round = random() % 2;
        const uint8_t colour[3] = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
        for (int y = std::max(0, cy - ry); y <= std::min(height - 1, cy + ry); ++y)
            for (int x = std::max(0, cx - rx); x <= std::min(width - 1, cx + rx); ++x)
            {
                const double dx = double(x - cx) / rx, dy = double(y - cy) / ry;
                if (round && dx * dx + dy * dy > 1)
                    continue;
                std::memcpy(&rgb[(size_t(y) * width + x) * 3], colour, 3);
            }
    }
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored in
    // 16.
    const int stride = (width * 3 + 3) & ~3;
    std::string bmp(54 + size_t(stride) * height, '\0');
    // memcpy because offsets such as 2 and 10 are not aligned for a 32-bit store; BMP fields are
    // little-endian, so this relies on a little-endian machine.
    const auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bmp[at], &v, 4); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, uint32_t(bmp.size()));
    // The pixels begin after the 14-byte file header and the 40-byte info header: 14 + 40 = 54.
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    bmp[26] = 1;
    bmp[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // A positive height means rows from the bottom up, so file row 0 takes the picture's
            // last row; the bytes of a pixel turn from RGB to BGR.
            const uint8_t* p = &rgb[(size_t(height - 1 - y) * width + x) * 3];
            char* d = &bmp[54 + size_t(y) * stride + size_t(x) * 3];
            d[0] = char(p[2]);
            d[1] = char(p[1]);
            d[2] = char(p[0]);
        }
    ASSERT_TRUE(testenv::WriteFile(path, bmp));
}

// Cuts a region with ImageMagick. +repage drops the offset of the crop, so that the options in
// extra, which follow it, work on the cut-out as a picture of its own; TrueColor keeps the file at
// 24 bits without a palette.
void Crop(const std::string& from, const std::string& to, int width, int height, int left, int top,
          const std::string& extra = "")
{
    Sh(std::string(kConvert) + " " + from + " -crop " + std::to_string(width) + "x" + std::to_string(height) +
       "+" + std::to_string(left) + "+" + std::to_string(top) + " +repage " + extra +
       " -type TrueColor BMP3:" + to);
}

// PSNR of the result against a region of the reference, both BGR, over the result's size placed
// at (dx, dy) in the reference; the best over a small search of the placement.
double BestPsnr(const PanoImage& reference, const uint8_t* bgra, int width, int height, int x0, int y0,
                int search)
{
    // Stays 0 when no placement overlaps the reference, which fails the limits the tests set.
    double best = 0;
    for (int dy = -search; dy <= search; ++dy)
        for (int dx = -search; dx <= search; ++dx)
        {
            double sum = 0;
            int64_t count = 0;
            // Every second row and column cuts the work to a quarter at each placement; a search
            // of 12 tries 25 x 25 = 625 of them.
            for (int y = 0; y < height; y += 2)
            {
                const int ry = y + y0 + dy;
                // Result rows beyond the reference are left out of the mean and not counted as
                // errors; the tests check the size separately.
                if (ry < 0 || ry >= reference.height)
                    continue;
                for (int x = 0; x < width; x += 2)
                {
                    const int rx = x + x0 + dx;
                    if (rx < 0 || rx >= reference.width)
                        continue;
                    const uint8_t* r = &reference.bgr[(size_t(ry) * reference.width + rx) * 3];
                    const uint8_t* p = bgra + (size_t(y) * width + x) * 4;
                    for (int c = 0; c < 3; ++c)
                    {
                        const double d = double(r[c]) - p[c];
                        sum += d * d;
                    }
                    count += 3;
                }
            }
            if (count == 0)
                continue;
            const double mse = sum / double(count);
            // Equal pictures would divide by zero and get 99 instead. A mean squared error of
            // about 20.6 gives 35 dB, about 103 gives 28 dB.
            const double psnr = mse <= 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
            best = std::max(best, psnr);
        }
    return best;
}

bool AllOpaque(const HarnessRecord& r)
{
    for (int64_t i = 0; i < int64_t(r.width) * r.height; ++i)
        if (r.pixels[i * 4 + 3] != 255)
            return false;
    return true;
}

class PanoLibrary : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::string path = std::string(PANO_BIN_DIR) + "/libNVPANO.so";
        // Nothing is closed after a test, so later tests in the process get the already loaded
        // library, with whatever static state earlier runs left. RTLD_NOW makes an unresolved
        // function fail here and not in the middle of a stitch.
        m_module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_module, nullptr) << dlerror();
        m_init = reinterpret_cast<InitPanoFunc>(dlsym(m_module, "InitPano"));
        ASSERT_NE(m_init, nullptr);
        m_dir = testenv::MakeScratchDir("pano");
    }
    // The library stays loaded, as in the program: what its start-up made belongs to it.

    void Run(const std::vector<std::string>& files, HarnessRecord& record, bool texts = true)
    {
        std::vector<const char*> names;
        for (const std::string& f : files)
            names.push_back(f.c_str());
        HarnessRun(m_init, names.data(), int(names.size()), texts ? 1 : 0, &record);
    }

    void* m_module = nullptr;
    InitPanoFunc m_init = nullptr;
    std::string m_dir;
};

// Compares areas and not positions, since several rectangles can tie for the largest; a second
// loop then checks that the one found covers set pixels alone.
TEST(LargestRectangle, MatchesAnExhaustiveSearch)
{
    std::mt19937 random(11);
    for (int round = 0; round < 60; ++round)
    {
        const int w = 1 + int(random() % 14);
        const int h = 1 + int(random() % 11);
        std::vector<uint8_t> mask(size_t(w) * h);
        const int density = 40 + int(random() % 60);
        for (uint8_t& m : mask)
            m = int(random() % 100) < density ? 255 : 0;
        int64_t best = 0;
        // Tries each pair of corners, both inclusive, so a single pixel counts as 1 x 1; masks of
        // at most 14 x 11 keep this brute force affordable.
        for (int t = 0; t < h; ++t)
            for (int l = 0; l < w; ++l)
                for (int b = t; b < h; ++b)
                    for (int r = l; r < w; ++r)
                    {
                        bool full = true;
                        for (int y = t; full && y <= b; ++y)
                            for (int x = l; full && x <= r; ++x)
                                full = mask[size_t(y) * w + x] != 0;
                        if (full)
                            best = std::max<int64_t>(best, int64_t(b - t + 1) * (r - l + 1));
                    }
        const MaskRect found = LargestRectangle(mask.data(), w, h, w);
        ASSERT_EQ(int64_t(found.width) * found.height, best) << "round " << round;
        for (int y = found.top; y < found.top + found.height; ++y)
            for (int x = found.left; x < found.left + found.width; ++x)
                ASSERT_NE(mask[size_t(y) * w + x], 0);
    }
    const uint8_t none[4] = {};
    const MaskRect empty = LargestRectangle(none, 2, 2, 2);
    EXPECT_EQ(empty.width * empty.height, 0);
}

TEST(PanoRunText, FillsOnlyNumbers)
{
    PanoFunctions table{};
    PanoRun run(table);
    run.SetText(6001, "Search for overlapping image %d and %d...");
    // With 4 and 5 the first %d becomes 4, %% shrinks to %, the next %d becomes 5, and the last
    // leaves nothing after its space. %s and %n would touch memory if the text reached printf, so
    // they must come out as plain characters.
    run.SetText(6000, "%s %n %d%% %d %d");
    run.SetText(6014, "Crop");
    EXPECT_EQ(run.StepText(6001, 2, 3), "Search for overlapping image 2 and 3...");
    // Anything but "%d" stays as it is; a third "%d" gets no number.
    EXPECT_EQ(run.StepText(6000, 4, 5), "%s %n 4% 5 ");
    EXPECT_EQ(run.StepText(6014, 1, 2), "Crop");
    // Id 6004 was not registered in this run and gives an empty text.
    EXPECT_EQ(run.StepText(6004, 1, 2), "");
}

TEST_F(PanoLibrary, ExportsOnlyInitPano)
{
    REQUIRE_TOOLS("nm");
    const std::string out =
        testenv::RunCommand("nm -D --defined-only " + std::string(PANO_BIN_DIR) + "/libNVPANO.so");
    std::vector<std::string> names;
    size_t at = 0;
    while (at < out.size())
    {
        const size_t end = out.find('\n', at);
        // nm prints address, type letter and name. For a last line without a newline end is npos,
        // and substr then takes what is left.
        const std::string line = out.substr(at, end - at);
        at = end == std::string::npos ? out.size() : end + 1;
        const size_t space = line.rfind(' ');
        // T marks a global code symbol; the letter stands just before the last space. Other kinds
        // of symbols are not compared.
        if (space != std::string::npos && line.size() > space + 1 && line[space - 1] == 'T')
            names.push_back(line.substr(space + 1));
    }
    EXPECT_EQ(names, std::vector<std::string>{"InitPano"}) << out;
}

TEST_F(PanoLibrary, ShiftedCropsStitchBackToThePhoto)
{
    REQUIRE_TOOLS(kConvert);
    const std::string photo = m_dir + "photo.bmp";
    MakePhoto(photo, 1500, 420, 3);
    const std::string a = m_dir + "a.bmp", b = m_dir + "b.bmp", c = m_dir + "c.bmp";
    // Neighbours overlap by 210 columns (640 - 430), and the last crop ends at 860 + 640 = 1500,
    // the photo's full width.
    Crop(photo, a, 640, 420, 0, 0);
    Crop(photo, b, 640, 420, 430, 0);
    Crop(photo, c, 640, 420, 860, 0);

    HarnessRecord record{};
    Run({a, b, c}, record);
    ASSERT_EQ(record.accepted, 3);
    ASSERT_EQ(record.stitched, 1);
    EXPECT_NEAR(record.width, 1500, 2);
    EXPECT_NEAR(record.height, 420, 2);
    PanoImage reference;
    ASSERT_TRUE(ReadPanoImage(photo, reference));
    // The size may be off by two pixels; a search of 3 takes up the shift that goes with it.
    const double psnr = BestPsnr(reference, record.pixels, record.width, record.height, 0, 0, 3);
    EXPECT_GE(psnr, 35.0);
    EXPECT_TRUE(AllOpaque(record));

    // The calls came on the caller's thread and only inside the library's entries.
    EXPECT_EQ(record.wrongThread, 0);
    EXPECT_EQ(record.outsideEntry, 0);
    EXPECT_EQ(record.resetCalls, 1);
    EXPECT_GT(record.progressCalls, 0);
    EXPECT_EQ(record.positionBack, 0);
    EXPECT_EQ(record.positionPastMaximum, 0);
    EXPECT_EQ(record.lastPosition, record.lastMaximum);
    HarnessFree(&record);
}

TEST_F(PanoLibrary, TurnedViewsStitchOnACylinder)
{
    REQUIRE_TOOLS(kConvert);
    // Three views a turning camera takes of a cylinder 2400 pixels round 60 degrees each.
    const std::string photo = m_dir + "wide.bmp";
    MakePhoto(photo, 2400, 560, 8);
    const int fov = 60;
    const int viewWidth = 1000;
    const int offsets[3] = {0, 700, 1400};
    std::vector<std::string> views;
    for (int i = 0; i < 3; ++i)
    {
        views.push_back(m_dir + "view" + std::to_string(i) + ".bmp");
        Crop(photo, views.back(), viewWidth, 560, offsets[i], 0,
             "-virtual-pixel black -distort Cylinder2Plane " + std::to_string(fov));
    }
    // What the views see of the cylinder: the plane of width w shows the angle 2 atan(w / 2f).
    const double f = viewWidth / (fov * M_PI / 180);
    // With f about 954.9, half a view covers 954.9 x atan(500 / 954.9), about 461 cylinder pixels
    // instead of 500, so the union runs from 39 to 2361 and is 2322 wide.
    const int seen = int(std::lround(f * std::atan(viewWidth / 2.0 / f)));
    const int unionLeft = viewWidth / 2 - seen;
    const int unionWidth = offsets[2] + viewWidth / 2 + seen - unionLeft;

    HarnessRecord record{};
    Run(views, record);
    ASSERT_EQ(record.stitched, 1);
    EXPECT_NEAR(record.width, unionWidth, unionWidth / 100.0);
    PanoImage reference;
    ASSERT_TRUE(ReadPanoImage(photo, reference));
    // Assumes equal strips cut off above and below; the search of 12 pixels takes up the
    // difference.
    const int top = (560 - record.height) / 2;
    const double psnr = BestPsnr(reference, record.pixels, record.width, record.height, unionLeft, top, 12);
    // Lower than for plain crops, as Cylinder2Plane has already resampled the views once.
    EXPECT_GE(psnr, 28.0);
    EXPECT_TRUE(AllOpaque(record));
    EXPECT_EQ(record.wrongThread, 0);
    EXPECT_EQ(record.outsideEntry, 0);
    HarnessFree(&record);
}

TEST_F(PanoLibrary, StatusTextsAreTheRegisteredOnesFilledIn)
{
    REQUIRE_TOOLS(kConvert);
    const std::string photo = m_dir + "photo.bmp";
    MakePhoto(photo, 900, 300, 5);
    const std::string a = m_dir + "a.bmp", b = m_dir + "b.bmp";
    Crop(photo, a, 520, 300, 0, 0);
    Crop(photo, b, 520, 300, 380, 0);
    HarnessRecord record{};
    Run({a, b}, record);
    ASSERT_EQ(record.stitched, 1);
    // The registered texts with the numbers of two images put in. The loop checks membership and
    // not order; the first text alone has a fixed place.
    const std::vector<std::string> allowed = {"Reshape image 1 ...",
                                              "Reshape image 2 ...",
                                              "Search for overlapping image 1 and 2...",
                                              "Estimate focal length...",
                                              "Fade 1 and 2...",
                                              "Detail adjustment image 1 and 2...",
                                              "Prepare panorama",
                                              "Crop"};
    for (int i = 0; i < record.textCount; ++i)
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), record.texts[i]), allowed.end())
            << record.texts[i];
    // A run without texts fails here too: the loop above passes, but texts[0] is then the empty
    // string of the wiped record.
    EXPECT_STREQ(record.texts[0], "Prepare panorama");
    HarnessFree(&record);

    // Without registered texts the library shows none.
    HarnessRecord silent{};
    Run({a, b}, silent, false);
    EXPECT_EQ(silent.stitched, 1);
    EXPECT_EQ(silent.statusCalls, 0);
    HarnessFree(&silent);
}

TEST_F(PanoLibrary, ACancelIsAnsweredAtOnce)
{
    REQUIRE_TOOLS(kConvert);
    // Large enough that the pipeline is still busy when the cancel comes.
    const std::string photo = m_dir + "big.bmp";
    MakePhoto(photo, 4000, 2000, 9);
    const std::string a = m_dir + "a.bmp", b = m_dir + "b.bmp";
    Crop(photo, a, 2400, 2000, 0, 0);
    Crop(photo, b, 2400, 2000, 1600, 0);
    HarnessRecord record{};
    // Set before Run because HarnessRun keeps this one field of the record.
    record.cancelFromPoll = 3;
    Run({a, b}, record);
    EXPECT_EQ(record.stitched, 0);
    EXPECT_GE(record.cancelPolls, 3);
    // Stays 0 if no cancel was answered, so it has meaning together with the poll count checked
    // above.
    EXPECT_LT(record.cancelAnswerSeconds, 0.5);
    EXPECT_EQ(record.wrongThread, 0);
    EXPECT_EQ(record.outsideEntry, 0);
    HarnessFree(&record);
}

TEST_F(PanoLibrary, RefusesWhatIsNoPicture)
{
    const std::string junk = m_dir + "junk.bmp";
    // Has the BM mark but ends after 22 bytes, well short of a 54-byte header.
    ASSERT_TRUE(testenv::WriteFile(junk, "BM not a bitmap at all"));
    // A header that claims 100000 x 100000 pixels: refused before anything is allocated.
    std::string huge(54, '\0');
    huge[0] = 'B';
    huge[1] = 'M';
    const auto put32 = [&](int at, uint32_t v) { std::memcpy(&huge[at], &v, 4); };
    put32(10, 54);
    put32(14, 40);
    // 100000 x 100000 x 3 bytes would be 30 GB, while the file holds the header alone.
    put32(18, 100000);
    put32(22, 100000);
    huge[26] = 1;
    huge[28] = 24;
    const std::string big = m_dir + "huge.bmp";
    ASSERT_TRUE(testenv::WriteFile(big, huge));
    PanoImage image;
    EXPECT_FALSE(ReadPanoImage(big, image));
    EXPECT_FALSE(ReadPanoImage(junk, image));
    EXPECT_FALSE(ReadPanoImage(m_dir + "missing.bmp", image));

    HarnessRecord missing{};
    Run({m_dir + "missing.bmp"}, missing);
    EXPECT_EQ(missing.accepted, 0);
    HarnessRecord record{};
    Run({junk, big}, record);
    // AddImage accepts both files without judging their content, and Stitch is what fails; the
    // missing file above is refused at once, so Stitch is not called for it.
    EXPECT_EQ(record.accepted, 2);
    EXPECT_EQ(record.stitched, 0);
    EXPECT_EQ(record.outsideEntry, 0);
}

} // namespace
