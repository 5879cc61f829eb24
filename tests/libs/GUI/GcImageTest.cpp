// The image component: the bitmap it is given, pictures loaded from files named in templates,
// and its pixels.
#include "GcImage.h"
#include "GBitmap.h"
#include "GImageSource.h"
#include "GcComponentClasses.h"
#include "GuiTestSupport.h"

#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Pixel (x, y) of a made picture: distinct values, opaque.
uint32_t Made(int x, int y, int seed)
{
    // The seed lifts all three channels by 0x10 each, x goes to the lowest byte and y to the next,
    // so (2, 3) with seed 1 gives 0x101F16. For both picture sizes the sums stay below 256, the
    // largest being 29 * 5 + 32 = 177, so no channel carries into its neighbour.
    return 0x101010u * static_cast<uint32_t>(seed) + static_cast<uint32_t>(x * 3) +
           (static_cast<uint32_t>(y * 5) << 8);
}

// "wide.pic" is 40 x 20, "tall.pic" 12 x 30; anything else fails. While it lives it is the
// toolkit's image source.
class FakeLoader : public GImageSource
{
  public:
    FakeLoader()
    {
        // The former source is put back by the destructor, so loaders that overlap must end in the
        // reverse order of their making.
        m_previous = GImageSource::GetInstance();
        GImageSource::SetInstance(this);
    }
    ~FakeLoader() override { GImageSource::SetInstance(m_previous); }

    std::unique_ptr<GBitmap> DecodeJpeg(GStream&) override { return nullptr; }
    std::unique_ptr<GBitmap> LoadFile(const GFileName& fileName) override
    {
        // The name is noted before it is checked, so a request that fails is listed too.
        requested.push_back(fileName.GetData());
        const std::string name = fileName.GetData();
        if (name != "wide.pic" && name != "tall.pic")
            return nullptr;
        const bool wide = name == "wide.pic";
        const int w = wide ? 40 : 12, h = wide ? 20 : 30, seed = wide ? 1 : 2;
        auto bitmap = std::make_unique<GBitmap>(w, h);
        unsigned char* bits = bitmap->GetPixels();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const uint32_t c = Made(x, y, seed);
                // Rows follow each other without padding at 4 bytes a pixel: (2, 1) in the 40 wide
                // picture starts at (40 + 2) * 4 = 168. The lowest byte of the colour goes first
                // and the fourth byte is the alpha.
                unsigned char* p = bits + (static_cast<size_t>(y) * w + x) * 4;
                p[0] = c & 0xFF;
                p[1] = (c >> 8) & 0xFF;
                p[2] = (c >> 16) & 0xFF;
                p[3] = 0xFF;
            }
        return bitmap;
    }

    std::vector<std::string> requested;

  private:
    GImageSource* m_previous = nullptr;
};

class GcImageTest : public guitest::GuiFixture
{
  protected:
    void TearDown() override
    {
        // Dock makes the image a child of the fixture's host window, so it has to go before the
        // fixture cleans up.
        m_image.reset();
        GuiFixture::TearDown();
    }

    void Dock(GcImage* image)
    {
        image->SetParentWindow(m_host.get());
        // The corner (20, 30) is the one WrongPixels counts from; a test that moves the image must
        // keep it.
        image->SetBounds(20, 30, 60, 40);
        image->Show();
        Pump();
    }

    // Whether the host shows the made picture at (20, 30) over w x h.
    int WrongPixels(const raster::Surface& shot, int w, int h, int seed)
    {
        // Counts the pixels that differ, so 0 is an exact match and a failure tells how much of
        // the picture is off.
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                wrong += PixelAt(shot, 20 + x, 30 + y) != Made(x, y, seed);
        return wrong;
    }

    std::unique_ptr<GcImage> m_image;
};

TEST_F(GcImageTest, AGivenImageSizesTheComponentAndStaysTheCallers)
{
    auto bitmap = std::make_unique<GBitmap>(17, 9);
    {
        GcImage image(nullptr, bitmap.get());
        EXPECT_EQ(image.GetSize(), GPoint(17, 9));
        EXPECT_EQ(image.GetImage(), bitmap.get());
    }
    // Still the caller's after the component went.
    EXPECT_EQ(bitmap->GetWidth(), 17);
    // A null bitmap is accepted and simply leaves the component without an image.
    GcImage empty(nullptr, nullptr);
    EXPECT_EQ(empty.GetImage(), nullptr);
}

