// The picture-format pages: the turn and mirror buttons with their commands, the crop page, and
// the scale and canvas pages with their fields following each other as the user types, the
// standard formats and the placement the session reads.
#include "TutorTestSupport.h"

#include "CropPictureDlg.h"
#include "GcCheckBox.h"
#include "GcComboBox.h"
#include "GcNumEdit.h"
#include "GcTextBlock.h"
#include "MirrorPictureDlg.h"
#include "PageSizeDlg.h"
#include "RotatePictureDlg.h"
#include "ScalePictureDlg.h"
#include "Tutor.h"
#include "XComboBox.h"
#include "XEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using tutortest::Command;

// Opens the tutor's picture-format pages one at a time and works them as a user would, then
// compares the fields, the commands that reach the main window and the size and anchor the tutor
// reports. Show brings up a page, Type sends characters through the display, and Choose stands in
// for picking a line in a box. The size pages have nothing to compute from until SetPictureSize is
// called, so most tests of them call it before they type or choose. Expected numbers come from a
// 640 x 480 picture, and many steps start from the values the step before left.
class TutorFormatPagesTest : public tutortest::TutorFixture
{
  protected:
    void SetUp() override
    {
        TutorFixture::SetUp();
        if (IsSkipped())
            return;
        // The tutor is handed the address of the fixture's main window, so it has to be destroyed
        // before the base class tears down; TearDown keeps that order.
        m_tutor = std::make_unique<Tutor>(nullptr, &m_mainWindow);
        Dock(*m_tutor);
    }
    void TearDown() override
    {
        m_tutor.reset();
        TutorFixture::TearDown();
    }
    template <class Page> Page* Show(int page)
    {
        m_tutor->ShowPage(page);
        Pump();
        // Yields null when the tutor shows a page of another type, which the tests assert on. The
        // tutor owns the page, so the pointer must not be used after another page is shown.
        return dynamic_cast<Page*>(m_tutor->GetPageDlg());
    }
    // Replaces the field's text by the typed characters, key by key, as the user does.
    void Type(GcNumEdit& edit, const std::string& text)
    {
        ClickOn(edit);
        // With everything selected, the first character replaces the old number instead of adding
        // to it. The expected values are those after the last key: "333" passes through 3 and 33
        // on its way.
        edit.GetEditControl()->SelectAll();
        for (char c : text)
            m_display->InjectChar(std::string(1, c));
        Pump();
    }
    // A line chosen in the box as the user does: the box reports its change.
    static void Choose(GcComboBox& box, int index)
    {
        box.SetItemIndex(index, false);
        // The change handler is called by hand, so the page reacts as it does to a user's choice,
        // whatever setting the index does on its own.
        box.GetComboBox()->OnChange(box.GetComboBox());
    }
    static int Value(const GcNumEdit* edit) { return edit->GetIntValue(); }

    std::unique_ptr<Tutor> m_tutor;
};

