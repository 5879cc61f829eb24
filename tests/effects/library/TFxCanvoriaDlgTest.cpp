// The painting effect's panel: the preset list and its selection, refreshing without a change,
// typed numbers, saving under names taken or refused, deleting, picking brush files through the
// open dialog, and screenshots of the seven pages and the preset-name dialog with the real skins.
#include "TFxCanvoriaDlg.h"

#include "FxCanvoria.h"
#include "GFunctor.h"
#include "Headless.h"
#include "JpegSkinLoader.h"
#include "PixelMemory.h"
#include "ScopedGuiHost.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TBitmap.h"
#include "TButton.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TFxCanvoriaSaveDlg.h"
#include "TImage.h"
#include "TIntEdit.h"
#include "TListBox.h"
#include "TPageControl.h"
#include "TRadioButton.h"
#include "TScreen.h"
#include "TTabSheet.h"
#include "TTrackBar.h"
#include "TestEnv.h"
#include "dialogs/filedialog.h"
#include "msgbox.h"
#include "scripted.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

// Handles what waits in the thread's queue, so that posted messages and pending paints are done
// before the next check. It peeks instead of waiting, so an empty queue returns at once. The cap
// of 10000 ends the loop even when handling messages keeps producing new ones, as a window that
// never validates its paint region would.
void Pump()
{
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Each test gets its own scratch user folder, and message boxes are recorded instead of shown.
// Presets have to be written before Panel() builds the list; one written later is listed only
// after FillPresetList().
class CanvoriaPanel : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        display::UseHeadless();
        testenv::UsePixelMemory();
        // The colour table is global, so the entry is set here rather than left to whatever an
        // earlier test put in it.
        g_skinColors[kDialogBgColor] = GColor(0xD4D0C8u);
        user = testenv::MakeScratchDir("canvoria-panel");
        presets = user + "art_presets/";
        std::filesystem::create_directories(presets);
        // The handler reads boxAnswer at the moment a box appears, so a test can change the answer
        // between two clicks. It captures this and must therefore be taken out in TearDown.
        win32::SetMessageBoxHandler(
            [this](HWND, const char* text, const char*, UINT)
            {
                boxes.push_back(text);
                return boxAnswer;
            });
    }
    void TearDown() override
    {
        // The effect's listener points at this fixture. Left to member destruction, the effect
        // would outlive told and boxes, which are declared after it and so destroyed before it.
        effect.reset();
        // Both hooks are installed through free functions and would otherwise stay in place for
        // the next test.
        win32::SetScriptedAnswers(nullptr);
        win32::SetMessageBoxHandler(nullptr);
        Pump();
    }
    // A preset file of the form the program writes, with its UserDefined value.
    void WritePreset(const std::string& name, int userDefined, int density,
                     const char* brush = "t_brush2.bmp")
    {
        // A throwaway effect with the same two folders as the one in Panel(), so GetPresetPath
        // leads to the folder the panel lists.
        FxCanvoria maker(GFileName(user.c_str()), GFileName(BROVISTA_MEDIA_FX_DIR "/"));
        maker.Brush = GString(brush);
        maker.Param[kCanvBrushDensity] = density;
        ASSERT_TRUE(maker.SavePresetFile(maker.GetPresetPath(GString(name.c_str()))));
        // Only 0 needs work: the saved file already counts as a user's preset, and clearing this
        // one byte turns it into a shipped one. Any other value leaves the file as it was saved.
        if (userDefined == 0)
        {
            std::string bytes = testenv::ReadFile(presets + name);
            bytes[524] = 0;
            ASSERT_TRUE(testenv::WriteFile(presets + name, bytes));
        }
    }
    // Builds a new effect and asks it for its panel. The listener is in place before GetPanel(),
    // so told also counts signals raised while the panel is being built; a test that expects 0
    // covers the opening as well.
    TFxCanvoriaDlg* Panel()
    {
        effect = std::make_unique<FxCanvoria>(GFileName(user.c_str()), GFileName(BROVISTA_MEDIA_FX_DIR "/"));
        effect->InitParams(false);
        effect->SetListener(
            std::make_unique<GFunctor1_void<CanvoriaPanel, Effect*>>(this, &CanvoriaPanel::Told));
        auto* panel = dynamic_cast<TFxCanvoriaDlg*>(effect->GetPanel());
        // A fatal assertion cannot be used in a function that returns a value, so callers repeat
        // the check with ASSERT_NE before they use the pointer.
        EXPECT_NE(panel, nullptr);
        return panel;
    }
    void Told(Effect*) { ++told; }
    static std::vector<std::string> Items(TListBox* list)
    {
        std::vector<std::string> items;
        for (int i = 0; i < list->GetItems()->GetCount(); ++i)
            items.push_back(list->GetItems()->GetStrings(i).c_str());
        return items;
    }
    // Setting the index from code does not stand for a click, so the click handler is called by
    // hand to load the preset. The name has to be in the list already.
    void Select(TFxCanvoriaDlg* panel, const std::string& name)
    {
        panel->PresetListBox->SetItemIndex(panel->PresetListBox->GetItems()->IndexOf(name.c_str()));
        panel->PresetListBoxClick();
    }
    // The open dialog answered by typing the path into its name field and pressing OK.
    void AnswerOpenDialog(const std::string& path)
    {
        // The path is captured by value because the script runs later, when the dialog opens,
        // after this function has returned.
        win32::SetScriptedAnswers(
            [path](HWND dlg, win32::ModalKind kind) -> std::optional<INT_PTR>
            {
                // Any other modal window, such as an unexpected message box, is cancelled so that
                // the test does not wait for a user.
                if (kind != win32::ModalKind::Dialog)
                    return IDCANCEL;
                HWND edit = GetDlgItem(dlg, edt1);
                SetWindowTextA(edit, path.c_str());
                // OK is posted, not sent, so this callback returns first and the dialog handles
                // the press in its own message loop. The empty result gives no direct answer and
                // leaves the dialog to finish by itself.
                PostMessageA(dlg, WM_COMMAND, IDOK, 0);
                return std::nullopt;
            });
    }

    // Runs the click with the preset-name dialog handed to the script once it runs modally; the
    // script ends it (the result it sets is the dialog's answer).
    void WithSaveDialog(TFxCanvoriaDlg* panel, std::function<void(TFxCanvoriaSaveDlg*)> script)
    {
        // A number from the WM_APP range, which Windows leaves to applications, so that no system
        // message can be mistaken for it.
        static const UINT kScript = WM_APP + 77;
        // Kept for two uses: the replacement passes every other message on to it, and it is put
        // back once the click has returned.
        TWndMethod previous = panel->GetWindowProc();
        panel->SetWindowProc(
            [previous, script](TMessage& m)
            {
                if (m.Msg != kScript)
                {
                    previous(m);
                    return;
                }
                // By the time the message arrives the dialog is running, so it is found among the
                // screen's open forms. The first form of the right type is taken.
                TFxCanvoriaSaveDlg* dialog = nullptr;
                for (int i = 0; i < Screen->GetFormCount() && !dialog; ++i)
                    dialog = dynamic_cast<TFxCanvoriaSaveDlg*>(Screen->GetForm(i));
                ASSERT_NE(dialog, nullptr);
                script(dialog);
            });
        // The message has to be queued before the click: SavePresetButtonClick() does not return
        // until the dialog closes, and it is the dialog's modal loop that delivers the message to
        // the panel.
        PostMessageA(panel->GetHandle(), kScript, 0, 0);
        panel->SavePresetButtonClick();
        panel->SetWindowProc(previous);
    }

    // Ends in a separator, as file and folder names are appended to it directly.
    std::string user;
    std::string presets;
    // Null until Panel() is called.
    std::unique_ptr<FxCanvoria> effect;
    int told = 0;
    // The texts in the order the boxes appeared. They pile up over a test, so a test that checks
    // one step clears them first.
    std::vector<std::string> boxes;
    int boxAnswer = IDOK;
};

