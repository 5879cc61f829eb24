#include "ExifTags.h"
#include "FormatTestSupport.h"
#include "GImage.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderNVB.h"
#include "GImageLoaderPool.h"
#include "GMemStream.h"
#include "GNVBStream.h"
#include "GParamSet.h"
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using fmt_test::Quote;

// Noise with flat patches: a file of well over 64 KiB, so positions beyond 65535 (where p * p
// leaves 32 bits) are scrambled too.
std::vector<unsigned char> Picture(uint32_t width, uint32_t height)
{
    std::mt19937 random(3);
    std::vector<unsigned char> bgra(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            unsigned char* p = &bgra[(size_t(y) * width + x) * 4];
            const bool flat = (x / 40 + y / 40) % 3 == 0;
            p[0] = flat ? 200 : (unsigned char)random();
            p[1] = flat ? 40 : (unsigned char)random();
            p[2] = flat ? 90 : (unsigned char)(y * 2);
            p[3] = 255;
        }
    return bgra;
}

// The value the scrambling mixes in besides the key, for the byte at position p.
unsigned char Square(uint32_t p)
{
    return (unsigned char)((p * p) >> 8);
}

std::string Unscrambled(const std::string& stored)
{
    std::string copy = stored;
    GMemStream inner(copy.data(), int(copy.size()), GStream::AccessRead);
    GNVBStream stream(inner, GStream::AccessRead);
    std::string plain(copy.size(), '\0');
    EXPECT_EQ(stream.Read(plain.data(), int(plain.size())), int(plain.size()));
    return plain;
}

struct Options
{
    int quality;
    bool progressive;
};

// Saved as NVB and as JPEG with the same options, the NVB file is the JPEG file with each byte
// turned by the position's key character and square: NOT(byte) XOR key XOR square. The key is the
// program's secret, but its period of 28 shows: XOR-ing the mixed values 28 bytes apart leaves
// only the two squares. Both files decode to the same pixels.
TEST(NvbFormat, SavedFileIsTheScrambledJpegAndReadsBackTheSame)
{
    const std::string dir = testenv::MakeScratchDir("nvb");
    const uint32_t w = 400, h = 300;
    for (const Options& o : {Options{95, false}, Options{80, true}})
    {
        SCOPED_TRACE("quality " + std::to_string(o.quality) + (o.progressive ? " progressive" : ""));
        GParamSet options;
        options.SetInt("Quality", o.quality);
        options.SetBool("Progressive", o.progressive);
        options.SetBool("HoldExif", true);
        std::vector<fmt_test::Layer> a{fmt_test::MakeLayer(w, h, Picture(w, h))};
        std::vector<fmt_test::Layer> b{fmt_test::MakeLayer(w, h, Picture(w, h))};
        ASSERT_EQ(fmt_test::EncodeFile(dir + "pic.nvb", ImageFormatNVB, a, &options, 72, 72), 0);
        ASSERT_EQ(fmt_test::EncodeFile(dir + "pic.jpg", ImageFormatJPG, b, &options, 72, 72), 0);
        const std::string nvb = testenv::ReadFile(dir + "pic.nvb");
        const std::string jpg = testenv::ReadFile(dir + "pic.jpg");
        ASSERT_EQ(nvb.size(), jpg.size());
        ASSERT_GT(nvb.size(), 70000u);
        EXPECT_FALSE(nvb[0] == '\xff' && nvb[1] == '\xd8') << "an NVB file does not look like a JPEG";
        EXPECT_TRUE(a[0].pixels == b[0].pixels) << "saving leaves the picture as it was";

        std::vector<unsigned char> mixed(nvb.size());
        for (size_t p = 0; p < nvb.size(); ++p)
            mixed[p] = (unsigned char)(nvb[p] ^ ~jpg[p]);
        size_t wrong = 0;
        for (uint32_t p = 0; p + 28 < nvb.size(); ++p)
            if ((mixed[p] ^ mixed[p + 28]) != (Square(p) ^ Square(p + 28)))
                ++wrong;
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(Unscrambled(nvb), jpg);

        const fmt_test::Decoded fromNvb = fmt_test::DecodeFile(dir + "pic.nvb");
        const fmt_test::Decoded fromJpg = fmt_test::DecodeFile(dir + "pic.jpg");
        ASSERT_TRUE(fromNvb.Ok()) << int(fromNvb.headerResult) << " " << int(fromNvb.decodeResult);
        ASSERT_TRUE(fromJpg.Ok());
        EXPECT_EQ(fromNvb.format, ImageFormatNVB);
        EXPECT_EQ(fromNvb.pixelFormat, 24);
        EXPECT_EQ(fromNvb.hResolution, 72u);
        EXPECT_TRUE(fromNvb.layers[0].pixels == fromJpg.layers[0].pixels);
    }
}