TEST_F(TutorFormatPagesTest, TheTurnAndMirrorButtonsSendTheirCommands)
{
    // One page with the width of its buttons and, for each button in order, the caption and the
    // command number, which is also its tag.
    struct Row
    {
        int page;
        int width;
        std::vector<std::pair<const char*, int>> buttons;
    };
    const Row rows[] = {
        {15,
         100,
         {{"Rotate left 90°", 11}, {"Rotate right 90°", 12}, {"Rotate 180°", 13}, {"Rotate freely", 14}}},
        {16, 110, {{"Mirror horizontally", 15}, {"Mirror vertically", 16}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.page);
        // Cleared before the pages are switched, so the comparison at the end also proves that
        // opening a page sends no command.
        m_mainWindow.commands.clear();
        m_tutor->ShowPage(0);
        m_tutor->ShowPage(row.page);
        Pump();
        TutorPageDlg* page = m_tutor->GetPageDlg();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetPageId(), row.page);
        std::vector<GcButton*> buttons;
        if (auto* rotate = dynamic_cast<RotatePictureDlg*>(page))
            buttons = {rotate->BtRotate90Left, rotate->BtRotate90Right, rotate->BtRotate180,
                       rotate->BtRotateFree};
        else if (auto* mirror = dynamic_cast<MirrorPictureDlg*>(page))
            buttons = {mirror->BtMirrorHorz, mirror->BtMirrorVert};
        // A page of an unexpected type leaves the list empty and stops here, before the loop uses
        // one index for both lists.
        ASSERT_EQ(buttons.size(), row.buttons.size());
        std::vector<Command> expected;
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            EXPECT_EQ(buttons[i]->GetButtonCaption(), GString(row.buttons[i].first));
            EXPECT_EQ(buttons[i]->GetSize(), GPoint(row.width, 30));
            EXPECT_EQ(buttons[i]->GetTag(), row.buttons[i].second);
            ClickOn(*buttons[i]);
            expected.push_back({Command::Control, row.buttons[i].second, 0});
        }
        // The whole list is compared, so a missing, doubled or reordered command fails as well as
        // a wrong number.
        EXPECT_EQ(m_mainWindow.commands, expected);
    }
    Save(Shot(), "tutor-page16");
}

TEST_F(TutorFormatPagesTest, TheCropPageOnlyExplains)
{
    auto* page = Show<CropPictureDlg>(17);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPageId(), 17);
    EXPECT_EQ(m_tutor->GetPageCaption(), GString("Crop image"));
    EXPECT_TRUE(m_mainWindow.commands.empty());
    Save(Shot(), "tutor-page17");
}

TEST_F(TutorFormatPagesTest, TheScalePageKeepsTheRatioOfTheTypedWidth)
{
    auto* page = Show<ScalePictureDlg>(18);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPageId(), 18);
    EXPECT_EQ(page->GetOriginalSize(), GPoint(0, 0));
    m_tutor->SetPictureSize(GPoint(640, 480));
    Pump();
    EXPECT_EQ(page->TbOriginalSize->GetCaption(), GString("Original size: 640 x 480"));
    EXPECT_EQ(Value(page->NeWidthPixel), 640);
    EXPECT_EQ(Value(page->NeHeightPixel), 480);
    EXPECT_EQ(Value(page->NeWidthPercent), 100);
    EXPECT_EQ(Value(page->NeHeightPercent), 100);
    EXPECT_FALSE(page->ChKeepRatio->IsChecked());

    ClickOn(*page->ChKeepRatio);
    ASSERT_TRUE(page->ChKeepRatio->IsChecked());
    // With the ratio kept, 333 of 640 is 52.03 %, shown as 52, and the height is 333 * 480 / 640 =
    // 249.75, rounded to 250. Percents are cut off while the side that follows is rounded.
    Type(*page->NeWidthPixel, "333");
    EXPECT_EQ(Value(page->NeWidthPixel), 333);
    EXPECT_EQ(Value(page->NeWidthPercent), 52);
    EXPECT_EQ(Value(page->NeHeightPixel), 250);
    EXPECT_EQ(Value(page->NeHeightPercent), 52);
    EXPECT_EQ(m_tutor->GetChosenSize(), GPoint(333, 250));
    Save(Shot(), "tutor-page18");

    // The height leads the width back, rounded; both percents follow the height's.
    Type(*page->NeHeightPixel, "100");
    // 100 of 480 is 20.8 %, cut to 20, and the width becomes 100 * 640 / 480 = 133.3, so 133.
    EXPECT_EQ(Value(page->NeHeightPercent), 20);
    EXPECT_EQ(Value(page->NeWidthPixel), 133);
    EXPECT_EQ(Value(page->NeWidthPercent), 20);
}

