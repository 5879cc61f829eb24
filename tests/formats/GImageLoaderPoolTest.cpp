/*
 * Checks how a pool picks and creates image loaders, how it keeps encode options for each format
 * and moves them to and from an ini file, and how images and preview boxes behave on top of that.
 * Options changed through GetEncodeOptions reach loaders created afterwards and the text written
 * by WriteOptions, while a loader's own options are a separate copy. The ini object lives in an
 * inner block, and the saved text is read only after that block has ended. The remaining tests
 * cover the codes an image returns without a usable loader, the encoding limits, and the size and
 * row layout of previews.
 */
#include "GImageLoaderPool.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderBMP.h"
#include "GImageLoaderGIF.h"
#include "GImageLoaderHNI.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderLBM.h"
#include "GImageLoaderPBM.h"
#include "GImageLoaderPCD.h"
#include "GImageLoaderPGM.h"
#include "GImageLoaderPNG.h"
#include "GImageLoaderPPM.h"
#include "GImageLoaderPSD.h"
#include "GImageLoaderRAS.h"
#include "GImageLoaderTGA.h"
#include "GImageLoaderTIF.h"
#include "GImageLoaderWMF.h"
#include "GIniFile.h"
#include "GMemStream.h"
#include "GParamSet.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
struct ExtensionCase
{
    const char* name;
    GImageFormat format; // 0: no loader
};

TEST(GImageLoaderPool, ChoosesTheLoaderByTheLastExtension)
{
    // Letter case does not matter, and only what follows the last dot counts: archive.tar.gz is
    // looked up as gz. A dot in a directory name does not help readme, a name ending in a dot has
    // no extension, and .png counts although nothing stands before the dot.
    const ExtensionCase cases[] = {
        {"/pics/Photo.JPG", ImageFormatJPG},
        {"x.JFIF", ImageFormatJPG},
        {"archive.tar.gz", 0},
        {"/my.dir/readme", 0},
        {".png", ImageFormatPNG},
        {"name.", 0},
        {"image.sun", ImageFormatRAS},
        {"image.rast", ImageFormatRAS},
        {"image.iff", ImageFormatLBM},
        {"image.emf", ImageFormatWMF},
        {"a.tiff", ImageFormatTIF},
        {"a.rle", ImageFormatBMP},
        {"noext", 0},
    };
    GImageLoaderPool pool;
    for (const ExtensionCase& c : cases)
    {
        // The caller owns the new loader, hence the unique_ptr. An unknown extension gives null,
        // which the comparison below turns into 0.
        std::unique_ptr<GImageLoader> loader(pool.CreateLoaderForFile(c.name));
        EXPECT_EQ(loader ? loader->GetFormat() : 0, c.format) << c.name;
    }
}

TEST(GImageLoaderPool, AnswersForEveryFormatAndUnknownIds)
{
    GImageLoaderPool pool;
    ImageFormatVector formats = pool.GetFormats(true);
    ASSERT_EQ(formats.size(), 18u);
    // Ids run from 1 to 18 without gaps and are listed in rising order, so entry i holds id i + 1.
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(formats[i], i + 1);
    EXPECT_EQ(pool.GetFormats(false), formats);

    // Main extensions have three letters; the save dialog relies on it.
    for (GImageFormat f : formats)
        EXPECT_EQ(pool.GetLoader(f)->GetFirstExtension().GetLength(), 3) << int(f);

    GString text;
    EXPECT_TRUE(pool.GetDescription(ImageFormatTGA, text));
    EXPECT_EQ(text, "Truevision (Targa)");
    // 0 and 19 lie just outside the valid ids. The failed call also replaces the text left from
    // the previous query with "Unknown".
    EXPECT_FALSE(pool.GetDescription(0, text));
    EXPECT_EQ(text, "Unknown");
    EXPECT_FALSE(pool.GetExtensions(19, text));
    EXPECT_EQ(text, "Unknown");
    EXPECT_EQ(pool.CreateLoader(0), nullptr);
    EXPECT_EQ(pool.CreateLoader(19), nullptr);

    // Starts as true to show that an unknown id sets it to false instead of leaving it alone.
    bool answer = true;
    EXPECT_FALSE(pool.CanSave(42, answer));
    EXPECT_FALSE(answer);
    // The return value tells whether the id is known and the second argument carries the answer,
    // so callers must look at both: LBM is known but cannot be saved.
    EXPECT_TRUE(pool.CanSave(ImageFormatLBM, answer));
    EXPECT_FALSE(answer);
    EXPECT_TRUE(pool.CanStoreLayers(ImageFormatHNI, answer));
    EXPECT_TRUE(answer);
    EXPECT_TRUE(pool.IsStreamLoader(ImageFormatPCD, answer));
    EXPECT_FALSE(answer);
    // The greymap without a writer still claims encode options; savers ask CanSave first.
    EXPECT_TRUE(pool.HasEncodeOptions(ImageFormatPBM, answer));
    EXPECT_TRUE(answer);
}

