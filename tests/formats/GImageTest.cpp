/*
 * Drives GImage with small files in scratch folders and checks which format it settles on, which
 * result codes it returns and what it leaves behind after a failure. Some tests go through the
 * fmt_test helpers, which hand back results as plain values. Others hold a GImage made by a
 * GImageLoaderPool, where ReadHeader comes first, then a pixel buffer is attached to the layer
 * description, then Decode. Saving is judged from the folder itself: old content, number of files
 * and permission bits.
 */
#include "GImage.h"
#include "FormatTestSupport.h"
#include "GImageLoader.h"
#include "GImageLoaderPPM.h"
#include "GImageLoaderPool.h"
#include "GImageLoaderRAS.h"
#include "GProgressListener.h"
#include "TestEnv.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace
{
// A 3x2 binary pixmap: red, green, blue / white, black, grey.
const std::string kPPM =
    std::string("P6\n3 2\n255\n") +
    std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff\x00\x00\x00\x80\x80\x80", 18);

// Entries starting with a dot are skipped, which leaves out the folder's own "." and ".." links. A
// folder that cannot be opened counts as 0.
int CountFiles(const std::string& dir)
{
    int n = 0;
    if (DIR* d = opendir(dir.c_str()))
    {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                ++n;
        closedir(d);
    }
    return n;
}

class CountingListener : public GProgressListener
{
  public:
    void progressBegin(int) override { ++begins; }
    bool progressStep(int) override { return ++steps, true; }
    void progressEnd() override { ++ends; }
    int begins = 0, steps = 0, ends = 0;
};

TEST(GImage, AFileWithAnUnknownExtensionIsFoundByProbing)
{
    std::string path = testenv::MakeScratchDir() + "picture.dat";
    testenv::WriteFile(path, kPPM);
    fmt_test::Decoded d = fmt_test::DecodeFile(path);
    ASSERT_TRUE(d.Ok()) << int(d.headerResult) << " " << int(d.decodeResult);
    EXPECT_EQ(d.format, ImageFormatPPM);
    ASSERT_EQ(d.layers.size(), 1u);
    EXPECT_EQ(d.layers[0].desc.width, 3u);
    EXPECT_EQ(d.layers[0].desc.height, 2u);
    // The format keeps no alpha: every pixel comes out opaque.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(d.layers[0].pixels[i * 4 + 3], 255);
    EXPECT_EQ(d.layers[0].pixels[2], 255); // red of the first pixel (B, G, R, A)
}

TEST(GImage, AnExtensionThatNamesAFormatIsNeverTriedWithAnother)
{
    std::string path = testenv::MakeScratchDir() + "picture.ras";
    testenv::WriteFile(path, kPPM);
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    // The content is a valid PPM, so success here would mean that PPM was tried after RAS.
    unsigned char result = image->ReadHeader(path.c_str(), nullptr);
    EXPECT_NE(result, 0);
    EXPECT_EQ(image->GetFormat(), ImageFormatRAS);
    EXPECT_TRUE(image->GetLayerDescs().empty());
}

TEST(GImage, AFailedProbeLeavesNoLayerBehind)
{
    std::string path = testenv::MakeScratchDir() + "noise.dat";
    testenv::WriteFile(path, std::string(4000, '\x5a'));
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    // 30 is the result when no loader takes the data. A file that does not exist gives 1 instead,
    // whether its extension names a format or not, as the last two checks show.
    EXPECT_EQ(image->ReadHeader(path.c_str(), nullptr), 30);
    EXPECT_TRUE(image->GetLayerDescs().empty());
    EXPECT_EQ(image->GetFormat(), 0);
    EXPECT_EQ(image->ReadHeader((testenv::MakeScratchDir() + "missing.ppm").c_str(), nullptr), 1);
    EXPECT_EQ(image->ReadHeader((testenv::MakeScratchDir() + "missing.dat").c_str(), nullptr), 1);
}

TEST(GImage, EncodeReplacesTheFileOnlyWhenTheSaverSucceeded)
{
    std::string dir = testenv::MakeScratchDir();
    std::string path = dir + "out.ppm";
    testenv::WriteFile(path, "original");
    // A mode set by hand lets the check after the successful save tell a kept mode from the
    // default of a new file.
    chmod(path.c_str(), 0640);

    // Two layers for a one-layer format: refused, the old file stays as it was, nothing left over.
    std::vector<fmt_test::Layer> two = {fmt_test::MakeLayer(2, 2, std::vector<unsigned char>(16, 9)),
                                        fmt_test::MakeLayer(2, 2, std::vector<unsigned char>(16, 9))};
    EXPECT_EQ(fmt_test::EncodeFile(path, ImageFormatPPM, two), 6);
    EXPECT_EQ(testenv::ReadFile(path), "original");
    EXPECT_EQ(CountFiles(dir), 1);

    std::vector<fmt_test::Layer> one = {fmt_test::MakeLayer(2, 2, std::vector<unsigned char>(16, 9))};
    // The buffer still holds four bytes per pixel; the declared depth alone gets the save refused
    // with 7.
    one[0].desc.bitsPerPixel = 24;
    EXPECT_EQ(fmt_test::EncodeFile(path, ImageFormatPPM, one), 7);
    EXPECT_EQ(testenv::ReadFile(path), "original");

    one[0].desc.bitsPerPixel = 32;
    ASSERT_EQ(fmt_test::EncodeFile(path, ImageFormatPPM, one), 0);
    EXPECT_EQ(testenv::ReadFile(path).substr(0, 2), "P6");
    EXPECT_EQ(CountFiles(dir), 1);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A folder that does not exist: a stream error, not a crash.
    EXPECT_EQ(fmt_test::EncodeFile(dir + "none/out.ppm", ImageFormatPPM, one), 1);
}

TEST(GImage, TellsTheListenerWhenEveryDecodeAndEncodeEnds)
{
    std::string dir = testenv::MakeScratchDir();
    std::string path = dir + "in.ppm";
    testenv::WriteFile(path, kPPM);
    GImageLoaderPool pool;
    CountingListener listener;
    std::unique_ptr<GImage> image(pool.NewImage());
    image->SetProgressListener(&listener);
    ASSERT_EQ(image->ReadHeader(path.c_str(), nullptr), 0);
    // 3 x 2 pixels at 4 bytes each make 24 bytes. The description only points at this buffer, so
    // it has to outlive both Decode and the Encode that reads it back.
    std::vector<unsigned char> pixels(3 * 2 * 4);
    image->GetLayerDescs()[0].bitsPerPixel = 32;
    image->GetLayerDescs()[0].pixels = pixels.data();
    ASSERT_EQ(image->Decode(path.c_str()), 0);
    EXPECT_EQ(listener.ends, 1);
    ASSERT_EQ(image->Encode((dir + "out.ppm").c_str()), 0);
    EXPECT_EQ(listener.ends, 2);
    // A decode that cannot open its file still reports an end. The listener is the same
    // throughout, so its count goes from 2 to 3.
    EXPECT_EQ(image->Decode((dir + "gone.ppm").c_str()), 1);
    EXPECT_EQ(listener.ends, 3);
}
} // namespace