TEST_F(TutorFormatPagesTest, TheScaleFieldsFollowEachOtherWithoutTheRatio)
{
    auto* page = Show<ScalePictureDlg>(18);
    ASSERT_NE(page, nullptr);
    m_tutor->SetPictureSize(GPoint(640, 480));
    struct Case
    {
        const char* field;
        const char* typed;
        int width, height, widthPercent, heightPercent;
    };
    // The cases build on each other: each row lists all four fields after its own input, with the
    // values of earlier rows still in place. Reordering them changes the expected numbers. For
    // instance, 333 % of 480 is 1598.4, cut to 1598, and a width of 1 would be 0 %, which the
    // lower limit raises to 1. In the last row 99999 is cut to 32000 %, and the width that follows
    // from it is held at 32000 too.
    const Case cases[] = {
        // Percent truncated from pixels, pixels truncated from percent; the other side stays.
        {"NeWidthPercent", "50", 320, 480, 50, 100},
        {"NeHeightPixel", "100", 320, 100, 50, 20},
        {"NeHeightPercent", "333", 320, 1598, 50, 333},
        {"NeWidthPixel", "1", 1, 1598, 1, 333},
        // Clamped to the field's range: 0 is no size.
        {"NeWidthPixel", "0", 1, 1598, 1, 333},
        {"NeWidthPercent", "99999", 32000, 1598, 32000, 333},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field + std::string(" ") + c.typed);
        GcNumEdit* field = GString(c.field) == "NeWidthPixel"     ? page->NeWidthPixel
                           : GString(c.field) == "NeHeightPixel"  ? page->NeHeightPixel
                           : GString(c.field) == "NeWidthPercent" ? page->NeWidthPercent
                                                                  : page->NeHeightPercent;
        Type(*field, c.typed);
        EXPECT_EQ(Value(page->NeWidthPixel), c.width);
        EXPECT_EQ(Value(page->NeHeightPixel), c.height);
        EXPECT_EQ(Value(page->NeWidthPercent), c.widthPercent);
        EXPECT_EQ(Value(page->NeHeightPercent), c.heightPercent);
    }
    // Checking the box makes the height follow the width; unchecking changes nothing.
    ClickOn(*page->ChKeepRatio);
    // The width of 32000 left by the last case gives 32000 * 480 / 640 = 24000.
    EXPECT_EQ(Value(page->NeHeightPixel), 24000);
    // The height's percent takes over the width's 32000; computed from 24000 pixels it would be
    // 5000.
    EXPECT_EQ(Value(page->NeHeightPercent), 32000);
    // Brings the height back to 480 while the ratio is still kept, so the check after unchecking
    // can show that the value stays.
    Type(*page->NeWidthPixel, "640");
    ClickOn(*page->ChKeepRatio);
    EXPECT_FALSE(page->ChKeepRatio->IsChecked());
    EXPECT_EQ(Value(page->NeHeightPixel), 480);
    // Handing the size over again sets every field back, without a change of its own.
    m_tutor->SetPictureSize(GPoint(100, 50));
    EXPECT_EQ(m_tutor->GetChosenSize(), GPoint(100, 50));
    EXPECT_EQ(Value(page->NeWidthPercent), 100);
}

