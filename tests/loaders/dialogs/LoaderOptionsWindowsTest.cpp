// The option dialogs' windows run modally with input injected while they run: what each shows of
// its option set, the clicks on its controls, and what OK and Cancel leave in the set.
#include "GParamSet.h"
#include "GcButton.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TCheckBox.h"
#include "TIntEdit.h"
#include "TLoaderGIFEncOptsDlg.h"
#include "TLoaderJPGEncOptsDlg.h"
#include "TLoaderOptionsForm.h"
#include "TLoaderPCDDecOptsDlg.h"
#include "TLoaderPNMEncOptsDlg.h"
#include "TLoaderPSDEncOptsDlg.h"
#include "TLoaderTGAEncOptsDlg.h"
#include "TLoaderTIFEncOptsDlg.h"
#include "TRadioButton.h"
#include "TRadioGroup.h"
#include "TTrackBar.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace
{

// Each test fills a GParamSet, builds an option dialog on it and passes a script to RunWith, which
// posts kScript to the host window so that the script runs inside the dialog's modal loop. The
// script checks the controls, injects mouse or keyboard input into the display and ends with a
// click on OK or Cancel. Once ShowModal has returned, the test compares the modal result and the
// values in the set with the expected ones. Controls can be read only inside the script, because
// the form is gone after the run.
constexpr UINT kScript = WM_USER + 42;
// Tells the guard's WM_TIMER from other timers of the host window, which go on to the previous
// procedure.
constexpr UINT_PTR kGuard = 78;

// The result of GetInt is not looked at: -999 is a value no case expects, so a read that leaves
// the variable alone fails the caller's comparison.
int IntOf(const GParamSet& set, const char* key)
{
    int value = -999;
    set.GetInt(key, value);
    return value;
}

// Unlike IntOf this checks the read itself, since both bool values are legitimate and neither
// could mark a missing key.
bool BoolOf(const GParamSet& set, const char* key)
{
    bool value = false;
    EXPECT_TRUE(set.GetBool(key, value)) << key;
    return value;
}

// Adds the modal run and the click helpers to GuiFixture, which supplies the host window, the
// clock and the injected display used here.
class LoaderOptionsWindows : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The answer is static and outlasts a single test, so it is set anew each time; these
        // tests need the real window to open and a click to decide the result.
        TLoaderOptionsDlg::SetAnswerForTests(mrNone);
    }

    // Runs the dialog modally; once its window is up, `script` looks at it and injects input. A
    // guard timer, due only after that input, ends a run the input did not end with -1.
    TModalResult RunWith(TLoaderOptionsDlg& dialog, std::function<void(TLoaderOptionsForm&)> script)
    {
        // Kept for two uses: the replacement forwards every message it does not handle to it, and
        // it is put back after the run.
        TWndMethod previous = m_host->GetWindowProc();
        TLoaderOptionsDlg* d = &dialog;
        m_host->SetWindowProc(
            [this, previous, script, d](TMessage& m)
            {
                if (m.Msg == kScript)
                {
                    ASSERT_NE(d->GetForm(), nullptr);
                    // Handles what is already queued, so that the script meets a settled window.
                    Pump();
                    script(*d->GetForm());
                    // Set only after the script, whose clicks have been pumped by then. Advancing
                    // the clock by 1000 makes the 10 ms timer due at once, so a dialog that is
                    // still open ends without real waiting.
                    SetTimer(m_host->GetHandle(), kGuard, 10, nullptr);
                    m_clock.Advance(1000);
                    return;
                }
                if (m.Msg == WM_TIMER && m.WParam == kGuard)
                {
                    // A window timer repeats until it is killed, and the guard must fire once
                    // only.
                    KillTimer(m_host->GetHandle(), kGuard);
                    // The form may be gone already when the timer message arrives.
                    if (d->GetForm())
                        d->GetForm()->SetModalResult(-1);
                    return;
                }
                previous(m);
            });
        // Posted, not sent: the message has to wait in the queue until the loop inside ShowModal
        // fetches it. Sent, it would run the script before there is a form.
        PostMessageA(m_host->GetHandle(), kScript, 0, 0);
        const TModalResult result = dialog.ShowModal();
        // A run ended by its own click leaves the guard pending; without this it could fire into
        // the next run of the same test.
        KillTimer(m_host->GetHandle(), kGuard);
        // The replacement holds a copy of the script, which refers to locals of the test, so it
        // must not stay installed. The next RunWith also has to find the host's own procedure
        // here.
        m_host->SetWindowProc(previous);
        return result;
    }

    // A click at the centre of a window.
    void ClickWindow(HWND window)
    {
        // GetWindowRect answers in screen coordinates, which is what ClickScreen takes, so nothing
        // is converted here.
        RECT r;
        ASSERT_TRUE(GetWindowRect(window, &r));
        ClickScreen((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // A click at a point of the form's client area.
    void ClickClient(TLoaderOptionsForm& form, int x, int y)
    {
        POINT p = {x, y};
        ClientToScreen(form.GetHandle(), &p);
        ClickScreen(p.x, p.y);
    }
    // Moves the pointer first, then presses and releases button 1 at the same point. The pump at
    // the end delivers the input, so a script can check a control straight after the click.
    void ClickScreen(int x, int y)
    {
        m_display->InjectMouseMove(x, y);
        m_display->InjectButton(x, y, 1, true);
        m_display->InjectButton(x, y, 1, false);
        Pump();
    }
    // The skinned buttons: OK and Cancel, 73 x 25.
    void PressOk(TLoaderOptionsForm& form, int left, int top) { ClickClient(form, left + 36, top + 12); }

    // The first pump clears pending messages, UpdateWindow forces the outstanding paint, and the
    // second pump handles what that caused, so the pixels are read from a finished window.
    void Shoot(TLoaderOptionsForm& form, const std::string& name)
    {
        Pump();
        UpdateWindow(form.GetHandle());
        Pump();
        Save(win32::ReadWindowPixels(form.GetHandle()), name);
    }
};

// The three dialogs share the base TLoaderRadioGroupDlg and the key "Compression", so one script
// serves them all and only the table differs.
TEST_F(LoaderOptionsWindows, RadioGroupDialogs)
{
    struct Case
    {
        const char* name;
        // The value under "Compression" before the dialog opens; it may lie beyond the items.
        int stored;
        std::vector<std::string> items;
        int click; // item clicked, -1 none
        bool ok;
        // The value expected after the run; with Cancel it equals the stored one.
        int written;
        // The top left corner of the button in client coordinates; PressOk adds half the button's
        // size to reach its centre.
        POINT okAt;
        POINT cancelAt;
        SIZE client;
    };
    // In the second row 2 is stored but there are only two items: the dialog shows item 0, nothing
    // is clicked, and OK writes 0. In the third row item 1 is clicked, but Cancel keeps the stored
    // 0.
    const Case cases[] = {
        {"TIF", 1, {"Uncompressed", "Packbits"}, 0, true, 0, {8, 108}, {88, 108}, {169, 140}},
        {"TIF", 2, {"Uncompressed", "Packbits"}, -1, true, 0, {8, 108}, {88, 108}, {169, 140}},
        {"TIF", 0, {"Uncompressed", "Packbits"}, 1, false, 0, {8, 108}, {88, 108}, {169, 140}},
        {"GIF",
         0,
         {"Uncompressed", "RLE compression", "LZW compression"},
         2,
         true,
         2,
         {8, 104},
         {88, 104},
         {168, 136}},
        {"GIF",
         1,
         {"Uncompressed", "RLE compression", "LZW compression"},
         0,
         false,
         1,
         {8, 104},
         {88, 104},
         {168, 136}},
        {"PSD", 0, {"Uncompressed", "RLE compression"}, 1, true, 1, {8, 88}, {88, 88}, {169, 121}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.stored));
        // The dialog works on this very object, so the set is declared first and outlives it.
        GParamSet set;
        set.SetInt("Compression", c.stored);
        std::unique_ptr<TLoaderRadioGroupDlg> dialog;
        if (std::string(c.name) == "GIF")
            dialog = std::make_unique<TLoaderGIFEncOptsDlg>(set);
        else if (std::string(c.name) == "PSD")
            dialog = std::make_unique<TLoaderPSDEncOptsDlg>(set);
        else
            dialog = std::make_unique<TLoaderTIFEncOptsDlg>(set);
        // Neither an item index nor the -1 of an empty choice, so a script that stops before
        // reading the group is noticed below.
        int shownIndex = -2;
        const TModalResult result =
            RunWith(*dialog,
                    [&](TLoaderOptionsForm& form)
                    {
                        EXPECT_EQ(form.GetClientWidth(), c.client.cx);
                        EXPECT_EQ(form.GetClientHeight(), c.client.cy);
                        TRadioGroup* group = dialog->GetGroup();
                        ASSERT_NE(group, nullptr);
                        // Must hold before the loop, which asks the group for as many strings as
                        // the case lists.
                        ASSERT_EQ(group->GetItems()->GetCount(), int(c.items.size()));
                        for (size_t i = 0; i < c.items.size(); ++i)
                            EXPECT_EQ(std::string(group->GetItems()->GetStrings(int(i)).c_str()), c.items[i]);
                        // Read before the click, so it is the choice made from the stored value
                        // alone.
                        shownIndex = group->GetItemIndex();
                        Shoot(form, std::string("options-") + c.name);
                        if (c.click >= 0)
                        {
                            ClickWindow(group->ButtonHandle(c.click));
                            EXPECT_EQ(group->GetItemIndex(), c.click);
                        }
                        const POINT at = c.ok ? c.okAt : c.cancelAt;
                        PressOk(form, at.x, at.y);
                    });
        // A run ended by the guard returns -1 and fails here in either case.
        EXPECT_EQ(result, c.ok ? mrOk : mrCancel);
        // What the group showed: the stored item, or the TIFF default.
        const int expectedShown = c.stored < int(c.items.size()) ? c.stored : (c.name[0] == 'T' ? 0 : -1);
        // For TIF with 2 stored, 2 < 2 is false and 0 is expected; with 1 stored, the 1 itself is.
        EXPECT_EQ(shownIndex, expectedShown);
        EXPECT_EQ(IntOf(set, "Compression"), c.written);
        // The getters return null after the run, which is why the shown index had to be carried
        // out of the script.
        EXPECT_EQ(dialog->GetForm(), nullptr);
        EXPECT_EQ(dialog->GetGroup(), nullptr);
    }
}

// One dialog class serves both formats; the mode decides the caption and the text of the binary
// item, while the key stays the same.
TEST_F(LoaderOptionsWindows, PortableMaps)
{
    struct Case
    {
        TLoaderPNMEncOptsDlg::Mode mode;
        bool stored;
        int click;
        bool ok;
        bool written;
        const char* caption;
        const char* binaryItem;
    };
    // The second row shows item 1 for true, and a click on item 0 with OK writes false. The third
    // clicks item 1, but Cancel leaves false in the set.
    const Case cases[] = {
        {TLoaderPNMEncOptsDlg::Greymap, true, -1, true, true, "Portable Greymap", "Binary - type 5"},
        {TLoaderPNMEncOptsDlg::Pixmap, true, 0, true, false, "Portable Pixmap", "Binary - type 6"},
        {TLoaderPNMEncOptsDlg::Pixmap, false, 1, false, false, "Portable Pixmap", "Binary - type 6"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.caption);
        GParamSet set;
        set.SetBool("BinaryEncoding", c.stored);
        TLoaderPNMEncOptsDlg dialog(set, c.mode);
        const TModalResult result =
            RunWith(dialog,
                    [&](TLoaderOptionsForm& form)
                    {
                        EXPECT_EQ(form.GetCaption(), c.caption);
                        TRadioGroup* group = dialog.GetGroup();
                        ASSERT_NE(group, nullptr);
                        EXPECT_EQ(group->GetItemIndex(), c.stored ? 1 : 0);
                        EXPECT_EQ(std::string(group->GetItems()->GetStrings(1).c_str()), c.binaryItem);
                        // Taken before the click, so the picture shows the stored choice.
                        Shoot(form, std::string("options-") +
                                        (c.mode == TLoaderPNMEncOptsDlg::Pixmap ? "PPM" : "PGM"));
                        if (c.click >= 0)
                            ClickWindow(group->ButtonHandle(c.click));
                        // Despite its name PressOk presses whichever button starts there: left 8
                        // gives a click at (44, 100) on OK, left 88 one at (124, 100) on Cancel.
                        PressOk(form, c.ok ? 8 : 88, 88);
                    });
        EXPECT_EQ(result, c.ok ? mrOk : mrCancel);
        EXPECT_EQ(BoolOf(set, "BinaryEncoding"), c.written);
    }
}

TEST_F(LoaderOptionsWindows, TargaCheckBox)
{
    // The first element names the tuple type and the other braces take it over. In the last triple
    // the box gets ticked, yet Cancel keeps the 0.
    for (auto [stored, ok, written] : {std::tuple{0, true, 1}, {1, true, 0}, {0, false, 0}})
    {
        SCOPED_TRACE(stored);
        GParamSet set;
        set.SetInt("Compression", stored);
        TLoaderTGAEncOptsDlg dialog(set);
        const TModalResult result = RunWith(dialog,
                                            [&](TLoaderOptionsForm& form)
                                            {
                                                ASSERT_NE(dialog.GetRleBox(), nullptr);
                                                EXPECT_EQ(dialog.GetRleBox()->GetChecked(), stored == 1);
                                                Shoot(form, "options-TGA");
                                                // Toggles the box, so at the closing click it is the
                                                // opposite of the stored value; only OK may carry
                                                // that into the set.
                                                ClickWindow(dialog.GetRleBox()->GetHandle());
                                                EXPECT_NE(dialog.GetRleBox()->GetChecked(), stored == 1);
                                                PressOk(form, ok ? 24 : 104, 40);
                                            });
        EXPECT_EQ(result, ok ? mrOk : mrCancel);
        EXPECT_EQ(IntOf(set, "Compression"), written);
    }
}

TEST_F(LoaderOptionsWindows, PhotoCdResolution)
{
    struct Case
    {
        int stored;
        // True leaves only buttons 1 to 3 enabled.
        bool limited;
        // The number of the button to click, 0 for none.
        int click;
        bool ok;
        int written;
    };
    // A disabled button takes no click; with none checked OK writes the largest enabled one.
    const Case cases[] = {{5, true, 2, true, 2},
                          {5, true, 5, true, 3},
                          {1, false, 4, true, 4},
                          {3, false, 0, true, 3},
                          {2, false, 5, false, 2}};
    // With 5 stored and the limit on, button 5 is disabled and nothing starts out checked. A click
    // on 2 makes OK write 2; a click on the disabled 5 changes nothing, and OK writes 3.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.stored) + (c.limited ? " limited" : ""));
        GParamSet set;
        set.SetInt("Resolution", c.stored);
        set.SetBool("LimitResolution", c.limited);
        TLoaderPCDDecOptsDlg dialog(set);
        const TModalResult result = RunWith(
            dialog,
            [&](TLoaderOptionsForm& form)
            {
                for (int n = 1; n <= 5; ++n)
                {
                    ASSERT_NE(dialog.GetButton(n), nullptr);
                    EXPECT_EQ(dialog.GetButton(n)->GetEnabled(), !c.limited || n <= 3) << n;
                    // A stored resolution beyond the limit must not show as checked on its
                    // disabled button.
                    EXPECT_EQ(dialog.GetButton(n)->GetChecked(), n == c.stored && (!c.limited || n <= 3))
                        << n;
                }
                Shoot(form, c.limited ? "options-PCD-limited" : "options-PCD");
                if (c.click > 0)
                    ClickWindow(dialog.GetButton(c.click)->GetHandle());
                int checked = 0;
                for (int n = 1; n <= 5; ++n)
                    checked += dialog.GetButton(n)->GetChecked() ? 1 : 0;
                // At most one, not exactly one: with 5 stored, the limit on and a click on 5, none
                // is checked.
                EXPECT_LE(checked, 1);
                PressOk(form, c.ok ? 16 : 96, 148);
            });
        EXPECT_EQ(result, c.ok ? mrOk : mrCancel);
        EXPECT_EQ(IntOf(set, "Resolution"), c.written);
    }
}