// The three names are written out of order and in mixed case. A plain byte comparison would put
// "duenne Farbstifte" last, since a small d sorts after a capital P; the expected list has it
// first.
TEST_F(CanvoriaPanel, ListsThePresetFolderSortedWithoutCase)
{
    WritePreset("Pastell", 1, 10);
    WritePreset("duenne Farbstifte", 0, 11);
    WritePreset("Oel (dick)", 1, 12);
    // Neither a file whose name starts with a dot nor a folder is a preset. Each would add a row
    // if the listing took whatever it found.
    ASSERT_TRUE(testenv::WriteFile(presets + ".hidden", "x"));
    std::filesystem::create_directories(presets + "Folder");
    TFxCanvoriaDlg* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Items(panel->PresetListBox),
              (std::vector<std::string>{"duenne Farbstifte", "Oel (dick)", "Pastell"}));
    // -1 means that no row is selected, and without a selection there is nothing to delete.
    EXPECT_EQ(panel->PresetListBox->GetItemIndex(), -1);
    EXPECT_FALSE(panel->DeletePresetButton->GetEnabled());
    EXPECT_EQ(panel->PageControl->GetPageCount(), 7);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Painting");
    EXPECT_EQ(panel->PlaceType->GetItems()->GetCount(), 12);
    EXPECT_EQ(told, 0);
}