TEST(GImageLoaderPool, FreshLoadersCopyTheRegisteredOptions)
{
    GImageLoaderPool pool;
    // The pointer leads to the pool's registered options, so the change is made in place. It has
    // to come before CreateLoader, because a new loader takes its copy then.
    pool.GetEncodeOptions(ImageFormatJPG)->SetInt("Quality", 80);
    std::unique_ptr<GImageLoader> loader(pool.CreateLoader(ImageFormatJPG));
    int quality = 0;
    ASSERT_TRUE(loader->GetEncodeOptions().GetInt("Quality", quality));
    EXPECT_EQ(quality, 80);
    // A change to the working copy lasts for that one save only.
    loader->GetEncodeOptions().SetInt("Quality", 10);
    pool.GetEncodeOptions(ImageFormatJPG)->GetInt("Quality", quality);
    EXPECT_EQ(quality, 80);
}

TEST(GImageLoaderPool, FreshInstallationWritesTheDefaultTable)
{
    std::string path = testenv::MakeScratchDir() + "ImportExport.ini";
    {
        GImageLoaderPool pool;
        GIniFile ini(path.c_str());
        pool.WriteOptions(ini);
    }
    // The whole text is compared, so a new option, a changed default or a different order fails
    // here. Keys within a section are in alphabetical order, and each value is written with its
    // type in front.
    EXPECT_EQ(testenv::ReadFile(path), "[bmp]\n"
                                       "EncodeAlpha=Bool[1]:0\n"
                                       "[gif]\n"
                                       "Compression=Int[1]:1\n"
                                       "[jpg]\n"
                                       "HoldExif=Bool[1]:1\n"
                                       "Progressive=Bool[1]:0\n"
                                       "Quality=Int[1]:95\n"
                                       "[nvb]\n"
                                       "HoldExif=Bool[1]:1\n"
                                       "Progressive=Bool[1]:0\n"
                                       "Quality=Int[1]:95\n"
                                       "[png]\n"
                                       "CompressionLevel=Int[1]:-1\n"
                                       "EncodeAlpha=Bool[1]:1\n"
                                       "[ppm]\n"
                                       "BinaryEncoding=Bool[1]:1\n"
                                       "[pgm]\n"
                                       "BinaryEncoding=Bool[1]:1\n"
                                       "[psd]\n"
                                       "Compression=Int[1]:0\n"
                                       "[tga]\n"
                                       "Compression=Int[1]:0\n"
                                       "[tif]\n"
                                       "Compression=Int[1]:0\n");
}

