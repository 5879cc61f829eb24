// Items of picture files: read into memory at their size, their texts expanded, unusable
// resolutions taken as 72 dpi, and files that cannot be held (missing, unreadable, or whose
// header claims more pixels than a picture of the program may have) refused without a trace.
#include "BrowserTestSupport.h"
#include "Core.h"
#include "EditorFileDesc.h"
#include "FileDesc.h"
#include "LayoutTestSupport.h"
#include "LoaderService.h"
#include "OracleTools.h"
#include "Picture.h"
#include "PixelMemory.h"
#include "Thumbnail.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

using browsertest::Quote;
using browsertest::RunOk;

// A loader that believes any header: it reports the size it is told and counts the decodes it is
// asked for, so only the layout's own check stands between a claimed size and a pixel block.
class ClaimingLoader : public LoaderService
{
  public:
    int width = 0;
    int height = 0;
    int decodes = 0;
    bool LoadMask(const GFileName&, BV::Picture*) override { return false; }
    bool SaveMask(const GFileName&, BV::Picture*) override { return false; }
    bool ReadImageInfo(const GFileName&, Thumbnail& record, bool preview, const GPoint&,
                       unsigned char*) override
    {
        record.Clear();
        if (preview)
        {
            ++decodes;
            return false;
        }
        record.width = width;
        record.height = height;
        record.bitsPerPixel = 24;
        return true;
    }
    unsigned char Load(const GFileName&, BV::Picture*&, unsigned char, bool, bool, const GParamSet*) override
    {
        return 3;
    }
    unsigned char LoadFromStream(GStream&, GImageFormat, BV::Picture*&) override { return 3; }
};

class LayoutFileItemTest : public layouttest::PrinterFixture
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        REQUIRE_TOOLS("convert-im6.q16");
        MakeLayout(300);
        m_dir = testenv::MakeScratchDir("items");
    }
    std::string m_dir;
};

TEST_F(LayoutFileItemTest, AFileIsReadWholeWithItsTextAndPlacedAtThePoint)
{
    browsertest::ScopedLoaderSrv loader;
    ASSERT_TRUE(RunOk("convert-im6.q16 -size 300x200 xc:'#336699' -density 100 -units PixelsPerInch " +
                      Quote(m_dir + "beach.png")));
    browsertest::DescMap descs = browsertest::ListFolder(m_dir, NewFileDesc);
    PrintLayout& layout = *m_layout;
    layout.Settings().defaultText = "<name> (<size>)";
    layout.SetPreviewPage({620, 877, 10, 20});
    PrintImgDef* item = layout.AddFileItem(*descs["beach.png"], POINT{110, 120}, true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(layout.GetSelected(), item);
    EXPECT_EQ(std::string(item->text.GetData()), "beach.png (300x200)");
    EXPECT_EQ(item->info.width, 300);
    ASSERT_NE(item->pixels, nullptr);
    const uint8_t* last = item->pixels + (size_t(199) * 300 + 299) * 4;
    EXPECT_EQ(last[0], 0x99);
    EXPECT_EQ(last[1], 0x66);
    EXPECT_EQ(last[2], 0x33);
    // At the point, three inches by two at 300 dpi (less what truncating the single-precision
    // sizes and the aspect correction take).
    const double f = double(layout.GetPageWidth()) / 620;
    EXPECT_EQ(item->rect.left, int(100 * f));
    EXPECT_EQ(item->rect.top, int(100 * f));
    EXPECT_NEAR(item->rect.right - item->rect.left, 900, 2);
    EXPECT_NEAR(item->rect.bottom - item->rect.top, 600, 1);
}

TEST_F(LayoutFileItemTest, ResolutionsBeyondOneToTenBecome72Dpi)
{
    browsertest::ScopedLoaderSrv loader;
    ASSERT_TRUE(RunOk("convert-im6.q16 -size 72x72 xc:red -density 300x10 -units PixelsPerInch " +
                      Quote(m_dir + "odd.png")));
    browsertest::DescMap descs = browsertest::ListFolder(m_dir, NewFileDesc);
    PrintImgDef* item = m_layout->AddFileItem(*descs["odd.png"], POINT{0, 0}, false);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->info.horizontalResolution, 72);
    EXPECT_EQ(item->info.verticalResolution, 72);
    // An inch at 72 dpi is 300 printer pixels.
    EXPECT_NEAR(item->rect.right - item->rect.left, 300, 1);
}