// Loading a preset moves the same bars a user moves, so the panel has to tell the two apart. A
// load keeps the selection and signals once, however many controls it sets; a moved bar drops the
// selection, since the values no longer match the preset.
TEST_F(CanvoriaPanel, SlidersClearTheSelectionLoadingKeepsIt)
{
    WritePreset("Pastell", 1, 10);
    WritePreset("Kubismus", 0, 7);
    TFxCanvoriaDlg* panel = Panel();
    ASSERT_NE(panel, nullptr);

    // Kubismus sorts before Pastell, hence row 0 below.
    Select(panel, "Kubismus");
    EXPECT_EQ(effect->Param[kCanvBrushDensity], 7);
    EXPECT_EQ(panel->DensityBar->GetPosition(), 7);
    EXPECT_EQ(panel->DensityEdit->GetPosition(), 7);
    EXPECT_EQ(panel->PresetListBox->GetItemIndex(), 0);
    EXPECT_EQ(told, 1);
    // A shipped preset cannot be deleted; a user's can.
    EXPECT_FALSE(panel->DeletePresetButton->GetEnabled());
    Select(panel, "Pastell");
    EXPECT_EQ(effect->Param[kCanvBrushDensity], 10);
    EXPECT_TRUE(panel->DeletePresetButton->GetEnabled());
    EXPECT_EQ(told, 2);

    // Setting a bar's position counts as a user's change: the parameter and the edit follow, the
    // selection goes and Delete is disabled with it. The count goes from 2, after the two loads,
    // to 3.
    panel->SizeMaxBar->SetPosition(60);
    EXPECT_EQ(effect->Param[kCanvMaxSize], 60);
    EXPECT_EQ(panel->SizeMaxEdit->GetPosition(), 60);
    EXPECT_EQ(panel->PresetListBox->GetItemIndex(), -1);
    EXPECT_FALSE(panel->DeletePresetButton->GetEnabled());
    EXPECT_EQ(told, 3);

    // The list's other controls clear it too.
    Select(panel, "Pastell");
    panel->HueBar->SetPosition(99);
    EXPECT_EQ(effect->Param[kCanvColorHVar], 99);
    EXPECT_EQ(panel->PresetListBox->GetItemIndex(), -1);
    Select(panel, "Pastell");
    // The second radio button stands for value 1, and checking it takes the mark off the first.
    panel->BrushColor2->SetChecked(true);
    EXPECT_EQ(effect->Param[kCanvBrushType], 1);
    EXPECT_FALSE(panel->BrushColor1->GetChecked());
    EXPECT_EQ(panel->PresetListBox->GetItemIndex(), -1);
}

