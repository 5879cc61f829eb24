// The preferences and plug-in folders dialogs: the gamma swatches against an independent
// computation, typed gamma stored as typed, the undo controls, the limits of the number fields,
// what OK stores and Cancel does not, the save question's answer stored only when its box
// changed, and the plug-in folder list with its empty entries; the Preferences command applying
// what changed.
#include "TPrefsDialog.h"
#include "EffectCommands.h"
#include "EffectSrv.h"
#include "TMenuItem.h"
#include "TPluginPrefs.h"

#include "FileCommands.h"
#include "GcButton.h"
#include "GcMessageDlg.h"
#include "GcNFC.h"
#include "GcNumEdit.h"
#include "Layer.h"
#include "MainFormFilesFixture.h"
#include "MonitorGammaTable.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "TBitmap.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TFloatEdit.h"
#include "TImage.h"
#include "TListBox.h"
#include "TPageControl.h"
#include "TPicFrame.h"
#include "TTabSheet.h"
#include "TTrackBar.h"
#include "TUpDown.h"

#include <algorithm>
#include <filesystem>

#include <cstdio>
#include <memory>
#include <string>

namespace
{

// Fixture for the preferences dialog tests. The settings come from two places: the global
// g_config, which a test fills before Open() and reads back after OkClick, and m_loading, which
// the dialog reaches through a pointer.
class TPrefsDialogTest : public apptest::MainFormFilesFixture
{
  protected:
    // The answer to the save question is kept by GcMessageDlg and not by the dialog, so it is put
    // back to 0 here. Otherwise an answer stored by one test could decide how the box opens in the
    // next. The base SetUp runs first.
    void SetUp() override
    {
        MainFormFilesFixture::SetUp();
        GcMessageDlg::StoreResult(TPrefsDialog::kSaveQuestionId, 0);
    }
    // One full key stroke. Only the press carries the text, so a character arrives once; the
    // release has the key code alone.
    void Key(uint32_t vk, const std::string& text = {})
    {
        m_display->InjectKey(vk, true, text);
        m_display->InjectKey(vk, false);
    }
    // Types the text into the gamma field and confirms it with Enter, as the user does.
    void TypeGamma(TFloatEdit* edit, const std::string& text)
    {
        edit->SetFocus();
        // With the old value selected the first typed character replaces it. Without this, "7"
        // would be inserted into the number already shown.
        edit->SelectAll();
        // Digits can be cast straight to key codes because the codes of 0 to 9 equal their ASCII
        // values. The period has a code of its own, VK_OEM_PERIOD. Text with other characters
        // would need its own mapping here.
        for (char c : text)
            Key(c == '.' ? VK_OEM_PERIOD : uint32_t(c), std::string(1, c));
        Key(VK_RETURN);
        Pump();
    }
    // Shows the dialog without a modal loop, so the test goes on and can work the controls and
    // call the click handlers itself. What a test puts into g_config and m_loading must be there
    // before this call.
    std::unique_ptr<TPrefsDialog> Open()
    {
        auto dialog = std::make_unique<TPrefsDialog>(m_form.get(), &m_loading);
        dialog->Show();
        Pump();
        return dialog;
    }
    // Reads the bitmap behind the image control, not the screen. The cast takes four bytes a
    // pixel, and the mask drops the top byte, which leaves 0xRRGGBB. x and y are not checked, so
    // they must lie inside the bitmap.
    static uint32_t ImagePixel(TPrefsDialog& dialog, int x, int y)
    {
        return static_cast<const uint32_t*>(dialog.GammaImage->GetPicture()->GetBitmap()->GetScanLine(y))[x] &
               0xFFFFFF;
    }
    // Computes the expected level outside the program, so a mistake in SwatchLevel is not repeated
    // here. It needs python3 on the path. Seventeen significant digits carry a double over without
    // loss, and int() cuts the fraction off instead of rounding.
    static int PythonLevel(double gamma)
    {
        char command[160];
        std::snprintf(command, sizeof command, "python3 -c 'print(int(255 * (127 / 255) ** (1 / %.17g)))'",
                      gamma);
        int status = -1;
        const std::string out = testenv::RunCommand(command, &status);
        EXPECT_EQ(status, 0);
        return std::stoi(out);
    }

