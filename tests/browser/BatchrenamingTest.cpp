// The sequence renaming's names and its dialog: the number runs of the template, the extension
// kept, the characters a file name cannot hold replaced while the user types, the preview.
#include "FileListTestSupport.h"
#include "TBatchrenaming.h"
#include "TEdit.h"
#include "TIntEdit.h"
#include "TListItem.h"
#include "TListItems.h"
#include "TListView.h"
#include "TUpDown.h"

#include <gtest/gtest.h>

namespace
{

// One row of the table below; number is the value put into this file's name, not a count of files.
struct NameCase
{
    const char* oldName;
    const char* templ;
    int number;
    const char* expected;
};

class MakeNameTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(MakeNameTest, BuildsTheName)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(std::string(TBatchrenaming::MakeName(c.oldName, c.templ, c.number).GetData()), c.expected);
}

// Each run of # becomes the number, padded with zeros to the length of the run but never cut: with
// 5, "a#b##" gives "a5b05", and 1234 in "###" stays 1234. A template without # gets the number at
// its end. The extension is what follows the old name's last dot, in its original case.
INSTANTIATE_TEST_SUITE_P(
    Table, MakeNameTest,
    ::testing::Values(NameCase{"IMG_0815.JPG", "Name#", 0, "Name0.JPG"},
                      NameCase{"IMG_0815.JPG", "Holiday ###", 7, "Holiday 007.JPG"},
                      NameCase{"IMG_0815.JPG", "Holiday ###", 1234, "Holiday 1234.JPG"},
                      NameCase{"IMG_0815.JPG", "a#b##", 5, "a5b05.JPG"},
                      NameCase{"IMG_0815.JPG", "Photo", 3, "Photo3.JPG"},
                      NameCase{"IMG_0815.JPG", "############", 42, "000000000042.JPG"},
                      NameCase{"IMG_0815.JPG", "", 12, "12.JPG"},
                      // Three files from 9, each with its own extension.
                      NameCase{"a.jpg", "Img_##", 9, "Img_09.jpg"},
                      NameCase{"b.png", "Img_##", 10, "Img_10.png"},
                      NameCase{"c.tif", "Img_##", 11, "Img_11.tif"},
                      // No extension, none added; a dot before the last separator is no extension.
                      NameCase{"README", "Doc#", 1, "Doc1"}, NameCase{"dir.d/file", "F#", 2, "F2"},
                      NameCase{"x.tar.gz", "Arc#", 3, "Arc3.gz"},
                      // Past the start's limit the number goes on.
                      NameCase{"a.jpg", "P####", 10000, "P10000.jpg"}));

TEST(TemplateFilter, ReplacesWhatAFileNameCannotHold)
{
    EXPECT_EQ(std::string(TBatchrenaming::FilterTemplate("a<b>c").GetData()), "a_b_c");
    // Six characters are replaced one for one: colon, quote, slash, backslash and two control
    // codes. The bar, question mark and asterisk pass unchanged.
    EXPECT_EQ(std::string(TBatchrenaming::FilterTemplate("x:\"/\\\x01\x1f|?*").GetData()), "x______|?*");
    // The two bytes of the accented letter are negative where char is signed; a plain comparison
    // with the space character would take them for control codes and replace them.
    EXPECT_EQ(std::string(TBatchrenaming::FilterTemplate("Caf\xC3\xA9 #").GetData()), "Caf\xC3\xA9 #");
}

class BatchrenamingDialogTest : public browsertest::ViewFixture
{
};

TEST_F(BatchrenamingDialogTest, TypedCharactersAreFilteredWithTheCaretKept)
{
    TBatchrenaming dialog(nullptr);
    dialog.Show();
    Pump();
    TEdit* edit = dialog.TemplateEdit;
    EXPECT_EQ(std::string(edit->GetText().c_str()), "Name#");
    SetFocus(edit->GetHandle());
    // Selects the whole text, so the first typed character replaces the default "Name#".
    SendMessageA(edit->GetHandle(), EM_SETSEL, 0, -1);
    // The cast to unsigned char keeps a character above 127 from being sign-extended into a wrong
    // WPARAM.
    for (const char c : std::string("a<b>c"))
        SendMessageA(edit->GetHandle(), WM_CHAR, WPARAM(static_cast<unsigned char>(c)), 0);
    Pump();
    EXPECT_EQ(std::string(edit->GetText().c_str()), "a_b_c");
    EXPECT_EQ(edit->GetSelStart(), 5);
    // Typed in the middle: the caret stays where the typing left it.
    edit->SetSelStart(1);
    SendMessageA(edit->GetHandle(), WM_CHAR, WPARAM(':'), 0);
    Pump();
    // The colon lands at position 1 and becomes an underscore in place, one character for one, so
    // the caret belongs at 2 and not at either end of the text.
    EXPECT_EQ(std::string(edit->GetText().c_str()), "a__b_c");
    EXPECT_EQ(edit->GetSelStart(), 2);
}

TEST_F(BatchrenamingDialogTest, ThePreviewFollowsTheTemplateAndTheStart)
{
    TFileListView* view = MakeView(0, 0, 400, 300);
    const std::string dir = testenv::MakeScratchDir("rename-preview");
    for (const char* n : {"one.jpg", "two.png", "three"})
        testenv::WriteFile(dir + n, "x");
    view->SetPath(dir.c_str());
    Pump();
    ASSERT_EQ(view->GetItems()->GetCount(), 3);

    TBatchrenaming dialog(nullptr);
    // The dialog is handed the view's own items, not names, so the view must keep them while the
    // dialog is in use.
    for (int i = 0; i < 3; ++i)
        dialog.Files.push_back(view->GetItems()->GetItem(i));
    dialog.TemplateEdit->SetText("Img_##");
    dialog.Show();
    Pump();
    TListItems* rows = dialog.NamePreview->GetItems();
    ASSERT_EQ(rows->GetCount(), 3);
    std::vector<std::string> expected;
    // The expected names are built from each row's own caption, so the test does not depend on the
    // order in which the view lists the files. Numbering starts at 0: the rows get Img_00, Img_01
    // and Img_02.
    for (int k = 0; k < 3; ++k)
        expected.push_back(
            TBatchrenaming::MakeName(rows->GetItem(k)->GetCaption().c_str(), "Img_##", k).GetData());
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(std::string(rows->GetItem(k)->GetSubItems()->GetStrings(0).c_str()), expected[k]);

    // The up-down's click moves the start; every row follows at once.
    dialog.StartEditA->SetPosition(9);
    // The click handler is called directly after the position is set, as no real mouse click takes
    // place here.
    dialog.StartEditAClick(dialog.StartEditA);
    EXPECT_EQ(dialog.GetStartNumber(), 9);
    // Row k gets 9 + k, so the last one is Img_11, past the step from one digit to two.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(
            std::string(rows->GetItem(k)->GetSubItems()->GetStrings(0).c_str()),
            std::string(
                TBatchrenaming::MakeName(rows->GetItem(k)->GetCaption().c_str(), "Img_##", 9 + k).GetData()));
}

} // namespace