TEST_F(CanvoriaPanel, RefreshSignalsNoChange)
{
    TFxCanvoriaDlg* panel = Panel();
    ASSERT_NE(panel, nullptr);
    // The values go straight into the effect, and UpdatePanel() has to carry them to the controls.
    // The four cover a bar with its edit, a bar alone, a list and a pair of radio buttons.
    effect->Param[kCanvMinOrient] = 200;
    effect->Param[kCanvPaperRelief] = 17;
    effect->Param[kCanvTranspType] = 9;
    effect->Param[kCanvBgType] = 1;
    effect->UpdatePanel();
    EXPECT_EQ(panel->OrientMinBar->GetPosition(), 200);
    EXPECT_EQ(panel->OrientMinEdit->GetPosition(), 200);
    EXPECT_EQ(panel->PaperReliefBar->GetPosition(), 17);
    EXPECT_EQ(panel->TranspType->GetItemIndex(), 9);
    EXPECT_TRUE(panel->PaperColor2->GetChecked());
    EXPECT_FALSE(panel->PaperColor1->GetChecked());
    // The buttons were set without writing back: the effect still holds the value it was given.
    EXPECT_EQ(effect->Param[kCanvBgType], 1);
    EXPECT_EQ(told, 0);
}

TEST_F(CanvoriaPanel, TypingANumberMovesItsTrackBar)
{
    TFxCanvoriaDlg* panel = Panel();
    ASSERT_NE(panel, nullptr);
    // A typed number is taken over when the focus leaves its edit, so the panel is shown and the
    // focus is moved between two edits, with the messages handled after each move.
    panel->Show();
    Pump();
    panel->DensityEdit->SetFocus();
    Pump();
    panel->DensityEdit->SetText("21");
    panel->BrushReliefEdit->SetFocus();
    Pump();
    EXPECT_EQ(effect->Param[kCanvBrushDensity], 21);
    EXPECT_EQ(panel->DensityBar->GetPosition(), 21);
    EXPECT_EQ(told, 1);
    // Beyond the range: the edit's bound.
    panel->BrushReliefEdit->SetText("9");
    panel->DensityEdit->SetFocus();
    Pump();
    // The typed 9 ends as 3, in the effect as well as on the bar.
    EXPECT_EQ(effect->Param[kCanvBrushRelief], 3);
    EXPECT_EQ(panel->BrushReliefBar->GetPosition(), 3);
    panel->Hide();
}

TEST_F(CanvoriaPanel, SavingUnderATakenOrRefusedNameShowsTheErrorAndWritesNothing)
{
    WritePreset("Pastell", 0, 10);
    const std::string before = testenv::ReadFile(presets + "Pastell");
    TFxCanvoriaDlg* panel = Panel();
    ASSERT_NE(panel, nullptr);
    // Differs from the 10 in the file, so overwriting the preset would change its bytes and the
    // comparison below would notice.
    effect->Param[kCanvBrushDensity] = 30;
    panel->SavePreset(GString("Pastell"));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Setting with this name already exists!"}));
    EXPECT_EQ(testenv::ReadFile(presets + "Pastell"), before);

    // Lists the whole sandbox, not just the preset folder, because a name like "../../x" would put
    // its file further up. The paths are sorted since directory iteration has no fixed order.
    const auto listing = [this]
    {
        std::vector<std::string> all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(testenv::SandboxDir()))
            all.push_back(entry.path().string());
        std::sort(all.begin(), all.end());
        return all;
    };
    const std::vector<std::string> files = listing();
    // Paths with either kind of slash, the parent folder, an empty name, a leading dot and a
    // control character. Each has to give exactly one box with the general error and leave no file
    // anywhere in the sandbox.
    for (const char* name : {"../../x", "../Outside", "a/b", "a\\b", "..", "", ".hidden", "bell\a"})
    {
        boxes.clear();
        panel->SavePreset(GString(name));
        EXPECT_EQ(boxes, (std::vector<std::string>{"Setting could not be saved!"})) << name;
    }
    EXPECT_EQ(listing(), files);

    boxes.clear();
    // An accepted name writes the file and refreshes the list, but does not select the new row.
    // Saving changes no parameter, so the listener has heard nothing by the end.
    panel->SavePreset(GString("Mine"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Items(panel->PresetListBox), (std::vector<std::string>{"Mine", "Pastell"}));
    EXPECT_EQ(panel->PresetListBox->GetItemIndex(), -1);
    EXPECT_EQ(testenv::ReadFile(presets + "Mine").size(), 632u);
    EXPECT_EQ(told, 0);
}