    // Outlives the dialogs, which are locals of the tests, so the pointer given to them in Open()
    // stays valid and the values can be read after OK.
    LoaderSettings m_loading;
};

TEST_F(TPrefsDialogTest, SwatchLevelsFollowTheGamma)
{
    struct Case
    {
        double gamma;
        int level;
    };
    // For 2.2: 127 / 255 is about 0.498, raised to 1 / 2.2 about 0.728, times 255 about 185.7, cut
    // to 185. For 0.25 the exponent is 4, which gives about 15.7 and so 15.
    for (const Case c : {Case{2.2, 185}, Case{1.0, 127}, Case{0.25, 15}, Case{7.0, 230}, Case{1.8, 173}})
    {
        EXPECT_EQ(TPrefsDialog::SwatchLevel(c.gamma), PythonLevel(c.gamma)) << c.gamma;
        if (c.gamma != 1.8)
        {
            // The fixed levels are a second check beside Python's result. The gamma of 1.8 is
            // compared with Python alone.
            EXPECT_EQ(TPrefsDialog::SwatchLevel(c.gamma), c.level) << c.gamma;
        }
    }

    // In the dialog: the four swatches of the test picture, red, green, blue and their mix.
    g_config.monitorGammaOn = true;
    // Three different gammas give three different levels, 185, 15 and 230, so swapped channels or
    // swatches would show in the pixels below.
    g_config.redGamma = 2.2;
    g_config.greenGamma = 0.25;
    g_config.blueGamma = 7.0;
    std::unique_ptr<TPrefsDialog> dialog = Open();
    dialog->PageControl->SetActivePage(dialog->GammaSheet);
    // A slider change repaints the swatches.
    dialog->GammaRedBar->SetPosition(219);
    // Going by way of 219 makes this a real change even if the bar already stood at 220 when the
    // dialog opened. The bar counts in hundredths, so 220 is the gamma of 2.2.
    dialog->GammaRedBar->SetPosition(220);
    TBitmap* bitmap = dialog->GammaImage->GetPicture()->GetBitmap();
    const int w = bitmap->GetWidth();
    // Height of one of the four bands, stacked from top to bottom, with two rows left out of the
    // division. A bitmap 102 rows high would give 25, and the probes below would then read rows
    // 12, 38, 64 and 89, each well inside its band.
    const int c = (bitmap->GetHeight() - 2) / 4;
    EXPECT_EQ(ImagePixel(*dialog, w / 2, c / 2), 185u << 16);
    EXPECT_EQ(ImagePixel(*dialog, w / 2, c + c / 2 + 1), 15u << 8);
    EXPECT_EQ(ImagePixel(*dialog, w / 2, 2 * c + c / 2 + 2), 230u);
    // The mixed swatch has each channel at the level of its own gamma, so it equals the three
    // swatches above put together.
    EXPECT_EQ(ImagePixel(*dialog, w / 2, 3 * c + c / 2 + 2), (185u << 16) | (15u << 8) | 230u);
    // Beside the swatches the pattern: a black border, the bands' checkerboard.
    EXPECT_EQ(ImagePixel(*dialog, 0, 0), 0u);
    EXPECT_EQ(ImagePixel(*dialog, 1, 1), 0u);
    // The checkerboard changes with each pixel: (1, 1) is black while its neighbours to the right
    // and below have the band's full colour. The last band is tested the same way near the bottom
    // edge, with white as its colour.
    EXPECT_EQ(ImagePixel(*dialog, 2, 1), 0xFF0000u);
    EXPECT_EQ(ImagePixel(*dialog, 1, 2), 0xFF0000u);
    EXPECT_EQ(ImagePixel(*dialog, 2, bitmap->GetHeight() - 2), 0u);
    EXPECT_EQ(ImagePixel(*dialog, 1, bitmap->GetHeight() - 2), 0xFFFFFFu);
    Pump();
    UpdateWindow(dialog->GetHandle());
    Pump();
    Save(win32::ReadWindowPixels(dialog->GetHandle()), "prefs-dialog-gamma");
}

TEST_F(TPrefsDialogTest, TypedGammaIsStoredAsTyped)
{
    g_config.monitorGammaOn = true;
    g_config.redGamma = 1.0;
    std::unique_ptr<TPrefsDialog> dialog = Open();
    dialog->PageControl->SetActivePage(dialog->GammaSheet);
    Pump();
    // Each typed value is checked in two places: the working copy must equal the literal exactly,
    // with no tolerance, and the slider must follow in hundredths, so 2.29 puts it at 229.
    struct Case
    {
        const char* typed;
        double gamma;
        int slider;
    };
    for (const Case c :
         {Case{"7", 7.0, 700}, Case{"2.5", 2.5, 250}, Case{"2.29", 2.29, 229}, Case{"0.25", 0.25, 25}})
    {
        TypeGamma(dialog->GammaRedEdit, c.typed);
        EXPECT_EQ(dialog->GetWorkingCopy().redGamma, c.gamma) << c.typed;
        EXPECT_EQ(dialog->GammaRedBar->GetPosition(), c.slider) << c.typed;
    }
    dialog->OkClick(nullptr);
    // The last value typed in the loop. Up to OkClick the loop has looked only at the dialog's
    // working copy; this is the check that it reaches g_config.
    EXPECT_EQ(g_config.redGamma, 0.25);
}

TEST_F(TPrefsDialogTest, UndoOffDisablesItsFiveControls)
{
    g_config.undoSettings.undoOn = true;
    g_config.undoSettings.limitSteps = true;
    g_config.undoSettings.limitMemory = false;
    std::unique_ptr<TPrefsDialog> dialog = Open();
    // Reads the five controls afresh at each call, in this order: steps field, megabytes field,
    // redo box, memory limit box, steps limit box. The expected lists below use the same order.
    const auto states = [&dialog]
    {
        return std::vector<bool>{dialog->StepsEdit->IsEnabled(), dialog->MBEdit->IsEnabled(),
                                 dialog->RedoActiveBox->GetEnabled(), dialog->UndoMBBox->GetEnabled(),
                                 dialog->UndoStepsBox->GetEnabled()};
    };
    // Only the megabytes field is off, because limitMemory is false. A number field needs both
    // undo itself and its own limit box to be on.
    EXPECT_EQ(states(), (std::vector<bool>{true, false, true, true, true}));
    dialog->UndoActiveBox->SetChecked(false);
    EXPECT_EQ(states(), (std::vector<bool>{false, false, false, false, false}));
    // The box is changed while it is disabled. When undo comes back on, the megabytes field must
    // follow the box as it is now, not its state from before undo was switched off.
    dialog->UndoMBBox->SetChecked(true);
    dialog->UndoActiveBox->SetChecked(true);
    EXPECT_EQ(states(), (std::vector<bool>{true, true, true, true, true}));
}

TEST_F(TPrefsDialogTest, OkStoresTheControlsAndClampsTheSteps)
{
    // Above the field's upper limit on purpose: the dialog shows 100, and OK then stores 100
    // although nobody touched the field. The 200 megabytes below are within their limit and come
    // back as they were.
    g_config.undoSettings.maxSteps = 500;
    g_config.undoSettings.maxMB = 200;
    g_config.slideshowInterval = 5;
    g_config.slideshowDisplay = 1;
    g_config.recentFilesNumber = 10;
    g_config.paintColor.SetARGB(0xFF123456);
    m_loading.applyJPX = true;
    m_loading.readExif = true;
    std::unique_ptr<TPrefsDialog> dialog = Open();
    EXPECT_EQ(dialog->StepsEdit->GetIntValue(), 100);
    EXPECT_TRUE(dialog->JpxDescriptionBox->GetEnabled());
    dialog->JpxBox->SetChecked(false);
    EXPECT_FALSE(dialog->JpxDescriptionBox->GetEnabled());
    dialog->ExifReadBox->SetChecked(false);
    dialog->StretchBox->SetChecked(true);
    dialog->ShrinkBox->SetChecked(false);
    dialog->IntervalBar->SetPosition(42);
    // The bar and the field show the same interval, so moving the bar must update the field at
    // once, before OK.
    EXPECT_EQ(dialog->IntervalEdit->GetIntValue(), 42);
    dialog->UpDownRecentFilesNumber->SetPosition(3);
    dialog->NewsCenterBox->SetChecked(false);
    Pump();
    UpdateWindow(dialog->GetHandle());
    Pump();
    Save(win32::ReadWindowPixels(dialog->GetHandle()), "prefs-dialog-other");
    dialog->OkClick(nullptr);
    EXPECT_EQ(g_config.undoSettings.maxSteps, 100);
    EXPECT_EQ(g_config.undoSettings.maxMB, 200);
    EXPECT_EQ(g_config.slideshowInterval, 42);
    // The two boxes are stored together as one number: stretch on with shrink off turns the 1 set
    // above into 2.
    EXPECT_EQ(g_config.slideshowDisplay, 2);
    EXPECT_EQ(g_config.recentFilesNumber, 3);
    EXPECT_FALSE(g_config.showNewsCenter);
    EXPECT_FALSE(m_loading.applyJPX);
    EXPECT_FALSE(m_loading.readExif);
    // What the dialog does not show comes back unchanged.
    EXPECT_EQ(g_config.paintColor.GetRGB(), 0x123456u);
}

TEST_F(TPrefsDialogTest, CancelChangesNothing)
{
    g_config.undoSettings.maxSteps = 30;
    g_config.redGamma = 1.5;
    // A copy by value, so it keeps the old settings even if the dialog writes to g_config.
    const MainFormSettings before = g_config;
    std::unique_ptr<TPrefsDialog> dialog = Open();
    dialog->UndoActiveBox->SetChecked(false);
    dialog->GammaRedBar->SetPosition(400);
    dialog->SaveAsCopyBox->SetChecked(true);
    dialog->IntervalBar->SetPosition(99);
    dialog->CancelClick(nullptr);
    EXPECT_EQ(dialog->GetModalResult(), mrCancel);
    EXPECT_EQ(g_config.undoSettings.undoOn, before.undoSettings.undoOn);
    EXPECT_EQ(g_config.redGamma, 1.5);
    EXPECT_EQ(g_config.slideshowInterval, before.slideshowInterval);
    // The box was ticked above, which OK would have stored as 4. After Cancel the 0 from SetUp
    // must still be there.
    EXPECT_EQ(GcMessageDlg::GetStoredResult(TPrefsDialog::kSaveQuestionId), 0);
}

TEST_F(TPrefsDialogTest, TheSaveQuestionsAnswerIsStoredOnlyWhenItsBoxChanged)
{
    // What counts is whether the box differs from its state at opening, not whether it was
    // clicked: with 0 stored, two toggles end where they began and leave 0. A real change stores 4
    // for a ticked box and 3 for an unticked one.
    struct Case
    {
        int storedBefore;
        int toggles;
        int storedAfter;
    };
    // Untouched, the question keeps being asked (or keeps its answer); changed, the box decides.
    for (const Case c : {Case{0, 0, 0}, Case{0, 1, 4}, Case{0, 2, 0}, Case{4, 0, 4}, Case{4, 1, 3},
                         Case{3, 0, 3}, Case{3, 1, 4}})
    {
        GcMessageDlg::StoreResult(TPrefsDialog::kSaveQuestionId, c.storedBefore);
        std::unique_ptr<TPrefsDialog> dialog = Open();
        // Both 0 and 3 open with the box unticked. That is why OK must not simply store the box:
        // an untouched dialog would turn 0 into 3.
        EXPECT_EQ(dialog->SaveAsCopyBox->GetChecked(), c.storedBefore == 4);
        for (int i = 0; i < c.toggles; ++i)
            dialog->SaveAsCopyBox->SetChecked(!dialog->SaveAsCopyBox->GetChecked());
        dialog->OkClick(nullptr);
        EXPECT_EQ(GcMessageDlg::GetStoredResult(TPrefsDialog::kSaveQuestionId), c.storedAfter)
            << c.storedBefore << " toggled " << c.toggles;
    }
}

TEST_F(TPrefsDialogTest, ThePreferencesCommandAppliesWhatChanged)
{
    g_config.monitorGammaOn = false;
    g_config.undoSettings.limitSteps = false;
    // The gamma tables are global, so they are set to a known state, correction off, before the
    // picture is first drawn. They are put back the same way once the pixels have been checked.
    BuildGammaTables(false, 1.0, 1.0, 1.0);
    auto* picture = new BV::Picture(GPoint(600, 400));
    picture->GetLayer(0)->GetPixels()->Fill(GColor(127, 127, 127, 255));
    TPicFrame* frame = m_form->Files().OpenPictureWindow(picture);
    ASSERT_NE(frame, nullptr);
    Pump();
    // GetOpenPictures hands over a newly made vector that the caller has to delete, hence the
    // unique_ptr. The pictures in it are not deleted with it.
    const std::unique_ptr<std::vector<BV::Picture*>> open(m_form->GetOpenPictures());
    EXPECT_EQ(*open, std::vector<BV::Picture*>{picture});
    // Colour in the middle of the frame window. Pumping before and after UpdateWindow lets pending
    // messages and the repaint finish, so the pixels read are those drawn with the current tables.
    const auto centre = [&]
    {
        Pump();
        UpdateWindow(frame->GetHandle());
        Pump();
        const raster::OwnedSurface shot = win32::ReadWindowPixels(frame->GetHandle());
        return PixelAt(shot, shot.width / 2, shot.height / 2) & 0xFFFFFF;
    };
    EXPECT_EQ(centre(), 0x7F7F7Fu);
    // ShowPreferences runs a modal loop and returns only when the dialog has ended. The second
    // function works on the open dialog meanwhile, so it has to finish with OkClick or
    // CancelClick.
    WhileModal([&] { m_form->ShowPreferences(false); },
               [&](TCustomForm* form)
               {
                   auto* dialog = dynamic_cast<TPrefsDialog*>(form);
                   ASSERT_NE(dialog, nullptr);
                   EXPECT_EQ(dialog->PageControl->GetActivePage(), dialog->OtherSheet);
                   dialog->GammaEnabled->SetChecked(true);
                   dialog->GammaRedBar->SetPosition(220);
                   dialog->GammaGreenBar->SetPosition(220);
                   dialog->GammaBlueBar->SetPosition(220);
                   dialog->UndoStepsBox->SetChecked(true);
                   dialog->OkClick(nullptr);
               });
    EXPECT_TRUE(g_config.monitorGammaOn);
    // The picture was opened before the command ran, so this shows that OK also passes the undo
    // settings on to pictures already open.
    EXPECT_TRUE(picture->GetUndoSettings().limitSteps);
    // 127 through the curves of a gamma of 2.2.
    const uint32_t level = MonitorGammaTable[127];
    // Makes the next check meaningful: had the tables not been rebuilt, the level would still be
    // 127 and the old grey would match it.
    EXPECT_GT(level, 127u);
    EXPECT_EQ(centre(), level << 16 | level << 8 | level);
    BuildGammaTables(false, 1.0, 1.0, 1.0);

    // With the flag the dialog opens on its slideshow page.
    WhileModal([&] { m_form->ShowPreferences(true); },
               [&](TCustomForm* form)
               {
                   auto* dialog = dynamic_cast<TPrefsDialog*>(form);
                   ASSERT_NE(dialog, nullptr);
                   EXPECT_EQ(dialog->PageControl->GetActivePage(), dialog->MiscSheet);
                   Pump();
                   UpdateWindow(dialog->GetHandle());
                   Pump();
                   Save(win32::ReadWindowPixels(dialog->GetHandle()), "prefs-dialog-slideshow");
                   dialog->CancelClick(nullptr);
               });
}

TEST_F(TPrefsDialogTest, TheNewsCentreFollowsTheSettingAtOnce)
{
    g_config.showNewsCenter = false;
    // The form must start without a news centre, or the first choose(true) would not show that the
    // command makes one.
    ASSERT_EQ(m_form->NewsCenter, nullptr);
    // Runs the whole command once, from opening the dialog to OK, with the news centre box set as
    // given.
    const auto choose = [this](bool on)
    {
        WhileModal([&] { m_form->ShowPreferences(false); },
                   [&](TCustomForm* form)
                   {
                       auto* dialog = dynamic_cast<TPrefsDialog*>(form);
                       ASSERT_NE(dialog, nullptr);
                       dialog->NewsCenterBox->SetChecked(on);
                       dialog->OkClick(nullptr);
                   });
    };
    // Wanted and missing: made; then only hidden and shown again, the same one.
    choose(true);
    GcNFC* news = m_form->NewsCenter;
    ASSERT_NE(news, nullptr);
    EXPECT_TRUE(news->IsVisible());
    choose(false);
    // The same pointer means that switching off hides the window and does not destroy it.
    EXPECT_EQ(m_form->NewsCenter, news);
    EXPECT_FALSE(news->IsVisible());
    choose(true);
    EXPECT_EQ(m_form->NewsCenter, news);
    EXPECT_TRUE(news->IsVisible());
}

// Fixture for the plug-in folders dialog. The tests call its event handlers directly and compare
// the list box with the folder string in g_config.
class TPluginPrefsTest : public apptest::MainFormFilesFixture
{
  protected:
    // Copies the list in its order and keeps empty entries, so that gaps in the folder string can
    // be compared too.
    std::vector<std::string> Entries(TPluginPrefs& dialog)
    {
        std::vector<std::string> entries;
        for (int i = 0; i < dialog.Dirs->GetItems()->GetCount(); ++i)
            entries.push_back(dialog.Dirs->GetItems()->GetStrings(i).c_str());
        return entries;
    }
};

TEST_F(TPluginPrefsTest, FoldersShownAddedDeletedAndStoredByOk)
{
    g_config.filterPluginDirs = "/opt/a;;/opt/b";
    g_config.filterPluginType = true;
    g_config.filterPluginSubdirs = false;
    auto dialog = std::make_unique<TPluginPrefs>(m_form.get());
    // Takes the place of the folder picker, which would otherwise wait for a user when AddClick
    // runs. Returning true means that a folder was chosen.
    dialog->ChooseFolder = [](GString& folder)
    {
        folder = "/home/u/plugins/";
        return true;
    };
    dialog->Show();
    Pump();
    // The doubled separator shows an empty entry.
    EXPECT_EQ(Entries(*dialog), (std::vector<std::string>{"/opt/a", "", "/opt/b"}));
    EXPECT_TRUE(dialog->TypeBox->GetChecked());
    EXPECT_FALSE(dialog->SubBox->GetChecked());
    // Nothing is selected yet, so there is nothing to delete. The button comes on after an entry
    // is selected and the list's click handler has run.
    EXPECT_FALSE(dialog->DeleteButton->IsEnabled());
    dialog->AddClick(nullptr);
    dialog->Dirs->SetItemIndex(0);
    dialog->DirsClick(nullptr);
    EXPECT_TRUE(dialog->DeleteButton->IsEnabled());
    dialog->DeleteClick(nullptr);
    // The added folder went to the end and the selected first entry is gone, so the empty entry
    // now leads the list.
    EXPECT_EQ(Entries(*dialog), (std::vector<std::string>{"", "/opt/b", "/home/u/plugins/"}));
    dialog->SubBox->SetChecked(true);
    dialog->TypeBox->SetChecked(false);
    Pump();
    UpdateWindow(dialog->GetHandle());
    Pump();
    Save(win32::ReadWindowPixels(dialog->GetHandle()), "plugin-folders-dialog");
    dialog->OkClick(nullptr);
    dialog->FormClose(nullptr);
    // The entries are joined with semicolons. The empty first entry survives as the leading
    // semicolon, so the string splits into the same three entries again.
    EXPECT_EQ(std::string(g_config.filterPluginDirs.GetData()), ";/opt/b;/home/u/plugins/");
    EXPECT_FALSE(g_config.filterPluginType);
    EXPECT_TRUE(g_config.filterPluginSubdirs);
    // FormClose empties the list, so a dialog shown again has to fill it from g_config.
    EXPECT_EQ(dialog->Dirs->GetItems()->GetCount(), 0);
}

TEST_F(TPluginPrefsTest, CancelKeepsTheFoldersAndAnEmptyListStoresNothing)
{
    g_config.filterPluginDirs = "";
    auto dialog = std::make_unique<TPluginPrefs>(m_form.get());
    dialog->ChooseFolder = [](GString& folder)
    {
        folder = "/x/";
        return true;
    };
    dialog->Show();
    Pump();
    EXPECT_TRUE(Entries(*dialog).empty());
    EXPECT_FALSE(dialog->DeleteButton->IsEnabled());
    dialog->AddClick(nullptr);
    dialog->CancelClick(nullptr);
    dialog->FormClose(nullptr);
    EXPECT_EQ(std::string(g_config.filterPluginDirs.GetData()), "");
    // The same dialog is used a second time. The folder added before Cancel must not come back
    // when the list is filled again, or the OK that follows would store it.
    dialog->FormShow(nullptr);
    dialog->OkClick(nullptr);
    dialog->FormClose(nullptr);
    EXPECT_EQ(std::string(g_config.filterPluginDirs.GetData()), "");
}

// The plug-in settings item of the main window's plug-in submenu.
class PluginSettingsItemTest : public apptest::MainFormFilesFixture
{
  protected:
    // Gives the form services this fixture's own effect server before the main form is made. The
    // menu is then built from the same server that the test later asks for plug-in names.
    void BeforeMainForm() override { m_formServices.effects = &m_effects; }
    // Flattens the submenu into one list: each item's caption, followed by its children's captions
    // indented by two spaces. Deeper levels are not visited.
    std::vector<std::string> Submenu() const
    {
        std::vector<std::string> captions;
        for (int i = 0; i < m_form->PluginMenuItem->GetCount(); ++i)
        {
            TMenuItem* item = m_form->PluginMenuItem->GetItem(i);
            captions.push_back(item->GetCaption().c_str());
            for (int j = 0; j < item->GetCount(); ++j)
                captions.push_back("  " + std::string(item->GetItem(j)->GetCaption().c_str()));
        }
        return captions;
    }
    // Opens the plug-in settings through the item; the dialog adds the folder and ends with OK or
    // Cancel.
    void ChooseFolder(const std::string& folder, bool ok)
    {
        WhileModal([&] { m_form->Effects().PluginPrefsItemClick(nullptr); },
                   [&](TCustomForm* form)
                   {
                       auto* dialog = dynamic_cast<TPluginPrefs*>(form);
                       ASSERT_NE(dialog, nullptr);
                       // The folder is captured by value, so the function stored in the dialog
                       // does not depend on the caller's string.
                       dialog->ChooseFolder = [folder](GString& chosen)
                       {
                           chosen = folder.c_str();
                           return true;
                       };
                       dialog->AddClick(nullptr);
                       if (ok)
                           dialog->OkClick(nullptr);
                       else
                           dialog->CancelClick(nullptr);
                   });
    }

