// The bevel highlight's panel: its pages and captions, the settings list filled from the file,
// choosing an entry loads it, settings saved after a shipped entry are the user's and deletable.
#include "TFxHighlightDlg.h"
#include "FxHighlight.h"

#include "EdgeProfilePicture.h"
#include "GFunctor.h"
#include "Headless.h"
#include "PixelMemory.h"
#include "SkinColors.h"
#include "TBitmap.h"
#include "TButton.h"
#include "TCanvas.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TMenuItem.h"
#include "TPSaveDialog.h"
#include "TPageControl.h"
#include "TPopupMenu.h"
#include "TSpeedButton.h"
#include "TTrackBar.h"
#include "TestEnv.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Appends the value with its lowest byte first, whatever the byte order of the machine. It shifts
// an unsigned copy so that negative values give their plain bit pattern. 9000 is 0x2328 and
// becomes 28 23 00 00.
void PutLe32(std::string& bytes, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes += char(uint32_t(value) >> (8 * i) & 0xFF);
}

// Builds one settings record: the numbers, a name field of 64 bytes, one byte each for edge and
// user, and two zero bytes. With the ten numbers used here that makes 40 + 64 + 4 = 108 bytes.
std::string Record(const std::vector<int32_t>& values, const std::string& name, int edge, int user)
{
    std::string bytes;
    for (int32_t v : values)
        PutLe32(bytes, v);
    std::string field = name;
    // Fills a short name up with zeros and cuts a longer one, so the bytes behind the field stay
    // at a fixed distance.
    field.resize(64, '\0');
    return bytes + field + char(edge) + char(user) + std::string(2, '\0');
}

// Reads the colours row by row from the top, so that two pictures can be compared by what they
// show and not by object.
std::vector<TColor> Pixels(TBitmap* bitmap)
{
    std::vector<TColor> pixels;
    for (int y = 0; y < bitmap->GetHeight(); ++y)
        for (int x = 0; x < bitmap->GetWidth(); ++x)
            pixels.push_back(bitmap->GetCanvas()->GetPixels(x, y));
    return pixels;
}

// Every test starts with a shown panel on a settings file of two records: a shipped one with the
// edge off and a user's own with the edge on.
class TFxHighlightDlgTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        display::UseHeadless();
        g_skinColors[kDialogBgColor] = GColor(0xD4D0C8u);
        std::string file = "BEV1";
        PutLe32(file, 2);
        file += Record({9000, 20, 40, 80, 10, 200, 45, 128, 0xFF8000, 5}, "Shipped", 0, 0);
        file += Record({0, 5, 75, 50, 100, 100, 0, 0, 0xFFFFFF, 1}, "Own", 1, 1);
        // The file has to be there before GetPanel(), as the tests expect its entries in the list
        // from the start.
        ASSERT_TRUE(testenv::WriteFile(folder + "bevel1.dat", file));
        effect.InitParams(false);
        effect.SetListener(
            std::make_unique<GFunctor1_void<TFxHighlightDlgTest, Effect*>>(this, &TFxHighlightDlgTest::Told));
        panel = dynamic_cast<TFxHighlightDlg*>(effect.GetPanel());
        // A fatal failure in SetUp skips the test body, but TearDown still runs; that is why it
        // checks the pointer.
        ASSERT_NE(panel, nullptr);
        panel->Show();
        SetActiveWindow(panel->GetHandle());
    }
    void TearDown() override
    {
        if (panel)
            panel->Hide();
    }
    void Told(Effect*) { ++told; }

    // Writes a picture only when the variable names a folder. It checks nothing, so a run without
    // it tests just as much.
    void Shot(const char* name)
    {
        if (const char* dir = std::getenv("BROVISTA_SHOTS"))
            win32::SaveWindowPng(panel->GetHandle(), std::string(dir) + "/" + name);
    }

    std::string Entry(int i) { return panel->PresetList->GetItems()->GetStrings(i).c_str(); }

    // The comma expression calls UsePixelMemory() while the members are being built. Members are
    // initialised in the order they are declared, so this runs before the effect below is
    // constructed; SetUp would be too late for that. The bool itself is not read.
    bool m_memory = (testenv::UsePixelMemory(), true);
    // Declared before the effect, whose constructor takes this path.
    std::string folder = testenv::MakeScratchDir("bevel-panel");
    FxHighlight effect{GFileName(folder.c_str())};
    TFxHighlightDlg* panel = nullptr;
    int told = 0;
};

TEST_F(TFxHighlightDlgTest, PagesCaptionsAndTheSettingsOfTheFile)
{
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Highlight");
    ASSERT_EQ(panel->PageControl1->GetPageCount(), 3);
    EXPECT_EQ(std::string(panel->SaveButton->GetCaption().c_str()), "Save...");
    EXPECT_EQ(std::string(panel->DelButton->GetCaption().c_str()), "Delete");
    EXPECT_EQ(std::string(panel->EdgeBox->GetCaption().c_str()), "Observe borders");
    EXPECT_TRUE(panel->EdgeBox->GetChecked());
    // These are the effect's own starting values, not those of the first record, whose width is
    // 20: filling the list loads no entry.
    EXPECT_EQ(panel->BevelWBar->GetPosition(), 10);
    EXPECT_EQ(panel->EnvEdit->GetPosition(), 50);
    ASSERT_EQ(panel->PresetList->GetItems()->GetCount(), 2);
    EXPECT_EQ(Entry(0), "Shipped");
    EXPECT_EQ(Entry(1), "Own");
    EXPECT_EQ(panel->PresetList->GetItemIndex(), -1);
    EXPECT_FALSE(panel->DelButton->GetEnabled());
    for (int page = 0; page < 3; ++page)
    {
        panel->PageControl1->SetActivePageIndex(page);
        Shot(("highlight-panel-" + std::to_string(page + 1) + ".png").c_str());
    }
}