TEST_F(CanvoriaPanel, SaveButtonAsksForTheNameAndDeleteAsksFirst)
{
    TFxCanvoriaDlg* panel = Panel();
    ASSERT_NE(panel, nullptr);
    // OK on the name dialog as it comes: the preset "Unnamed".
    WithSaveDialog(panel,
                   [](TFxCanvoriaSaveDlg* dialog)
                   {
                       EXPECT_EQ(std::string(dialog->GetCaption().GetData()), "Save settings as..");
                       // In these scripts a modal result of 1 answers OK and 2 cancels.
                       dialog->SetModalResult(1);
                   });
    EXPECT_TRUE(std::filesystem::exists(presets + "Unnamed"));
    // A typed name; then the same name once more, cancelled: nothing more.
    WithSaveDialog(panel,
                   [](TFxCanvoriaSaveDlg* dialog)
                   {
                       dialog->PresetName->SetText("Typed");
                       dialog->SetModalResult(1);
                   });
    EXPECT_TRUE(std::filesystem::exists(presets + "Typed"));
    WithSaveDialog(panel,
                   [](TFxCanvoriaSaveDlg* dialog)
                   {
                       dialog->PresetName->SetText("Other");
                       dialog->SetModalResult(2);
                   });
    EXPECT_FALSE(std::filesystem::exists(presets + "Other"));
    // The keys: Escape cancels, Enter answers OK.
    for (const WPARAM key : {WPARAM(VK_ESCAPE), WPARAM(VK_RETURN)})
    {
        // Escape has to come first: it must leave no "Keyed" file, and Enter then creates one. The
        // other way round, the file would already exist when Escape is checked.
        WithSaveDialog(panel,
                       [key](TFxCanvoriaSaveDlg* dialog)
                       {
                           dialog->PresetName->SetText("Keyed");
                           dialog->PresetName->SetFocus();
                           // Posted to the edit, so the key arrives through the dialog's message
                           // loop after the script has returned. The script sets no result here;
                           // only the key can close the dialog.
                           PostMessageA(dialog->PresetName->GetHandle(), WM_KEYDOWN, key, 0);
                       });
        EXPECT_EQ(std::filesystem::exists(presets + "Keyed"), key == VK_RETURN) << key;
    }
    // The file goes, but the list still shows "Keyed" below: it holds what was read at the last
    // save and does not follow the disk.
    std::filesystem::remove(presets + "Keyed");
    EXPECT_EQ(Items(panel->PresetListBox), (std::vector<std::string>{"Keyed", "Typed", "Unnamed"}));
    std::filesystem::remove(presets + "Unnamed");
    std::filesystem::remove(presets + "Typed");

    // Marked as a user's preset, since a shipped one keeps Delete disabled. It is written behind
    // the open panel, so the list has to be filled again before it can be selected.
    WritePreset("Gone", 1, 5);
    panel->FillPresetList();
    Select(panel, "Gone");
    // Answering No keeps both the file and the selection, which is why the second click, answered
    // Yes, deletes the same preset without selecting it again.
    boxAnswer = IDNO;
    panel->DeletePresetButtonClick();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Really delete setting?"}));
    EXPECT_TRUE(std::filesystem::exists(presets + "Gone"));
    boxAnswer = IDYES;
    panel->DeletePresetButtonClick();
    EXPECT_FALSE(std::filesystem::exists(presets + "Gone"));
    EXPECT_TRUE(Items(panel->PresetListBox).empty());
}