TEST(GImageLoaderPool, ReadsTheOptionFormsAndSkipsTheRest)
{
    std::string path = testenv::MakeScratchDir() + "ImportExport.ini";
    // Mixes valid forms, such as a decimal number and 0x1 in hexadecimal, with broken ones: pgm
    // has no type, ppm has no value and gif has one part too many.
    testenv::WriteFile(path, "[jpg]\nQuality=Int[1]:80\n"
                             "[tga]\nCompression=Int[1]:0x1\n"
                             "[tif]\nCompression=Int[1]:abc\n"
                             "[pgm]\nBinaryEncoding=1\n"
                             "[ppm]\nBinaryEncoding=Int[1]\n"
                             "[gif]\nCompression=Int[1]:1:2\n"
                             "[psd]\nKeepGuides=Bool[1]:7\nTitle=String[1]:x\n");
    GImageLoaderPool pool;
    {
        GIniFile ini(path.c_str());
        pool.ReadOptions(ini);
    }
    // Reused for the reads below, whose expected results are 80, 1, 0 and 1. Each differs from the
    // one before, so a read that left the variable untouched would be noticed.
    int value = -5;
    bool flag = false;
    pool.GetEncodeOptions(ImageFormatJPG)->GetInt("Quality", value);
    EXPECT_EQ(value, 80);
    pool.GetEncodeOptions(ImageFormatTGA)->GetInt("Compression", value);
    EXPECT_EQ(value, 1);
    pool.GetEncodeOptions(ImageFormatTIF)->GetInt("Compression", value);
    EXPECT_EQ(value, 0);
    // Malformed values leave the defaults.
    EXPECT_TRUE(pool.GetEncodeOptions(ImageFormatPGM)->GetBool("BinaryEncoding", flag));
    // The flag started as false, so true can only have come from the options.
    EXPECT_TRUE(flag);
    EXPECT_TRUE(pool.GetEncodeOptions(ImageFormatPPM)->GetBool("BinaryEncoding", flag));
    EXPECT_TRUE(flag);
    pool.GetEncodeOptions(ImageFormatGIF)->GetInt("Compression", value);
    EXPECT_EQ(value, 1);
    // An unknown Bool key joins the options and goes back to the file at exit; other types do not.
    ASSERT_TRUE(pool.GetEncodeOptions(ImageFormatPSD)->GetBool("KeepGuides", flag));
    // Any non-zero number counts as true; the 7 in the file is written back as 1 further down.
    EXPECT_TRUE(flag);
    GString text;
    EXPECT_FALSE(pool.GetEncodeOptions(ImageFormatPSD)->GetString("Title", text));

    std::string out = testenv::MakeScratchDir() + "ImportExport.ini";
    {
        GIniFile ini(out.c_str());
        pool.WriteOptions(ini);
    }
    // The text searched for runs from the section head through both keys, so the added key must
    // stand in the psd section, right after the known one.
    EXPECT_NE(testenv::ReadFile(out).find("[psd]\nCompression=Int[1]:0\nKeepGuides=Bool[1]:1\n"),
              std::string::npos);
}

TEST(GImage, WithoutALoaderEveryOperationAnswers30)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    EXPECT_EQ(image->GetFormat(), 0);
    EXPECT_EQ(image->Decode("x.bmp"), 30);
    EXPECT_EQ(image->Encode("x.bmp"), 30);
    char data[4] = {};
    GMemStream stream(data, 4, GStream::AccessRead);
    EXPECT_EQ(image->DecodeFromStream(stream), 30);
    EXPECT_EQ(image->ReadHeaderFromStream(stream, 0, nullptr), 30);
    // 19 is one past the last id and is answered like 0.
    EXPECT_EQ(image->ReadHeaderFromStream(stream, 19, nullptr), 30);
    // The Photo CD codec opens the file itself: no stream form.
    EXPECT_EQ(image->ReadHeaderFromStream(stream, ImageFormatPCD, nullptr), 20);
    image->SetFormat(ImageFormatPCD);
    EXPECT_EQ(image->DecodeFromStream(stream), 20);
    // A refused decode leaves the chosen format in place.
    EXPECT_EQ(image->GetFormat(), ImageFormatPCD);
    EXPECT_NE(image->GetDecodeOptions(), nullptr);
    // A format may have decode options and no encode options, so callers have to check each
    // pointer for null.
    EXPECT_EQ(image->GetEncodeOptions(), nullptr);
    image->SetFormat(0);
    EXPECT_EQ(image->GetFormat(), 0);
}