TEST_F(LayoutFileItemTest, FilesThatCannotBeHeldAddNothing)
{
    browsertest::DescMap descs;
    {
        browsertest::ScopedLoaderSrv loader;
        ASSERT_TRUE(testenv::WriteFile(m_dir + "notes.png", "not a picture"));
        ASSERT_TRUE(RunOk("convert-im6.q16 -size 4x4 xc:blue " + Quote(m_dir + "gone.png")));
        ASSERT_TRUE(RunOk("convert-im6.q16 -size 4x4 xc:red " + Quote(m_dir + "claims.png")));
        descs = browsertest::ListFolder(m_dir, NewFileDesc);
        ASSERT_EQ(descs.size(), 3u);
        ASSERT_EQ(std::remove((m_dir + "gone.png").c_str()), 0);
        for (const char* name : {"notes.png", "gone.png"})
            EXPECT_EQ(m_layout->AddFileItem(*descs[name], POINT{0, 0}, true), nullptr) << name;
    }
    // Headers that claim more than a picture may hold: 65536 x 16385 pixels need 2^32 + 2^18
    // bytes, which 32 bits would wrap to 256 KiB; 46341 x 46341 need just over 2^33.
    ClaimingLoader claiming;
    Core::SetLoaderSrv(&claiming);
    for (const GPoint size :
         {GPoint(65536, 16385), GPoint(46341, 46341), GPoint(0, 100), GPoint(100, 0), GPoint(-5, 100)})
    {
        claiming.width = size.x;
        claiming.height = size.y;
        EXPECT_EQ(m_layout->AddFileItem(*descs["claims.png"], POINT{0, 0}, true), nullptr)
            << size.x << "x" << size.y;
    }
    EXPECT_EQ(claiming.decodes, 0) << "no block was made to decode into";
    // A size within the limit is read (its decode fails here, leaving the block black).
    claiming.width = 640;
    claiming.height = 480;
    EXPECT_NE(m_layout->AddFileItem(*descs["claims.png"], POINT{0, 0}, false), nullptr);
    EXPECT_EQ(claiming.decodes, 1);
    Core::SetLoaderSrv(nullptr);
    EXPECT_EQ(m_layout->Items().size(), 1u);
    EXPECT_EQ(m_layout->GetSelected(), nullptr);
}

TEST_F(LayoutFileItemTest, OpenPicturesWithoutAResolutionAreTakenAt72Dpi)
{
    BV::Picture picture(GPoint(144, 72));
    picture.SetResolution(0, 0);
    EditorFileDesc desc(nullptr);
    desc.SetPicture(&picture);
    PrintImgDef* item = m_layout->AddOpenPictureItem(desc, POINT{0, 0}, false);
    ASSERT_NE(item, nullptr);
    // Two inches by one on the 300 dpi page, and the picture itself unchanged.
    EXPECT_NEAR(item->rect.right - item->rect.left, 600, 2);
    EXPECT_NEAR(item->rect.bottom - item->rect.top, 300, 1);
    EXPECT_EQ(picture.GetResolutionX(), 0);
    EditorFileDesc none(nullptr);
    EXPECT_EQ(m_layout->AddOpenPictureItem(none, POINT{0, 0}, false), nullptr);

    // Single-picture mode sets the picture to 72 dpi and places it at the picture area's corner.
    PrintImgDef* single = m_layout->AddSinglePicture(&picture);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(picture.GetResolutionX(), 72);
    EXPECT_EQ(picture.GetResolutionY(), 72);
    const RECT area = m_layout->GetPictureArea();
    EXPECT_EQ(single->rect.left, area.left);
    EXPECT_EQ(single->rect.top, area.top);
    EXPECT_EQ(m_layout->GetSelected(), single);
    m_layout->DeleteItem(single);
    EXPECT_EQ(m_layout->GetSelected(), nullptr);
    EXPECT_EQ(m_layout->Items().size(), 1u);
}

} // namespace