TEST_F(TutorFormatPagesTest, ThePageSizePageFitsTheStandardFormats)
{
    auto* page = Show<PageSizeDlg>(19);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPageId(), 19);
    EXPECT_EQ(page->CbPlacement->GetItemCount(), 9);
    EXPECT_EQ(page->CbPlacement->GetItemIndex(), 4);
    EXPECT_EQ(page->CbPlacement->GetText(), GString("Center"));
    EXPECT_EQ(page->CbFormats->GetItemCount(), 9);
    // -1 means that no format is chosen, and the box for cutting borders is disabled as long as
    // that holds.
    EXPECT_EQ(page->CbFormats->GetItemIndex(), -1);
    EXPECT_FALSE(page->ChCutBorders->IsEnabled());
    EXPECT_FALSE(page->ChCutBorders->IsChecked());
    m_tutor->SetPictureSize(GPoint(640, 480));
    Pump();
    EXPECT_EQ(page->TbOriginalSize->GetCaption(), GString("Original size: 640 x 480"));
    EXPECT_EQ(m_tutor->GetChosenSize(), GPoint(640, 480));
    EXPECT_EQ(m_tutor->GetChosenAnchor(), 4);

    struct Case
    {
        int format;
        const char* line;
        // The size for each state of the box: borders is the canvas of that format that holds the
        // whole picture, cropped the largest area of the format inside the picture.
        GPoint borders, cropped;
    };
    // For 16:9 the height of 480 needs a width of 853.3, so 853, while cutting keeps 640 and
    // leaves 640 * 9 / 16 = 360 rows. For 9:16 the height is 1137.8, rounded up to 1138. The
    // picture is 4:3 itself, so in that row both sizes equal the original.
    const Case cases[] = {
        {4, "16:9", GPoint(853, 480), GPoint(640, 360)},
        {0, "1:1", GPoint(640, 640), GPoint(480, 480)},
        {2, "4:3   ( = 14x10 / 17x13 / 21x15 /...)", GPoint(640, 480), GPoint(640, 480)},
        {5, "2:3   ( = 9x13 / 10x15 / 13x18 /...)", GPoint(640, 960), GPoint(320, 480)},
        {8, "9:16", GPoint(640, 1138), GPoint(270, 480)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // The user's choice, with its change.
        Choose(*page->CbFormats, c.format);
        Pump();
        EXPECT_EQ(page->CbFormats->GetText(), GString(c.line));
        EXPECT_TRUE(page->ChCutBorders->IsEnabled());
        EXPECT_EQ(page->GetNewSize(), page->ChCutBorders->IsChecked() ? c.cropped : c.borders);
        ClickOn(*page->ChCutBorders);
        EXPECT_EQ(page->GetNewSize(), page->ChCutBorders->IsChecked() ? c.cropped : c.borders);
        // Leaves the box unchecked for the next case, so each format is tested first with borders
        // and then cut.
        if (page->ChCutBorders->IsChecked())
            ClickOn(*page->ChCutBorders);
    }
    Save(Shot(), "tutor-page19");

    // A size of his own clears the format and disables the box; the numbers stay.
    Choose(*page->CbFormats, 4);
    // Only the typed side changes: the width of 853 stays from the 16:9 choice just before.
    Type(*page->NeHeightPixel, "500");
    EXPECT_EQ(page->CbFormats->GetItemIndex(), -1);
    EXPECT_FALSE(page->ChCutBorders->IsEnabled());
    EXPECT_EQ(m_tutor->GetChosenSize(), GPoint(853, 500));
    // Choosing a placement changes the anchor alone; the size checked below is still the one
    // typed.
    Choose(*page->CbPlacement, 0);
    EXPECT_EQ(m_tutor->GetChosenAnchor(), 0);
    EXPECT_EQ(page->GetNewSize(), GPoint(853, 500));
}

TEST_F(TutorFormatPagesTest, AFormatBeforeTheSizeIsKnownComputesNothing)
{
    auto* page = Show<PageSizeDlg>(19);
    ASSERT_NE(page, nullptr);
    // SetPictureSize has deliberately not been called in this test.
    Choose(*page->CbFormats, 4);
    // Nothing to fit it to: the fields keep their start.
    EXPECT_EQ(page->GetNewSize(), GPoint(0, 0));
    EXPECT_DOUBLE_EQ(PageSizeDlg::FormatRatio(4), 16.0 / 9.0);
    // The nine formats have the indices 0 to 8, so 9 is the first one past the end. Like -1, it
    // gives a ratio of 0 instead of reading outside the list.
    EXPECT_EQ(PageSizeDlg::FormatRatio(9), 0.0);
    EXPECT_EQ(PageSizeDlg::FormatRatio(-1), 0.0);
}

} // namespace