TEST_F(GcImageTest, ALoadedPictureBecomesTheImageAndFixesTheSize)
{
    FakeLoader loader;
    m_image = std::make_unique<GcImage>(nullptr, nullptr);
    Dock(m_image.get());
    m_image->SetFile("wide.pic");
    ASSERT_NE(m_image->GetImage(), nullptr);
    EXPECT_EQ(m_image->GetPreferredSize(), GPoint(40, 20));
    // Minimum and maximum are both the picture's size, so a layout can neither stretch nor shrink
    // the component.
    EXPECT_EQ(m_image->GetSizeConstraints(), GcSizeConstraints(40, 20, 40, 20));
    // Dock gave it 60 x 40; the bounds are now cut to the picture before its pixels are compared.
    m_image->SetBounds(20, 30, 40, 20);
    const raster::OwnedSurface shot = Shot();
    Save(shot, "image-loaded");
    EXPECT_EQ(WrongPixels(shot, 40, 20, 1), 0);

    // A second file replaces the first.
    m_image->SetFile("tall.pic");
    EXPECT_EQ(m_image->GetImage()->GetSize(), GPoint(12, 30));
    EXPECT_EQ(m_image->GetPreferredSize(), GPoint(12, 30));
    m_image->SetBounds(20, 30, 12, 30);
    EXPECT_EQ(WrongPixels(Shot(), 12, 30, 2), 0);
    // Exactly one request for each SetFile: painting and asking for sizes do not load the file
    // again.
    EXPECT_EQ(loader.requested, (std::vector<std::string>{"wide.pic", "tall.pic"}));
}

TEST_F(GcImageTest, AFileThatCannotBeLoadedKeepsImageAndSize)
{
    FakeLoader loader;
    m_image = std::make_unique<GcImage>(nullptr, nullptr);
    m_image->SetFile("wide.pic");
    GBitmap* first = m_image->GetImage();
    m_image->SetFile("missing.pic");
    // The same object, not merely an equal picture: the failed load must not have replaced the
    // bitmap.
    EXPECT_EQ(m_image->GetImage(), first);
    EXPECT_EQ(m_image->GetPreferredSize(), GPoint(40, 20));
    // The file name follows the last request even though the picture still comes from the first.
    EXPECT_EQ(std::string(m_image->GetFile().GetData()), "missing.pic");
}

TEST_F(GcImageTest, WithoutALoaderNothingLoads)
{
    GcImage image(nullptr, nullptr);
    // FakeLoader would know this name, so the null image is due to the absent loader and not to
    // the name.
    image.SetFile("wide.pic");
    EXPECT_EQ(image.GetImage(), nullptr);
}

TEST_F(GcImageTest, OutsideTheImageNothingIsPainted)
{
    // TColor holds red in its lowest byte, so 0x00336699 is red 0x99, green 0x66, blue 0x33 and
    // reads back from the surface as 0x996633.
    m_host->SetColor(static_cast<TColor>(0x00336699));
    GBitmap bitmap(10, 10);
    // 10 x 10 pixels of 4 bytes make 400. The alpha bytes become 0 as well, yet black is expected
    // below, so the image is drawn without regard to alpha.
    std::fill(bitmap.GetPixels(), bitmap.GetPixels() + 400, 0x00);
    m_image = std::make_unique<GcImage>(nullptr, &bitmap);
    Dock(m_image.get()); // 60 x 40, larger than the image
    const raster::OwnedSurface shot = Shot();
    EXPECT_EQ(PixelAt(shot, 25, 35), 0x000000u);
    // Beyond the image the component paints nothing of its own: the host's colour shows.
    EXPECT_EQ(PixelAt(shot, 5, 5), 0x996633u);
    // This is (50, 30) within the component, inside its 60 x 40 bounds but past the bitmap; (5, 5)
    // above lies outside the component altogether.
    EXPECT_EQ(PixelAt(shot, 70, 60), 0x996633u);
}

TEST_F(GcImageTest, ATemplateNamesTheFile)
{
    FakeLoader loader;
    TiXmlDocument doc;
    doc.Parse("<Component class='Image' name='Logo' file='tall.pic'/>");
    std::unique_ptr<GcComponent> made(CreateComponentOfClass("Image", nullptr));
    auto* image = dynamic_cast<GcImage*>(made.get());
    ASSERT_NE(image, nullptr);
    GDlgCompPtrMap names;
    // Loading enters the component in the map under its name attribute; the map gets the bare
    // pointer while made keeps the ownership.
    ASSERT_TRUE(image->LoadFromXml(doc.RootElement(), names));
    EXPECT_EQ(names["Logo"], image);
    ASSERT_NE(image->GetImage(), nullptr);
    EXPECT_EQ(image->GetPreferredSize(), GPoint(12, 30));
}

} // namespace