    EffectSrv m_effects;
};

TEST_F(PluginSettingsItemTest, OkBuildsThePluginSubmenuAnewAndCancelKeepsIt)
{
    ASSERT_NE(m_form->PluginMenuItem, nullptr);
    EXPECT_EQ(Submenu(), (std::vector<std::string>{"Settings...", "-", "Empty"}));
    // A folder of its own holding just two plug-ins keeps the expected submenu exact, whatever
    // else lies in the test plug-in directory.
    const std::filesystem::path folder = testenv::MakeScratchDir("filters");
    std::filesystem::copy_file(std::filesystem::path(TEST_PLUGIN_DIR) / "invert.8bf", folder / "invert.8bf");
    std::filesystem::copy_file(std::filesystem::path(TEST_PLUGIN_DIR) / "nooutput.8bf",
                               folder / "nooutput.8bf");

    ChooseFolder(folder.string(), false);
    // The dialog had a folder added before Cancel, yet the submenu still has its placeholder and
    // no plug-ins.
    EXPECT_EQ(Submenu(), (std::vector<std::string>{"Settings...", "-", "Empty"}));
    ChooseFolder(folder.string(), true);
    std::vector<std::string> submenu = Submenu();
    // Settings, separator, one category and its two plug-ins make five; the placeholder is gone.
    // This must be an ASSERT, because the indexes and the sort below rely on the size.
    ASSERT_EQ(submenu.size(), 5u);
    EXPECT_EQ(submenu[2], "Brovista Tests");
    // Sorts only the two plug-ins, from index 3 on, so the test does not depend on the order in
    // which they were found. The first three entries keep their places.
    std::sort(submenu.begin() + 3, submenu.end());
    EXPECT_EQ(submenu[3], "  Invert");
    EXPECT_EQ(submenu[4], "  No output");
    // Each item runs the plug-in of its Tag.
    TMenuItem* invert = m_form->PluginMenuItem->Find("Brovista Tests")->Find("Invert");
    ASSERT_NE(invert, nullptr);
    EXPECT_EQ(std::string(m_effects.GetPluginName(int(invert->GetTag())).GetData()), "Invert");
}

} // namespace
