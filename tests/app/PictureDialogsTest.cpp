// The scale, page-size and picture-information dialogs: the numbers they compute from what is
// typed, what OK keeps for the next dialog, and what the information dialog shows for a picture.
#include "ExifTags.h"
#include "GcButton.h"
#include "MainFormFilesFixture.h"
#include "Object.h"
#include "Picture.h"
#include "Selection.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TLabel.h"
#include "TListItems.h"
#include "TListView.h"
#include "TPageControl.h"
#include "TPageSizeDialog.h"
#include "TPicInfoDialog.h"
#include "TRadioButton.h"
#include "TRadioGroup.h"
#include "TSizeDialog.h"
#include "TTabSheet.h"
#include "window.h"

#include <string>

namespace
{

// Drives the three dialogs through their controls and checks the numbers and texts they show in
// answer. The tests build a dialog on the fixture's main form and either show it without a modal
// loop, replacing field texts with Type and reading them with Text, or run it inside WhileModal,
// where a second callback gets the open form and clicks a button. The size and page-size dialogs
// keep their last choices in values shared by the whole process, so the fixture resets these
// around each test. Format arithmetic and name shortening are checked from tables, without a
// dialog.
std::string Text(TControl* control)
{
    return control->GetText().c_str();
}

// What the user types over the field's text, as one edit (as a paste makes it).
void Type(TEdit* edit, const char* text)
{
    // Selecting everything first makes the new text replace the old in a single edit. Clearing the
    // field and then typing would not be the same, because an empty size field is corrected to 1
    // at once and the new digits would join that 1.
    edit->SelectAll();
    edit->SetSelText(text);
}

class PictureDialogsTest : public apptest::MainFormFilesFixture
{
  protected:
    void SetUp() override
    {
        MainFormFilesFixture::SetUp();
        // The remembered values outlive any one dialog, so a choice confirmed with OK in one test
        // would otherwise become the starting state of the next. Assigning a fresh Remembered
        // restores the defaults, among them the kept ratio and interpolation 1.
        TSizeDialog::RememberedValues() = TSizeDialog::Remembered();
        TPageSizeDialog::RememberedValues() = TPageSizeDialog::Remembered();
    }
    void TearDown() override
    {
        TSizeDialog::RememberedValues() = TSizeDialog::Remembered();
        TPageSizeDialog::RememberedValues() = TPageSizeDialog::Remembered();
        MainFormFilesFixture::TearDown();
    }
    template <class Dialog> void Shoot(Dialog& dialog, const std::string& name)
    {
        // The dialog has to be fully drawn before its pixels are read: the first Pump handles
        // waiting messages, UpdateWindow forces a pending paint through, and the second Pump
        // handles whatever the painting posted.
        Pump();
        UpdateWindow(dialog.GetHandle());
        Pump();
        Save(win32::ReadWindowPixels(dialog.GetHandle()), name);
    }
};

TEST_F(PictureDialogsTest, TheSizeDialogKeepsTheRatioThroughPercentAndPixels)
{
    TSizeDialog dialog(m_form.get());
    // The odd width is chosen so that percentages and ratios do not come out even, which lets the
    // checks below tell rounding apart from cutting off.
    dialog.SetInitialSize(1001, 500);
    dialog.Show();
    Pump();
    EXPECT_EQ(dialog.GetClientWidth(), 261);
    EXPECT_EQ(dialog.GetClientHeight(), 317);
    EXPECT_EQ(std::string(dialog.GetCaption().GetData()), "Scale");
    EXPECT_TRUE(dialog.RatioBox->GetChecked());
    EXPECT_EQ(dialog.GetInterpolation(), 1);
    EXPECT_EQ(Text(dialog.PixelX), "1001");
    EXPECT_EQ(Text(dialog.ProzY), "100");
    Shoot(dialog, "size-dialog");

    // 33 percent of 1001 is 330.33, shown as 330, and 33 percent of 500 is exactly 165. With the
    // ratio kept, one typed percentage sets both sides and the other percentage field.
    Type(dialog.ProzX, "33");
    EXPECT_EQ(Text(dialog.PixelX), "330");
    EXPECT_EQ(Text(dialog.PixelY), "165");
    EXPECT_EQ(Text(dialog.ProzY), "33");
    EXPECT_EQ(dialog.GetNewWidth(), 330);
    EXPECT_EQ(dialog.GetNewHeight(), 165);

    // The height typed: the width follows, and the other percentage is the typed one's text.
    Type(dialog.PixelY, "251");
    // 251 of 500 gives a width of 1001 * 251 / 500 = 502.5, rounded up to 503. The percentage is
    // 50.2 and is shown as 50.
    EXPECT_EQ(dialog.GetNewWidth(), 503);
    EXPECT_EQ(Text(dialog.ProzY), "50");
    EXPECT_EQ(Text(dialog.ProzX), "50");

    // Out of range and empty fields are corrected where they are shown.
    Type(dialog.PixelX, "40000");
    EXPECT_EQ(Text(dialog.PixelX), "32000");
    EXPECT_EQ(dialog.GetNewWidth(), 32000);
    Type(dialog.PixelX, "");
    EXPECT_EQ(Text(dialog.PixelX), "1");
    EXPECT_EQ(dialog.GetNewWidth(), 1);
    // The height kept in ratio would be 0: it is held at 1.
    EXPECT_EQ(dialog.GetNewHeight(), 1);
    EXPECT_EQ(Text(dialog.PixelY), "1");
    // A lone minus reads as 0: the least at once, and the other side follows the correction.
    Type(dialog.PixelX, "700");
    Type(dialog.PixelX, "-");
    EXPECT_EQ(Text(dialog.PixelX), "1");
    EXPECT_EQ(dialog.GetNewWidth(), 1);
    // One pixel of 1001 is about 0.1 percent, shown as 0. The pixel fields are held at 1 or more,
    // but a percentage that is only derived may show 0.
    EXPECT_EQ(Text(dialog.ProzX), "0");
    // No number: the field shows the current percentage again (0 here, so the least, 1).
    Type(dialog.ProzY, "abc");
    EXPECT_EQ(Text(dialog.ProzY), "1");
    // One percent of the original 500 is 5, and of 1001 is 10. Percentages count from the initial
    // size, not from the size last shown.
    EXPECT_EQ(dialog.GetNewHeight(), 5);
    EXPECT_EQ(dialog.GetNewWidth(), 10);

    // Without the ratio the other side stays.
    dialog.RatioBox->SetChecked(false);
    Type(dialog.PixelX, "700");
    EXPECT_EQ(dialog.GetNewWidth(), 700);
    EXPECT_EQ(dialog.GetNewHeight(), 5);
    // Checking it again takes the height from the width.
    dialog.RatioBox->SetChecked(true);
    // The width is the side that stays: 700 * 500 / 1001 = 349.65, rounded to 350.
    EXPECT_EQ(dialog.GetNewHeight(), 350);
    dialog.Hide();
}

TEST_F(PictureDialogsTest, OnlyOkKeepsTheSizeDialogsChoices)
{
    // Both runs make the same choices, each different from the default, and differ only in the
    // button clicked. The cancelled run must come first, since only then are the defaults still
    // there to be found untouched.
    const auto run = [&](bool ok)
    {
        WhileModal(
            [&]
            {
                TSizeDialog dialog(m_form.get());
                dialog.SetInitialSize(100, 100);
                dialog.RunModal();
            },
            [&](TCustomForm* form)
            {
                auto* dialog = dynamic_cast<TSizeDialog*>(form);
                // A fatal check inside a callback leaves only that callback, not the whole test.
                ASSERT_NE(dialog, nullptr);
                dialog->RatioBox->SetChecked(false);
                dialog->InterpolationGroup->SetItemIndex(2);
                ClickCentre(dialog, (ok ? dialog->OkButton : dialog->CancelButton)->GetBoundsRect());
            });
    };
    run(false);
    EXPECT_TRUE(TSizeDialog::RememberedValues().keepRatio);
    EXPECT_EQ(TSizeDialog::RememberedValues().interpolation, 1);
    run(true);
    EXPECT_FALSE(TSizeDialog::RememberedValues().keepRatio);
    EXPECT_EQ(TSizeDialog::RememberedValues().interpolation, 2);
    // A dialog made afterwards takes the kept choices in its constructor, before any size is set.
    TSizeDialog next(m_form.get());
    EXPECT_FALSE(next.RatioBox->GetChecked());
    EXPECT_EQ(next.GetInterpolation(), 2);
}

TEST_F(PictureDialogsTest, StandardFormatsKeepOrCutThePicture)
{
    struct Case
    {
        int width, height, aspect;
        bool cut;
        int newWidth, newHeight;
    };
    // Without cutting, one side grows until the picture fits whole: entry 1 is 3:2, so 768 * 3 / 2
    // = 1152. With cutting, one side shrinks instead: 1024 * 2 / 3 = 682.67, rounded to 683. Entry
    // 4 is 16:9, so 1024 * 16 / 9 = 1820.4 gives 1820, and cutting gives 768 * 9 / 16 = 432. The
    // rows with a side of 1 check that very thin pictures still give at least one pixel.
    const Case cases[] = {
        {1024, 768, 1, false, 1152, 768},
        {1024, 768, 1, true, 1024, 683},
        {1024, 768, 2, false, 1024, 768},
        {1024, 768, 2, true, 1024, 768},
        {768, 1024, 4, false, 1820, 1024},
        {768, 1024, 4, true, 768, 432},
        {1, 1000, 8, true, 1, 2},
        {1000, 1, 0, true, 1, 1},
        // A format result beyond the size limit is held at it.
        {30000, 100, 8, false, 30000, 32000},
        {100, 30000, 4, false, 32000, 30000},
    };
    for (const Case& c : cases)
    {
        int width = 0, height = 0;
        TPageSizeDialog::AspectSize(c.width, c.height, c.aspect, c.cut, width, height);
        EXPECT_EQ(width, c.newWidth) << c.width << "x" << c.height << " entry " << c.aspect << " cut "
                                     << c.cut;
        EXPECT_EQ(height, c.newHeight)
            << c.width << "x" << c.height << " entry " << c.aspect << " cut " << c.cut;
    }
}

TEST_F(PictureDialogsTest, ThePageSizeDialogFollowsTypingAndTheAspectList)
{
    TPageSizeDialog dialog(m_form.get());
    dialog.SetInitialSize(1024, 768);
    dialog.Show();
    Pump();
    EXPECT_EQ(dialog.GetClientWidth(), 301);
    EXPECT_EQ(dialog.GetClientHeight(), 332);
    EXPECT_EQ(Text(dialog.SizeLabel), "Original size: 1024 x 768 pixels");
    EXPECT_EQ(dialog.PositionBox->GetItemIndex(), 4);
    // Keeping or cutting has a meaning only for a chosen format, so the choice is disabled until a
    // list entry is selected.
    EXPECT_FALSE(dialog.RadioKeep->GetEnabled());
    Shoot(dialog, "page-size-dialog");

    // The 3:2 entry: the whole picture kept, then the borders cut.
    dialog.AspectList->SetItemIndex(1);
    // The same handler serves the format list and the crop button, as the second call below shows.
    // Choosing a format also unchecks the ratio box, because the format now decides the shape.
    dialog.AspectListChange(dialog.AspectList);
    EXPECT_FALSE(dialog.SizeRelation->GetChecked());
    EXPECT_TRUE(dialog.RadioKeep->GetEnabled());
    EXPECT_EQ(Text(dialog.WidthEdit), "1152");
    EXPECT_EQ(Text(dialog.HeightEdit), "768");
    dialog.RadioCrop->SetChecked(true);
    dialog.AspectListChange(dialog.RadioCrop);
    EXPECT_EQ(dialog.GetNewWidth(), 1024);
    EXPECT_EQ(dialog.GetNewHeight(), 683);
    Shoot(dialog, "page-size-dialog-aspect");

    // Typing drops the format; with the ratio the other side follows.
    Type(dialog.WidthEdit, "512");
    EXPECT_EQ(dialog.AspectList->GetItemIndex(), -1);
    EXPECT_FALSE(dialog.RadioCrop->GetEnabled());
    // The ratio box is still unchecked from choosing the format, so the height keeps the 683 of
    // the cut 3:2 format.
    EXPECT_EQ(dialog.GetNewHeight(), 683);
    dialog.SizeRelation->SetChecked(true);
    // The ratio is that of the original picture, not of the last format: 512 * 768 / 1024 = 384.
    EXPECT_EQ(dialog.GetNewHeight(), 384);
    Type(dialog.HeightEdit, "99999");
    EXPECT_EQ(Text(dialog.HeightEdit), "32000");
    // The corrected height of 32000 would need a width of 32000 * 1024 / 768 = 42667, so the width
    // is held at the limit too and the ratio is given up.
    EXPECT_EQ(dialog.GetNewWidth(), 32000);
    dialog.Hide();
}

TEST_F(PictureDialogsTest, ARememberedFormatIsAppliedToTheNextPicture)
{
    WhileModal(
        [&]
        {
            TPageSizeDialog dialog(m_form.get());
            dialog.SetInitialSize(1024, 768);
            dialog.RunModal();
        },
        [&](TCustomForm* form)
        {
            auto* dialog = dynamic_cast<TPageSizeDialog*>(form);
            ASSERT_NE(dialog, nullptr);
            dialog->AspectList->SetItemIndex(0);
            dialog->RadioCrop->SetChecked(true);
            dialog->PositionBox->SetItemIndex(8);
            ClickCentre(dialog, dialog->OkButton->GetBoundsRect());
        });
    const TPageSizeDialog::Remembered& kept = TPageSizeDialog::RememberedValues();
    EXPECT_EQ(kept.aspectIndex, 0);
    EXPECT_TRUE(kept.cutEdges);
    EXPECT_EQ(kept.placement, 8);
    TPageSizeDialog next(m_form.get());
    // What is remembered is the format and not the pixels of the first picture: the square entry
    // with cut edges turns 300 x 200 into 200 x 200.
    next.SetInitialSize(300, 200);
    EXPECT_EQ(next.GetNewWidth(), 200);
    EXPECT_EQ(next.GetNewHeight(), 200);
    EXPECT_EQ(next.PositionBox->GetItemIndex(), 8);
}

TEST_F(PictureDialogsTest, LongNamesAreShortenedBetweenCharacters)
{
    const std::string name45 = "a_very_long_file_name_of_forty_five_chars.jpg";
    // The expected text below is cut at position 18 and relies on this length: 45 - 18 leaves 27
    // characters, and with the three dots that makes 30.
    ASSERT_EQ(name45.size(), 45u);
    struct Case
    {
        std::string path;
        std::string shown;
    };
    // The shown text has at most 30 characters, counted as characters and not bytes. When the file
    // name leaves room, the first 3 characters, the dots and the last 24 are shown, as for the
    // 35-character path. With a longer name the start is dropped and the last 27 follow the dots.
    // The 27-character path stays whole.
    const Case cases[] = {
        {"/p/" + name45, "..." + name45.substr(18)},
        {"/pictures/holiday/short.png", "/pictures/holiday/short.png"},
        {"/pictures/holidays/summer/beach.png", "/pi...olidays/summer/beach.png"},
        // Twenty-eight two-byte characters: cut after whole characters only.
        {"/x/" +
             []
             {
                 std::string s;
                 for (int i = 0; i < 28; ++i)
                     s += "\xC3\xA4";
                 return s;
             }(),
         "..." +
             []
             {
                 std::string s;
                 for (int i = 0; i < 27; ++i)
                     s += "\xC3\xA4";
                 return s;
             }()},
        {"/\xE6\x97\xA5\xE6\x9C\xAC/" + std::string(27, 'n'),
         "/\xE6\x97\xA5\xE6\x9C\xAC..." + std::string(24, 'n')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPicInfoDialog::ShortenFileName(c.path), c.shown) << c.path;
}

TEST_F(PictureDialogsTest, TheInformationDialogShowsThePicturesState)
{
    BV::Picture picture(GPoint(320, 200));
    picture.SetFileName("/pictures/harbour.png");
    picture.SetResolution(300, 72.5);
    picture.SetModified(true);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(picture.InsertLayer(new BV::Object(GPoint(i, i), GPoint(10, 10), &picture), -1));
    // Any selected area is enough for the mask line to read yes.
    ASSERT_TRUE(picture.GetSelection()->SelectRect(0, GRect(1, 1, 5, 5), 0));
    {
        TPicInfoDialog dialog(m_form.get(), &picture, nullptr);
        dialog.Show();
        Pump();
        EXPECT_EQ(dialog.GetClientWidth(), 404);
        EXPECT_EQ(dialog.GetClientHeight(), 216);
        EXPECT_EQ(Text(dialog.Size), "320 x 200");
        EXPECT_EQ(Text(dialog.FileName), "/pictures/harbour.png");
        EXPECT_EQ(Text(dialog.DataType), "unknown");
        EXPECT_EQ(Text(dialog.Resolution), "300.00 dpi horizontal\n72.50 dpi vertical");
        EXPECT_EQ(Text(dialog.Saved), "no");
        EXPECT_EQ(Text(dialog.Mask), "yes");
        EXPECT_EQ(Text(dialog.Objects), "2");
        // Without EXIF tags the second page has no tab.
        EXPECT_FALSE(dialog.TabSheet2->GetTabVisible());
        Shoot(dialog, "picture-info-dialog");
        dialog.Hide();
    }
    // EXIF entries of the main map, one row each; a thumbnail-only block shows the page empty.
    auto* tags = new ExifTags();
    tags->AddTag(0x0110, "Model", "Camera X");
    tags->AddTag(0x010F, "Make", "Maker");
    picture.SetExifTags(tags);
    picture.SetModified(false);
    TPicInfoDialog dialog(m_form.get(), &picture, nullptr);
    dialog.Show();
    Pump();
    EXPECT_EQ(Text(dialog.Saved), "yes");
    EXPECT_TRUE(dialog.TabSheet2->GetTabVisible());
    ASSERT_EQ(dialog.ExifGrid->GetItems()->GetCount(), 2);
    // The rows do not follow the order of adding: Make, with the lower tag number, was added
    // second and comes first.
    EXPECT_EQ(std::string(dialog.ExifGrid->GetItems()->GetItem(0)->GetCaption().c_str()), "Make");
    EXPECT_EQ(std::string(dialog.ExifGrid->GetItems()->GetItem(1)->GetSubItems()->GetStrings(0).c_str()),
              "Camera X");
    dialog.PageControl->SetActivePage(dialog.TabSheet2);
    Shoot(dialog, "picture-info-exif");
    dialog.Hide();
}

} // namespace

namespace
{

TEST_F(PictureDialogsTest, WithoutAPictureTheInformationDialogClosesAtOnce)
{
    // Starts at a value that is not the expected result, so the check proves that RunModal
    // delivered it.
    int result = -1;
    WhileModal(
        [&]
        {
            TPicInfoDialog dialog(m_form.get(), nullptr, nullptr);
            result = dialog.RunModal();
        },
        [&](TCustomForm* form)
        {
            // Still open, it would close with OK.
            if (auto* dialog = dynamic_cast<TPicInfoDialog*>(form))
                ClickCentre(dialog, dialog->OkButton->GetBoundsRect());
        });
    EXPECT_EQ(result, mrCancel);
}

} // namespace