TEST_F(CanvoriaPanel, PickedBrushIsKeptByNameInItsFolderAndByPathElsewhere)
{
    TFxCanvoriaDlg* panel = Panel();
    ASSERT_NE(panel, nullptr);
    const std::string brushes = BROVISTA_MEDIA_FX_DIR "/art_brushes/";
    ASSERT_TRUE(std::filesystem::exists(brushes + "t_brush2.bmp"));
    // Starts from a name that is not the picked one, so the check cannot pass on a value the
    // effect already had.
    effect->Brush = GString("none.bmp");

    AnswerOpenDialog(brushes + "t_brush2.bmp");
    panel->LoadButtonClick();
    EXPECT_EQ(std::string(effect->Brush.GetData()), "t_brush2.bmp");
    EXPECT_FALSE(panel->GetBrushMap().IsEmpty());
    EXPECT_EQ(told, 1);

    // The same image outside the brush folder: a bare name would not lead back to it, so the full
    // path has to be stored.
    const std::string elsewhere = testenv::MakeScratchDir("canvoria-brush") + "own brush.bmp";
    std::filesystem::copy_file(brushes + "t_brush2.bmp", elsewhere);
    AnswerOpenDialog(elsewhere);
    panel->LoadButtonClick();
    EXPECT_EQ(std::string(effect->Brush.GetData()), elsewhere);
    EXPECT_FALSE(panel->GetBrushMap().IsEmpty());

    // The paper the same way.
    const std::string papers = BROVISTA_MEDIA_FX_DIR "/art_paper/";
    AnswerOpenDialog(papers + "canvas.bmp");
    panel->LoadPButtonClick();
    EXPECT_EQ(std::string(effect->Paper.GetData()), "canvas.bmp");
    EXPECT_FALSE(panel->GetPaperMap().IsEmpty());

    // A cancel changes nothing: the listener hears of no change.
    win32::SetScriptedAnswers([](HWND, win32::ModalKind) -> std::optional<INT_PTR> { return IDCANCEL; });
    // Compared with the count at this point, because the picks above have already signalled
    // changes.
    const int before = told;
    panel->LoadButtonClick();
    EXPECT_EQ(std::string(effect->Brush.GetData()), elsewhere);
    EXPECT_EQ(told, before);
}

TEST_F(CanvoriaPanel, SelectingAPresetByIndexLoadsItAndSelectsIt)
{
    WritePreset("Mosaik", 0, 4);
    TFxCanvoriaDlg* panel = Panel();
    ASSERT_NE(panel, nullptr);
    // The index counts the program's presets, not the rows of the list: 8 leads to Mosaik, which
    // is row 0 here. Unlike a click in the list, loading this way does not signal the listener.
    effect->SelectPreset(8);
    EXPECT_EQ(effect->Param[kCanvBrushDensity], 4);
    EXPECT_EQ(panel->DensityBar->GetPosition(), 4);
    EXPECT_EQ(panel->PresetListBox->GetItemIndex(), 0);
    EXPECT_EQ(told, 0);
    // Out of range: nothing.
    effect->Param[kCanvBrushDensity] = 9;
    // The 9 set above differs from the 4 in the file, so a load caused by either index would show.
    effect->SelectPreset(27);
    effect->SelectPreset(-1);
    EXPECT_EQ(effect->Param[kCanvBrushDensity], 9);
}