// Each format refuses the other's files.
TEST(NvbFormat, JpegAndNvbDoNotReadEachOther)
{
    const std::string dir = testenv::MakeScratchDir("nvbcross");
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(40, 30, Picture(40, 30))};
    ASSERT_EQ(fmt_test::EncodeFile(dir + "a.nvb", ImageFormatNVB, layers), 0);
    ASSERT_EQ(fmt_test::EncodeFile(dir + "a.jpg", ImageFormatJPG, layers), 0);
    const std::string nvb = testenv::ReadFile(dir + "a.nvb");
    const std::string jpg = testenv::ReadFile(dir + "a.jpg");
    EXPECT_EQ(int(fmt_test::DecodeBytes(nvb, ImageFormatJPG).headerResult), 11);
    EXPECT_EQ(int(fmt_test::DecodeBytes(jpg, ImageFormatNVB).headerResult), 11);
    EXPECT_TRUE(fmt_test::DecodeBytes(nvb, ImageFormatNVB).Ok());
    // A file without a known extension is found out by its content.
    testenv::WriteFile(dir + "noext", nvb);
    const fmt_test::Decoded probed = fmt_test::DecodeFile(dir + "noext");
    EXPECT_TRUE(probed.Ok());
    EXPECT_EQ(probed.format, ImageFormatNVB);
}

// Scrambling depends on the absolute position alone: any order of reads, seeks back and jumps
// forward gives the same plain bytes, and writes in any pieces store the same bytes.
TEST(NvbStream, PositionAloneDecides)
{
    std::mt19937 random(5);
    std::string plain(200000, '\0');
    for (char& c : plain)
        c = char(random() % 7 == 0 ? 0 : random());

    // Writing in random pieces, with seeks back over written ranges.
    std::string stored(plain.size(), '\0');
    {
        GMemStream inner(stored.data(), int(stored.size()), GStream::AccessReadWrite);
        GNVBStream stream(inner, GStream::AccessRead);
        size_t at = 0;
        while (at < plain.size())
        {
            const size_t n = std::min<size_t>(plain.size() - at, 1 + random() % 9000);
            const std::string piece = plain.substr(at, n);
            ASSERT_EQ(stream.Write(piece.data(), int(n)), int(n));
            EXPECT_EQ(piece, plain.substr(at, n)) << "the caller's bytes stay as they are";
            at += n;
            if (random() % 4 == 0 && at > 0)
            {
                // Write an earlier range again: the same bytes must land.
                const size_t back = random() % at;
                ASSERT_TRUE(stream.Seek(int(back), GStream::SeekStart));
                const size_t m = std::min<size_t>(at - back, 1 + random() % 3000);
                ASSERT_EQ(stream.Write(plain.data() + back, int(m)), int(m));
                ASSERT_TRUE(stream.Seek(int(at), GStream::SeekStart));
            }
        }
    }
    for (uint32_t p = 0; p < stored.size(); ++p)
        ASSERT_EQ((unsigned char)stored[p], GNVBStream::Scramble((unsigned char)plain[p], p)) << p;
    // The step undoes itself.
    for (uint32_t p : {0u, 1u, 27u, 28u, 65535u, 65536u, 100000u, 4000000000u})
        for (int b : {0, 1, 0x5a, 0xff})
            EXPECT_EQ(GNVBStream::Scramble(GNVBStream::Scramble((unsigned char)b, p), p), b);

    // Reading back in random pieces from random places.
    GMemStream inner(stored.data(), int(stored.size()), GStream::AccessRead);
    GNVBStream stream(inner, GStream::AccessRead);
    for (int i = 0; i < 200; ++i)
    {
        const size_t from = random() % stored.size();
        const size_t n = std::min<size_t>(stored.size() - from, 1 + random() % 5000);
        ASSERT_TRUE(stream.Seek(int(from), GStream::SeekStart));
        std::string got(n, '\0');
        ASSERT_EQ(stream.Read(got.data(), int(n)), int(n));
        ASSERT_EQ(got, plain.substr(from, n)) << "from " << from;
    }
    // Single bytes and the position pass straight through, unscrambled.
    ASSERT_TRUE(stream.Seek(70000, GStream::SeekStart));
    EXPECT_EQ(stream.Tell(), 70000);
    EXPECT_EQ(stream.GetByte(), (unsigned char)stored[70000]);
    EXPECT_EQ(stream.Tell(), 70001);
}

