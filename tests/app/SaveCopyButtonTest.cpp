// The save button's "save a copy" entry: the active picture written under its copy name without a
// question, the error box when that fails, nothing without a picture.
#include "FileCommands.h"
#include "GImageLoaderPNG.h"
#include "GcIconPopupButton.h"
#include "GcItemPopupButtonPanel.h"
#include "Layer.h"
#include "MainFormFilesFixture.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "SavePicture.h"
#include "ToolBarCommands.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace
{

// The parity of the row picks the colour: even rows get 0xE0C010 and odd rows 0x2060A0, both
// opaque. One pixel from each of two neighbouring rows is then enough to recognise the picture.
BV::Picture* StripedPicture(int width, int height)
{
    auto* picture = new BV::Picture(GPoint(width, height));
    PixMapARGB32* pixels = picture->GetLayer(0)->GetPixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *pixels->GetPixelPtr(x, y) = 0xFF000000u | (y % 2 ? 0x2060A0u : 0xE0C010u);
    return picture;
}

class SaveCopyButtonTest : public apptest::MainFormFilesFixture
{
  protected:
    // The save button's third entry, chosen from its list.
    void ChooseSaveCopy()
    {
        GcIconPopupButton* save = m_form->ToolBars().SaveButton;
        // A failed ASSERT leaves this helper but not the test that called it, which goes on to its
        // own checks.
        ASSERT_NE(save, nullptr);
        ASSERT_EQ(save->GetItems().size(), 3u);
        ASSERT_EQ(std::string(save->GetItems()[2].iconName.GetData()), "IconSaveCopy");
        // The list is opened first because the choice is made on its panel; index 2 is the entry
        // whose icon was just checked.
        save->OpenPanel();
        save->GetPanel()->ItemSelected(2);
        save->GetPanel()->Hide();
    }
};

TEST_F(SaveCopyButtonTest, TheCopyIsWrittenWithoutAQuestion)
{
    // Without a picture: nothing, no box.
    ChooseSaveCopy();
    EXPECT_TRUE(m_boxes.empty());

    const std::string beach = Write("beach.png", StripedPicture(20, 10), ImageFormatPNG);
    const std::string original = testenv::ReadFile(beach);
    TPicFrame* frame = m_form->Files().OpenFile(GFileName(beach.c_str()));
    ASSERT_NE(frame, nullptr);
    // Any dialog that showed would be counted: the copy asks nothing.
    EXPECT_EQ(WhileModal([this] { ChooseSaveCopy(); }, [](TCustomForm*) {}), 0);
    const std::string copy = m_dir + "beach_copy.png";
    ASSERT_TRUE(std::filesystem::exists(copy));
    // Compared byte for byte, so writing the original again with the same picture would show if
    // the bytes came out different.
    EXPECT_EQ(testenv::ReadFile(beach), original);
    EXPECT_TRUE(m_boxes.empty());

    // The copy holds the picture.
    BV::Picture* read = nullptr;
    ASSERT_EQ(m_loader->Load(GFileName(copy.c_str()), read, 0, false, false, nullptr), LoaderSrv::ResultOk);
    // The loader hands back a raw pointer; taking it over here frees the picture even when the
    // ASSERT below leaves the test.
    std::unique_ptr<BV::Picture> owned(read);
    const PixMapARGB32* pixels = read->GetLayer(0)->GetPixels();
    ASSERT_EQ(pixels->GetWidth(), 20);
    // The mask drops the alpha byte. PNG is lossless, so the colours must match exactly: row 0 is
    // even, row 1 is odd.
    EXPECT_EQ(*pixels->GetPixelPtr(3, 0) & 0xFFFFFFu, 0xE0C010u);
    EXPECT_EQ(*pixels->GetPixelPtr(3, 1) & 0xFFFFFFu, 0x2060A0u);
}

TEST_F(SaveCopyButtonTest, ACopyThatCannotBeWrittenShowsTheErrorBox)
{
    const std::string beach = Write("beach.png", StripedPicture(20, 10), ImageFormatPNG);
    // The copy's name is taken beforehand by a read-only 3 x 3 picture. Its size differs from the
    // 20 x 10 source, so an overwrite would change the bytes.
    const std::string blocker = Write("beach_copy.png", StripedPicture(3, 3), ImageFormatPNG);
    const std::string blockerBytes = testenv::ReadFile(blocker);
    ASSERT_EQ(chmod(blocker.c_str(), 0444), 0);
    TPicFrame* frame = m_form->Files().OpenFile(GFileName(beach.c_str()));
    ASSERT_NE(frame, nullptr);

    ChooseSaveCopy();
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Error while saving! Image has not been saved."});
    EXPECT_EQ(testenv::ReadFile(blocker), blockerBytes);
    EXPECT_EQ(std::string(frame->GetPicture()->GetFileName().GetData()), beach);
    chmod(blocker.c_str(), 0644);
}

} // namespace