TEST_F(TFxHighlightDlgTest, SettingsSavedAfterAShippedEntryCanBeDeleted)
{
    // The index is set from code and the change handler called by hand, which together stand for a
    // user's choice.
    panel->PresetList->SetItemIndex(0);
    panel->PresetListChange();
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(panel->DelButton->GetEnabled());
    EXPECT_EQ(effect.Direction, 9000);
    EXPECT_EQ(effect.BevelNr, 5);
    EXPECT_FALSE(effect.Edge);
    EXPECT_FALSE(effect.Userdefined);
    EXPECT_EQ(panel->BevelWBar->GetPosition(), 20);
    EXPECT_EQ(panel->MetalEdit->GetPosition(), 128);
    // The edit shows whole degrees while the effect holds hundredths: 9000 / 100 = 90.
    EXPECT_EQ(panel->DirEdit->GetPosition(), 90);
    EXPECT_FALSE(panel->EdgeBox->GetChecked());

    // The settings just loaded carry Userdefined false. The saved record must not inherit that, or
    // the user could never delete it. It is appended behind the two from the file and selected.
    panel->SaveAs(GString("Mine"));
    ASSERT_EQ(panel->PresetList->GetItems()->GetCount(), 3);
    EXPECT_EQ(Entry(2), "Mine");
    EXPECT_EQ(panel->PresetList->GetItemIndex(), 2);
    EXPECT_TRUE(panel->DelButton->GetEnabled());
    EXPECT_TRUE(panel->GetSettings().GetRecord(2).Userdefined);

    panel->DelButtonClick();
    ASSERT_EQ(panel->PresetList->GetItems()->GetCount(), 2);
    EXPECT_EQ(panel->PresetList->GetItemIndex(), -1);
    EXPECT_FALSE(panel->DelButton->GetEnabled());
    // A new list reads the folder again, which shows that the deletion reached the file and not
    // just the panel.
    EXPECT_EQ(BevelSettingsList(GFileName(folder.c_str())).GetCount(), 2);
}

TEST_F(TFxHighlightDlgTest, ProfileBarsAndBordersChangeTheEffect)
{
    // The shape button and the menu show the edge shape pictures.
    ASSERT_EQ(panel->PopupMenu1->GetItems()->GetCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Pixels(panel->PopupMenu1->GetItems()->GetItem(i)->GetBitmap()),
                  Pixels(EdgeProfilePicture(i).get()))
            << i;
    EXPECT_EQ(Pixels(panel->BevelBtn->GetGlyph()), Pixels(EdgeProfilePicture(0).get()));
    // Choosing a shape from the menu sets the effect and also changes the button's picture.
    panel->ItemClick(4);
    EXPECT_EQ(effect.BevelNr, 4);
    EXPECT_EQ(Pixels(panel->BevelBtn->GetGlyph()), Pixels(EdgeProfilePicture(4).get()));
    panel->DepthBar->SetPosition(33);
    EXPECT_EQ(effect.Depth, 33);
    EXPECT_EQ(panel->DepthEdit->GetPosition(), 33);
    panel->EdgeBox->SetChecked(false);
    // The handler is called by hand, as the box was set from code and not clicked.
    panel->EdgeBox->OnClick(panel->EdgeBox);
    EXPECT_FALSE(effect.Edge);
    // A lower bound: the shape, the depth and the border box each have to signal at least once.
    EXPECT_GE(told, 3);
    panel->PageControl1->SetActivePageIndex(2);
    Shot("highlight-panel-profile.png");
}

// The name dialog offers "Unnamed" and takes no more than the record's name field holds.
TEST_F(TFxHighlightDlgTest, TheNameDialogOffersUnnamed)
{
    TPSaveDialog dialog(panel);
    EXPECT_EQ(std::string(dialog.GetCaption().GetData()), "Save settings as..");
    EXPECT_EQ(std::string(dialog.Label1->GetCaption().c_str()), "Name:");
    EXPECT_EQ(std::string(dialog.GetPresetName().GetData()), "Unnamed");
    // One less than the 64 bytes of the name field, which leaves room for the closing zero.
    EXPECT_EQ(dialog.PresetName->GetMaxLength(), 63);
    EXPECT_EQ(dialog.GetClientWidth(), 226);
    EXPECT_EQ(dialog.GetClientHeight(), 70);
    dialog.Show();
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
        win32::SaveWindowPng(dialog.GetHandle(), std::string(dir) + "/highlight-name-dialog.png");
    dialog.Hide();
}

} // namespace
