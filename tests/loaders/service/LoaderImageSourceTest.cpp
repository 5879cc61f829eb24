// The toolkit's image source in the program: the loader service decodes the skins' JPEG sheets and
// the picture files that templates name, and the first layer of what it gives becomes the bitmap,
// pixel for pixel; what it cannot read gives no bitmap.
#include "LoaderImageSource.h"

#include "FormatTestSupport.h"
#include "GBitmap.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderPNG.h"
#include "GMemStream.h"
#include "Object.h"
#include "ServiceTestSupport.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using service_test::LoaderTest;
using service_test::RandomPixels;

class LoaderImageSourceTest : public LoaderTest
{
  protected:
    // A file of the format with the pixels, in the scratch folder.
    std::string Write(const std::string& name, GImageFormat format, int width, int height,
                      const std::vector<unsigned char>& bgra)
    {
        const std::string path = dir + name;
        std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(uint32_t(width), uint32_t(height), bgra)};
        EXPECT_EQ(fmt_test::EncodeFile(path, format, layers), 0) << path;
        return path;
    }
    static std::vector<unsigned char> Bytes(const GBitmap& bitmap)
    {
        return std::vector<unsigned char>(
            bitmap.GetPixels(), bitmap.GetPixels() + size_t(bitmap.GetWidth()) * bitmap.GetHeight() * 4);
    }
};

TEST_F(LoaderImageSourceTest, TheFirstLayerBecomesTheBitmapPixelForPixel)
{
    BV::Picture picture(GPoint(7, 5));
    const std::vector<unsigned char> background = RandomPixels(7, 5, 3);
    service_test::SetPixels(picture.GetLayer(0), background);
    // An object above the background is no part of the bitmap.
    auto* object = new BV::Object(GPoint(1, 1), GPoint(3, 2), &picture);
    service_test::SetPixels(object, RandomPixels(3, 2, 4));
    ASSERT_TRUE(picture.InsertLayer(object, -1));

    const std::unique_ptr<GBitmap> bitmap = LoaderImageSource::FirstLayerOf(picture);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetSize(), GPoint(7, 5));
    EXPECT_EQ(Bytes(*bitmap), background);
}

TEST_F(LoaderImageSourceTest, APictureFileNamedByATemplateIsReadWhole)
{
    const std::vector<unsigned char> pixels = RandomPixels(9, 4, 5);
    const std::string path = Write("badge.png", ImageFormatPNG, 9, 4, pixels);
    LoaderImageSource source(*srv);
    const std::unique_ptr<GBitmap> bitmap = source.LoadFile(GFileName(path.c_str()));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetSize(), GPoint(9, 4));
    EXPECT_EQ(Bytes(*bitmap), pixels);
    // A file that is not there, or no picture, gives none.
    EXPECT_EQ(source.LoadFile(GFileName((dir + "missing.png").c_str())), nullptr);
    ASSERT_TRUE(testenv::WriteFile(dir + "text.png", "no picture at all"));
    EXPECT_EQ(source.LoadFile(GFileName((dir + "text.png").c_str())), nullptr);
}

TEST_F(LoaderImageSourceTest, ASkinSheetIsDecodedFromItsStream)
{
    // Flat colours survive JPEG coding within a step or two.
    std::vector<unsigned char> pixels(16 * 8 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        pixels[i] = 0x30;
        pixels[i + 1] = 0x90;
        pixels[i + 2] = 0xD0;
        pixels[i + 3] = 0xFF;
    }
    const std::string sheet = testenv::ReadFile(Write("sheet.jpg", ImageFormatJPG, 16, 8, pixels));
    ASSERT_FALSE(sheet.empty());
    std::string bytes = sheet;
    GMemStream stream(bytes.data(), int(bytes.size()), GStream::AccessRead);
    LoaderImageSource source(*srv);
    const std::unique_ptr<GBitmap> bitmap = source.DecodeJpeg(stream);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->GetSize(), GPoint(16, 8));
    const unsigned char* p = bitmap->GetPixels() + (size_t(4) * 16 + 8) * 4;
    EXPECT_NEAR(p[0], 0x30, 3);
    EXPECT_NEAR(p[1], 0x90, 3);
    EXPECT_NEAR(p[2], 0xD0, 3);

    // A stream that holds no JPEG gives none.
    std::string text = "PIX 4 4 is no picture";
    GMemStream other(text.data(), int(text.size()), GStream::AccessRead);
    EXPECT_EQ(source.DecodeJpeg(other), nullptr);
}

// A skin reads its pieces from the decoded sheet in place: the same pixels as the whole bitmap.
TEST_F(LoaderImageSourceTest, ASheetUsedInPlaceHoldsTheBitmapsPixels)
{
    const int width = 40, height = 24;
    const std::vector<unsigned char> pixels = RandomPixels(width, height, 7);
    const std::string sheet = testenv::ReadFile(Write("used.jpg", ImageFormatJPG, width, height, pixels));
    ASSERT_FALSE(sheet.empty());
    LoaderImageSource source(*srv);
    std::string bytes = sheet;
    GMemStream whole(bytes.data(), int(bytes.size()), GStream::AccessRead);
    const std::unique_ptr<GBitmap> bitmap = source.DecodeJpeg(whole);
    ASSERT_NE(bitmap, nullptr);
    std::string again = sheet;
    GMemStream inPlace(again.data(), int(again.size()), GStream::AccessRead);
    std::vector<unsigned char> used;
    int calls = 0;
    ASSERT_TRUE(source.UseJpeg(inPlace,
                               [&](const unsigned char* p, int w, int h)
                               {
                                   ++calls;
                                   ASSERT_EQ(w, width);
                                   ASSERT_EQ(h, height);
                                   used.assign(p, p + size_t(w) * h * 4);
                               }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(used, Bytes(*bitmap));

    // No JPEG: false, and the use is not called.
    std::string text = "PIX 4 4 is no picture";
    GMemStream other(text.data(), int(text.size()), GStream::AccessRead);
    EXPECT_FALSE(source.UseJpeg(other, [&](const unsigned char*, int, int) { ++calls; }));
    EXPECT_EQ(calls, 1);
}

} // namespace