TEST(NvbFormat, AnswersOptionsAndPreview)
{
    GImageLoaderNVB loader;
    EXPECT_EQ(loader.GetFormat(), ImageFormatNVB);
    EXPECT_STREQ(loader.GetDescription().GetData(), "Norvane Bitmap");
    EXPECT_STREQ(loader.GetExtensions().GetData(), "nvb");
    EXPECT_FALSE(loader.SupportsAlpha());
    EXPECT_FALSE(loader.CanStoreLayers());
    EXPECT_TRUE(loader.IsStreamLoader());
    EXPECT_FALSE(loader.HasDecodeOptions());
    EXPECT_TRUE(loader.CanSave());
    EXPECT_FALSE(loader.HasEncodeOptions());
    int quality = 0;
    bool progressive = true, holdExif = false;
    EXPECT_TRUE(loader.GetEncodeOptions().GetInt("Quality", quality));
    EXPECT_TRUE(loader.GetEncodeOptions().GetBool("Progressive", progressive));
    EXPECT_TRUE(loader.GetEncodeOptions().GetBool("HoldExif", holdExif));
    EXPECT_EQ(quality, 95);
    EXPECT_FALSE(progressive);
    EXPECT_TRUE(holdExif);

    // A preview through the scrambled stream, from the main picture.
    const std::string dir = testenv::MakeScratchDir("nvbpreview");
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(160, 100, Picture(160, 100))};
    ASSERT_EQ(fmt_test::EncodeFile(dir + "p.nvb", ImageFormatNVB, layers), 0);
    ASSERT_EQ(fmt_test::EncodeFile(dir + "p.jpg", ImageFormatJPG, layers), 0);
    auto preview = [](const std::string& path)
    {
        GImageLoaderPool pool;
        std::unique_ptr<GImage> image(pool.NewImage());
        std::vector<unsigned char> buffer(40 * 40 * 4, 0x11);
        GPreviewRequest request;
        request.maxWidth = request.maxHeight = 40;
        request.pixels = buffer.data();
        EXPECT_EQ(image->ReadHeader(path.c_str(), &request), 0);
        EXPECT_EQ(request.width, 40u);
        EXPECT_EQ(request.height, 25u);
        return buffer;
    };
    EXPECT_TRUE(preview(dir + "p.nvb") == preview(dir + "p.jpg"));
}

// EXIF data a picture brought from a JPEG file goes into the NVB file, scrambled with the rest.
TEST(NvbFormat, ExifIsWrittenScrambled)
{
    REQUIRE_TOOLS("convert-im6.q16", "exiftool");
    const std::string dir = testenv::MakeScratchDir("nvbexif");
    ASSERT_TRUE(fmt_test::Convert("-size 64x48 gradient:red-blue " + Quote(dir + "e.jpg")));
    int status = 0;
    testenv::RunCommand("exiftool -overwrite_original -Make=Brovista -ExifImageWidth=64 " +
                            Quote(dir + "e.jpg") + " >/dev/null 2>&1",
                        &status);
    ASSERT_EQ(status, 0);
    ExifTags tags;
    {
        std::string bytes = testenv::ReadFile(dir + "e.jpg");
        GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
        ASSERT_TRUE(tags.ReadFromJpeg(stream));
    }
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    image->SetFormat(ImageFormatNVB);
    image->SetExifTags(&tags);
    fmt_test::Layer layer = fmt_test::MakeLayer(64, 48, Picture(64, 48));
    image->AddLayerDesc(layer.desc);
    ASSERT_EQ(image->Encode((dir + "e.nvb").c_str()), 0);
    const std::string plain = Unscrambled(testenv::ReadFile(dir + "e.nvb"));
    ASSERT_GT(plain.size(), 20u);
    EXPECT_EQ(plain.substr(0, 4), "\xff\xd8\xff\xe1");
    EXPECT_EQ(plain.substr(6, 6), std::string("Exif\0\0", 6));
    testenv::WriteFile(dir + "plain.jpg", plain);
    const std::string make = testenv::RunCommand("exiftool -s3 -Make " + Quote(dir + "plain.jpg"), &status);
    EXPECT_EQ(make, "Brovista\n");
}
} // namespace