TEST_F(CanvoriaPanel, Screenshots)
{
    const std::string skins = testenv::SkinsFolder();
    // One file stands for the whole generated set; without it the test is skipped, not failed.
    if (skins.empty() || !std::filesystem::exists(skins + "TrackBarRail.bmp"))
        GTEST_SKIP() << "the generated skin set is not built";
    // The track bars read their images from the toolkit's skins folder.
    guitest::ScopedGuiHost toolkit;
    toolkit.SkinsFolder(skins);
    JpegSkinLoader loader;
    SkinSrv skinSrv{GFileName(skins.c_str())};
    // The global instance points at a local object, so it has to be cleared before this function
    // returns.
    SkinSrv::SetInstance(&skinSrv);
    // Null when the variable is not set: the pages are still drawn and measured, but no pictures
    // are written.
    const char* shots = std::getenv("BROVISTA_SHOTS");
    {
        WritePreset("Pastell", 1, 10);
        WritePreset("Oel (dick)", 0, 20);
        TFxCanvoriaDlg* panel = Panel();
        ASSERT_NE(panel, nullptr);
        panel->SetLeft(40);
        panel->SetTop(30);
        panel->Show();
        Pump();
        for (int page = 0; page < panel->PageControl->GetPageCount(); ++page)
        {
            panel->PageControl->SetActivePageIndex(page);
            // Forces the page and its child controls to paint now, so that the pixels read below
            // belong to this page and not to the one before.
            RedrawWindow(panel->GetHandle(), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            Pump();
            const raster::OwnedSurface shot = win32::ReadWindowPixels(panel->GetHandle());
            EXPECT_EQ(shot.width, 210);
            EXPECT_EQ(shot.height, 361);
            if (shots)
                win32::SaveWindowPng(panel->GetHandle(),
                                     std::string(shots) + "/canvoria-page-" + std::to_string(page) + ".png");
        }
        // The brush preview shows the brush: not all one colour.
        panel->PageControl->SetActivePageIndex(0);
        RedrawWindow(panel->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Pump();
        EXPECT_FALSE(panel->GetBrushMap().IsEmpty());
        EXPECT_FALSE(panel->GetPaperMap().IsEmpty());

        // The script runs inside a message handler. If the dialog never ran, its body would be
        // skipped without failing, so the flag proves that it was reached.
        bool shown = false;
        WithSaveDialog(panel,
                       [&](TFxCanvoriaSaveDlg* dialog)
                       {
                           shown = true;
                           RedrawWindow(dialog->GetHandle(), nullptr, nullptr,
                                        RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                           Pump();
                           if (shots)
                               win32::SaveWindowPng(dialog->GetHandle(),
                                                    std::string(shots) + "/canvoria-save-dialog.png");
                           dialog->SetModalResult(2);
                       });
        EXPECT_TRUE(shown);
        panel->Hide();
    }
    // The panel's effect goes while the skin server still exists; only then is the global pointer
    // cleared.
    effect.reset();
    SkinSrv::SetInstance(nullptr);
}

} // namespace

namespace
{

// The distinct bytes of a 24-bit preview bitmap.
std::set<int> PreviewBytes(TImage* image)
{
    TBitmap* bitmap = image->GetPicture()->GetBitmap();
    std::set<int> values;
    for (int y = 0; y < bitmap->GetHeight(); ++y)
    {
        const auto* row = static_cast<const unsigned char*>(bitmap->GetScanLine(y));
        // Three bytes per pixel and no further: bitmap rows are padded to a multiple of four
        // bytes, and padding is not part of the image. A row of 64 pixels gives 192 bytes.
        for (int x = 0; x < bitmap->GetWidth() * 3; ++x)
            values.insert(row[x]);
    }
    return values;
}

TEST_F(CanvoriaPanel, PreviewsShowTheImagesAndNothingForAMissingFile)
{
    // The preset file itself is valid; only the brush it names does not exist.
    WritePreset("Missing", 1, 10, "no such brush.bmp");
    TFxCanvoriaDlg* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->BrushImage->GetWidth(), 64);
    EXPECT_EQ(panel->PaperImage->GetWidth(), 96);
    // The shipped brush and paper: shades, not one colour.
    EXPECT_GT(PreviewBytes(panel->BrushImage).size(), 8u);
    // A single colour gives at most three different bytes, one per channel, so more than eight
    // means that real shades were drawn.
    EXPECT_GT(PreviewBytes(panel->PaperImage).size(), 8u);
    Select(panel, "Missing");
    EXPECT_EQ(std::string(effect->Brush.GetData()), "no such brush.bmp");
    EXPECT_TRUE(panel->GetBrushMap().IsEmpty());
    // All bytes zero: the preview was blanked and does not keep the brush shown before. The paper,
    // which did load, keeps its picture.
    EXPECT_EQ(PreviewBytes(panel->BrushImage), (std::set<int>{0}));
    EXPECT_GT(PreviewBytes(panel->PaperImage).size(), 8u);
}

} // namespace