TEST_F(LoaderOptionsWindows, JpegTrackBarEditAndBoxes)
{
    struct Case
    {
        const char* name;
        bool ok;
        int quality;
        bool progressive;
        bool holdExif;
    };
    // Both runs start from 80, false and true and get the same input; only the closing button
    // differs, so the second row expects the starting values back.
    const Case cases[] = {{"ok", true, 37, true, false}, {"cancel", false, 80, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GParamSet set;
        set.SetInt("Quality", 80);
        set.SetBool("Progressive", false);
        set.SetBool("HoldExif", true);
        TLoaderJPGEncOptsDlg dialog(set);
        const TModalResult result =
            RunWith(dialog,
                    [&](TLoaderOptionsForm& form)
                    {
                        ASSERT_NE(dialog.GetQualityBar(), nullptr);
                        EXPECT_EQ(dialog.GetQualityBar()->GetPosition(), 80);
                        EXPECT_EQ(dialog.GetQualityEdit()->GetPosition(), 80);
                        EXPECT_FALSE(dialog.GetProgressiveBox()->GetChecked());
                        EXPECT_TRUE(dialog.GetExifBox()->GetChecked());
                        Shoot(form, "options-JPG");
                        // The bar moved: the edit follows.
                        dialog.GetQualityBar()->SetPosition(37);
                        // Nothing is pumped since SetPosition, so the edit has to be updated
                        // within that call and not by a later message.
                        EXPECT_EQ(dialog.GetQualityEdit()->GetPosition(), 37);
                        EXPECT_EQ(std::string(dialog.GetQualityEdit()->GetText().c_str()), "37");
                        // The two clicks reverse both boxes, to progressive on and Exif off.
                        ClickWindow(dialog.GetProgressiveBox()->GetHandle());
                        ClickWindow(dialog.GetExifBox()->GetHandle());
                        PressOk(form, c.ok ? 108 : 196, 152);
                    });
        EXPECT_EQ(result, c.ok ? mrOk : mrCancel);
        EXPECT_EQ(IntOf(set, "Quality"), c.quality);
        EXPECT_EQ(BoolOf(set, "Progressive"), c.progressive);
        EXPECT_EQ(BoolOf(set, "HoldExif"), c.holdExif);
    }
}

// The other direction of the link between bar and edit: the number comes from the keyboard and the
// bar has to follow.
TEST_F(LoaderOptionsWindows, JpegEditTypedMovesTheBar)
{
    GParamSet set;
    set.SetInt("Quality", 80);
    set.SetBool("Progressive", false);
    set.SetBool("HoldExif", false);
    TLoaderJPGEncOptsDlg dialog(set);
    const TModalResult result = RunWith(dialog,
                                        [&](TLoaderOptionsForm& form)
                                        {
                                            TIntEdit* edit = dialog.GetQualityEdit();
                                            // The click gives the edit the keyboard focus, without
                                            // which the characters would not reach it.
                                            ClickWindow(edit->GetHandle());
                                            // With the old 80 selected, the first typed character
                                            // replaces it instead of being added to it.
                                            edit->SelectAll();
                                            for (char ch : std::string("55"))
                                                m_display->InjectChar(std::string(1, ch));
                                            Pump();
                                            // Leaving the field takes the number.
                                            ClickWindow(dialog.GetProgressiveBox()->GetHandle());
                                            EXPECT_EQ(dialog.GetQualityBar()->GetPosition(), 55);
                                            PressOk(form, 108, 152);
                                        });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(IntOf(set, "Quality"), 55);
    // The click that left the edit also ticked this box, which started out false.
    EXPECT_TRUE(BoolOf(set, "Progressive"));
}

using testenv::SkinsFolder;

TEST_F(LoaderOptionsWindows, LookWithTheRealSkins)
{
    const std::string folder = SkinsFolder();
    // File names are appended directly, so the folder string has to end in a separator. Without
    // the skin files the test is skipped, not failed.
    if (folder.empty() || !std::filesystem::exists(folder + "PicWin.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    JpegSkinLoader loader;
    SkinSrv skins{GFileName(folder.c_str())};
    // The instance is global while skins is a local object, so the old pointer is kept and must be
    // back in place before skins is destroyed.
    SkinSrv* previous = SkinSrv::GetInstance();
    SkinSrv::SetInstance(&skins);
    {
        // The inner block destroys both dialogs while their skins are still installed.
        GParamSet set;
        set.SetInt("Quality", 85);
        set.SetBool("Progressive", true);
        set.SetBool("HoldExif", true);
        TLoaderJPGEncOptsDlg dialog(set);
        RunWith(dialog,
                [&](TLoaderOptionsForm& form)
                {
                    EXPECT_TRUE(form.IsSkinApplied());
                    Pump();
                    UpdateWindow(form.GetHandle());
                    Pump();
                    const raster::OwnedSurface shot = win32::ReadWindowPixels(form.GetHandle());
                    Save(shot, "options-JPG-skinned");
                    // The skinned frame around the designed client area.
                    EXPECT_EQ(shot.width, 380 + form.GetFrameWidth(false));
                    EXPECT_EQ(shot.height, 182 + form.GetFrameHeight(false));
                    PressOk(form, 196, 152);
                });
        GParamSet pcd;
        pcd.SetInt("Resolution", 3);
        // With the limit on, 3 is the largest resolution still enabled, so the picture shows a
        // checked button beside disabled ones.
        pcd.SetBool("LimitResolution", true);
        TLoaderPCDDecOptsDlg photoCd(pcd);
        RunWith(photoCd,
                [&](TLoaderOptionsForm& form)
                {
                    Shoot(form, "options-PCD-skinned");
                    PressOk(form, 96, 148);
                });
    }
    SkinSrv::SetInstance(previous);
}

} // namespace