TEST(GImage, EncodingLimitsAddTheFlattenRuleAfterTheLoadersOwn)
{
    GImageLoaderPool pool;
    std::unique_ptr<GImage> image(pool.NewImage());
    GLayerDesc desc;
    desc.width = desc.height = 4;
    image->AddLayerDesc(desc);
    for (GImageFormat format : {ImageFormatBMP, ImageFormatHNI})
    {
        // With a single layer there is nothing to flatten, and neither format adds a limit of its
        // own.
        image->SetFormat(format);
        GEncodingLimits limits;
        image->GetEncodingLimits(limits);
        EXPECT_TRUE(limits.empty());
    }
    image->AddLayerDesc(desc);
    GEncodingLimits limits;
    image->SetFormat(ImageFormatBMP);
    image->GetEncodingLimits(limits);
    ASSERT_EQ(limits.size(), 1u);
    EXPECT_EQ(limits[0].kind, 0);
    EXPECT_EQ(limits[0].handled, 0);
    limits.clear();
    image->SetFormat(ImageFormatHNI);
    image->GetEncodingLimits(limits);
    // HNI can store layers, so the second layer that gave BMP a limit gives none here.
    EXPECT_TRUE(limits.empty());
}

// The picture's size, then the box, then the size expected for the preview.
struct PreviewCase
{
    uint32_t w, h, mw, mh, pw, ph;
};

TEST(PreviewBox, FitsKeepingTheAspectAndNeverEnlarges)
{
    // The smaller of the two ratios applies, and never more than 1. For 100 x 1000 in 160 x 120 it
    // is 0.12, giving 12 x 120, and 50 x 40 stays as it is. For 10000 x 1 the ratio of 0.01 would
    // take the height to 0, so it is held at 1.
    const PreviewCase cases[] = {
        {1600, 1200, 160, 120, 160, 120}, {100, 1000, 160, 120, 12, 120}, {50, 40, 160, 120, 50, 40},
        {1000, 500, 170, 170, 170, 85},   {100, 50, 170, 170, 100, 50},   {10000, 1, 100, 100, 100, 1},
        {1, 10000, 100, 100, 1, 100},
    };
    for (const PreviewCase& c : cases)
    {
        GPreviewRequest request;
        request.maxWidth = c.mw;
        request.maxHeight = c.mh;
        FitPreviewBox(c.w, c.h, request);
        EXPECT_EQ(request.width, c.pw) << c.w << "x" << c.h;
        EXPECT_EQ(request.height, c.ph) << c.w << "x" << c.h;
    }
}

TEST(PreviewBox, RendersRowsAtTheRequestStride)
{
    // A 4x2 picture, left half red, right half blue, into an 8x8 box: copied as it is.
    std::vector<unsigned char> pixels(4 * 2 * 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            unsigned char* p = &pixels[(y * 4 + x) * 4];
            // Byte 2 is red and byte 0 is blue, so one index expression colours both halves.
            p[x < 2 ? 2 : 0] = 255;
            p[3] = 255;
        }
    // The picture holds only 0 and 255, so a 7 marks bytes that were not written.
    std::vector<unsigned char> box(8 * 8 * 4, 7);
    GPreviewRequest request;
    request.maxWidth = request.maxHeight = 8;
    request.pixels = box.data();
    ASSERT_EQ(RenderPreview(pixels.data(), 4, 2, request), 0);
    EXPECT_EQ(request.width, 4u);
    EXPECT_EQ(request.height, 2u);
    EXPECT_EQ(box[(1 * 8 + 0) * 4 + 2], 255); // row 1 starts 8 pixels on
    EXPECT_EQ(box[(1 * 8 + 3) * 4 + 0], 255);
    EXPECT_EQ(box[(1 * 8 + 4) * 4 + 0], 7); // beyond the preview: untouched
}
} // namespace
