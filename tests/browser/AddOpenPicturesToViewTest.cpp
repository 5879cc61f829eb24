// The open pictures listed in a file list: one entry each in window order, named by the file-name
// part, with a thumbnail rendered from the picture that fits the list's box.
#include "AddOpenPicturesToView.h"
#include "BrowserHost.h"
#include "EditorFileDesc.h"
#include "FileListTestSupport.h"
#include "Layer.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"

#include <gtest/gtest.h>

namespace
{

TEST(OpenPictureThumbnailSizeTest, FitsTheBoxKeepingTheShape)
{
    struct Case
    {
        int w, h, boxW, boxH, expectW, expectH;
    };
    const Case cases[] = {
        {40, 30, 76, 62, 40, 30},   // smaller than the box: as it is
        {760, 310, 76, 62, 76, 31}, // wider: the box's width
        {310, 760, 76, 62, 25, 62}, // higher: the box's height (310 * 62 / 760 = 25)
        {152, 124, 76, 62, 76, 62}, // the box's shape exactly
        {10000, 1, 76, 62, 76, 1},  // a line stays at least one pixel high
        {1, 10000, 76, 62, 1, 62},  // and one pixel wide
        {100, 50, 76, 62, 76, 38},  // wider than the box, not higher
        {50, 100, 76, 62, 31, 62},  // higher than the box, not wider
    };
    for (const Case& c : cases)
    {
        const GPoint size = OpenPictureThumbnailSize(c.w, c.h, c.boxW, c.boxH);
        EXPECT_EQ(size.x, c.expectW) << c.w << "x" << c.h;
        EXPECT_EQ(size.y, c.expectH) << c.w << "x" << c.h;
    }
}

class AddOpenPicturesTest : public browsertest::ViewFixture
{
  protected:
    void SetUp() override
    {
        browsertest::ViewFixture::SetUp();
        testenv::UsePixelMemory();
    }
    void TearDown() override
    {
        g_browserHost = BrowserHost{};
        browsertest::ViewFixture::TearDown();
    }

    static std::unique_ptr<BV::Picture> Solid(int w, int h, uint32_t colour, const char* name)
    {
        auto picture = std::make_unique<BV::Picture>(GPoint(w, h));
        PixMapARGB32* pixels = picture->GetLayer(0)->GetPixels(false);
        for (int y = 0; y < h; ++y)
            std::fill_n(pixels->GetPixelPtr(0, y), w, colour);
        picture->SetFileName(GFileName(name));
        return picture;
    }
};

TEST_F(AddOpenPicturesTest, EveryOpenPictureGetsAnEntryWithItsThumbnail)
{
    auto wide = Solid(760, 310, 0xFF2050A0, "/photos/holiday/wide.jpg");
    auto small = Solid(20, 10, 0xFF00FF00, "/tmp/Untitled 3");
    g_browserHost.openPictures = [&] { return std::vector<BV::Picture*>{wide.get(), small.get()}; };

    TFileListView* view = MakeView(0, 0, 300, 200);
    view->SetThumbWidth(76);
    view->SetThumbHeight(62);
    view->SetTypeFilter(6);
    AddOpenPicturesToView(view);

    ASSERT_EQ(view->GetItems()->GetCount(), 2);
    const auto* first = dynamic_cast<EditorFileDesc*>(TFileListView::DescOf(view->GetItems()->GetItem(0)));
    const auto* second = dynamic_cast<EditorFileDesc*>(TFileListView::DescOf(view->GetItems()->GetItem(1)));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::string(first->GetName().GetData()), "wide.jpg");
    EXPECT_EQ(std::string(second->GetName().GetData()), "Untitled 3");
    EXPECT_EQ(first->GetPicture(), wide.get());
    EXPECT_TRUE(first->IsInfoRead());
    EXPECT_TRUE(first->IsPicture());
    EXPECT_EQ(std::string(first->GetMediaText().GetData()), "760x310x16M");
    EXPECT_EQ(first->GetThumbnailWidth(), 76);
    EXPECT_EQ(first->GetThumbnailHeight(), 31);
    EXPECT_EQ(second->GetThumbnailWidth(), 20);
    EXPECT_EQ(second->GetThumbnailHeight(), 10);
    // Nothing of the open pictures enters the album: they have no files.
    EXPECT_EQ(view->GetAlbum().GetCount(), 0);

    // The thumbnails show the pictures' colours inside their size, in rows of the box's width.
    const auto* px = reinterpret_cast<const uint32_t*>(first->GetThumbnailPixels());
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0x2050A0u);
    EXPECT_EQ(px[30 * 76 + 75] & 0xFFFFFF, 0x2050A0u);
    const auto* spx = reinterpret_cast<const uint32_t*>(second->GetThumbnailPixels());
    ASSERT_NE(spx, nullptr);
    EXPECT_EQ(spx[9 * 76 + 19] & 0xFFFFFF, 0x00FF00u);
    EXPECT_NE(spx[9 * 76 + 20] & 0xFFFFFF, 0x00FF00u) << "drawn only within the thumbnail's size";
}

TEST_F(AddOpenPicturesTest, WithoutPictureWindowsTheListStaysAsItIs)
{
    TFileListView* view = MakeView(0, 0, 300, 200);
    AddOpenPicturesToView(view);
    EXPECT_EQ(view->GetItems()->GetCount(), 0);
    g_browserHost.openPictures = [] { return std::vector<BV::Picture*>{}; };
    AddOpenPicturesToView(view);
    EXPECT_EQ(view->GetItems()->GetCount(), 0);
    AddOpenPicturesToView(nullptr);
}

} // namespace
