// The capture dialog and the status window on the headless display, in the program's skins when
// they are built: the settings shown, the controls each mode enables, the format's options
// button, the folder typed in front of the list, Start without a folder, and what they look like.
#include "TCaptureDialog.h"
#include "BrowserTestSupport.h"
#include "CaptureTestSupport.h"
#include "GcButton.h"
#include "JpegSkinLoader.h"
#include "Png.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TCaptureStatusDialog.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TIntEdit.h"
#include "TRadioButton.h"
#include "TUpDown.h"

#include <cstdlib>
#include <filesystem>

namespace
{

// Checks the capture dialog and the small status window by building them directly, setting their
// controls and reading the values back. Each dialog test goes one way: a CaptureParams fills the
// dialog, Show makes it live, the checks look at the controls, and GetParams or the modal result
// tells what the user's choices became. The button handlers are called straight, so no modal loop
// runs. The fixture swaps the global skin server for one on the built skins when they exist and
// puts the former one back afterwards; without them the tests run with whatever was set before.
class TCaptureDialogTest : public capturetest::ImportFixture
{
  protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        const std::string skins = testenv::SkinsFolder();
        // Remembered before the check for the skins, because TearDown restores it whether or not a
        // new server was installed.
        m_previousSkins = SkinSrv::GetInstance();
        if (!skins.empty() && std::filesystem::exists(skins + "PicWin.skin"))
        {
            m_skinLoader = std::make_unique<JpegSkinLoader>();
            m_skins = std::make_unique<SkinSrv>(GFileName(skins.c_str()));
            SkinSrv::SetInstance(m_skins.get());
        }
    }
    void TearDown() override
    {
        // The global pointer goes back first, so that it never points to a destroyed server; the
        // skin loader outlives the server, the reverse of the order in SetUp. Without built skins
        // both resets act on null pointers and do nothing.
        SkinSrv::SetInstance(m_previousSkins);
        m_skins.reset();
        m_skinLoader.reset();
        ImportFixture::TearDown();
    }

    // The window's pixels, kept in $BROVISTA_SHOTS when it is set.
    void Shoot(HWND window, const std::string& name)
    {
        Pump();
        UpdateWindow(window);
        Pump();
        const raster::OwnedSurface pixels = win32::ReadWindowPixels(window);
        // A failure here leaves only Shoot; the calling test goes on with its next check.
        ASSERT_GT(pixels.width, 0);
        if (const char* dir = std::getenv("BROVISTA_SHOTS"))
            EXPECT_TRUE(display::SavePng(pixels, std::string(dir) + "/" + name, display::PngAlpha::Opaque));
    }

    static std::string Text(TComboBox* box) { return box->GetText().c_str(); }

    // Built with the fixture, so the format list exists before any dialog asks for it. Declared
    // before the skin members, it is also destroyed after them.
    browsertest::ScopedLoaderSrv m_loader;
    std::unique_ptr<JpegSkinLoader> m_skinLoader;
    std::unique_ptr<SkinSrv> m_skins;
    // Not owned, only kept for putting back.
    SkinSrv* m_previousSkins = nullptr;
};

} // namespace

TEST_F(TCaptureDialogTest, TheDefaultsShowAsANewCaptureHasThem)
{
    capture = std::make_unique<CaptureClass>();
    CaptureParams params;
    // The values come from a fresh CaptureClass, not from a default CaptureParams, so the test
    // covers what a new capture hands to the dialog.
    capture->GetParams(params);
    TCaptureDialog dialog(nullptr, params);
    dialog.Show();
    EXPECT_EQ(std::string(dialog.GetCaption().GetData()), "Screenshot");
    EXPECT_TRUE(dialog.AreaDesktop->GetChecked());
    EXPECT_FALSE(dialog.AreaWin->GetChecked());
    EXPECT_TRUE(dialog.CursorBox->GetChecked());
    EXPECT_TRUE(dialog.ActivateHotkey->GetChecked());
    EXPECT_EQ(dialog.HotkeyList->GetItems()->GetCount(), 36);
    // Plain F9 is entry 3 and its Ctrl form entry 27, 24 places further on in the list of 36.
    EXPECT_EQ(std::string(dialog.HotkeyList->GetItems()->GetStrings(27).c_str()), "Ctrl + F9");
    EXPECT_EQ(dialog.HotkeyList->GetItemIndex(), 3);
    EXPECT_EQ(Text(dialog.HotkeyList), "F9");
    EXPECT_EQ(dialog.TimerUD->GetPosition(), 10);
    EXPECT_FALSE(dialog.CbRepeat->GetChecked());
    EXPECT_TRUE(dialog.OpenInBV->GetChecked());
    EXPECT_NE(std::string(dialog.OpenInBV->GetCaption().c_str()).find("Open image in "), std::string::npos);
    // Ties format number 5 to JPEG in the loader, which gives the combo text below and the 5 read
    // back later their meaning.
    EXPECT_EQ(m_loader.Get().GetFirstExtension(5), GString("jpg"));
    EXPECT_NE(Text(dialog.TypeCombo).find("JPEG"), std::string::npos) << Text(dialog.TypeCombo);
    // Hot-key mode: the list and the loop on, the seconds off; opened as a picture: no file
    // controls.
    EXPECT_TRUE(dialog.HotkeyList->GetEnabled());
    EXPECT_TRUE(dialog.CbRepeat->GetEnabled());
    EXPECT_FALSE(dialog.SecondsEdit->GetEnabled());
    EXPECT_FALSE(dialog.TimerUD->GetEnabled());
    EXPECT_FALSE(dialog.TypeCombo->GetEnabled());
    EXPECT_FALSE(dialog.DestDirBox->GetEnabled());
    EXPECT_FALSE(dialog.FolderButton->IsEnabled());
    EXPECT_FALSE(dialog.OptionsButton->IsEnabled());
    Shoot(dialog.GetHandle(), "capture-dialog.png");

    // The reading back gives what was shown.
    CaptureParams back;
    dialog.GetParams(back);
    EXPECT_EQ(back.source, 0);
    EXPECT_TRUE(back.hotkeyMode);
    EXPECT_EQ(back.hotkeyIndex, 3);
    EXPECT_EQ(back.delay, 10);
    EXPECT_EQ(back.format, 5);
    // The untouched folder box must not add an empty entry.
    EXPECT_TRUE(back.destinationFolders.empty());
}

TEST_F(TCaptureDialogTest, TheModesEnableTheirControlsAndTheChoicesReadBack)
{
    CaptureParams params;
    params.source = CaptureParams::SourceClient;
    params.hotkeyMode = false;
    params.saveAsFile = true;
    params.repeat = 1;
    params.delay = 25;
    params.format = 5;
    params.destinationFolders = {GFileName("/tmp/a/"), GFileName("/tmp/b/")};
    TCaptureDialog dialog(nullptr, params);
    dialog.Show();
    EXPECT_TRUE(dialog.AreaClient->GetChecked());
    EXPECT_TRUE(dialog.ActivateTimer->GetChecked());
    EXPECT_FALSE(dialog.HotkeyList->GetEnabled());
    EXPECT_TRUE(dialog.SecondsEdit->GetEnabled());
    EXPECT_TRUE(dialog.CbRepeat->GetChecked()) << "shown although its control is off";
    EXPECT_TRUE(dialog.SaveAsFile->GetChecked());
    EXPECT_TRUE(dialog.TypeCombo->GetEnabled());
    EXPECT_TRUE(dialog.FolderButton->IsEnabled());
    EXPECT_EQ(Text(dialog.DestDirBox), "/tmp/a/");
    EXPECT_EQ(dialog.DestDirBox->GetItems()->GetCount(), 2);
    // JPEG has save options; a format without any leaves the button off.
    EXPECT_EQ(dialog.OptionsButton->IsEnabled(), m_loader.Get().HasEncodeOptions(5));
    Shoot(dialog.GetHandle(), "capture-dialog-timer.png");

    // Back to the hot key: the timer's controls go off again.
    dialog.ActivateHotkey->SetChecked(true);
    EXPECT_TRUE(dialog.HotkeyList->GetEnabled());
    EXPECT_FALSE(dialog.SecondsEdit->GetEnabled());
    dialog.OpenInBV->SetChecked(true);
    EXPECT_FALSE(dialog.TypeCombo->GetEnabled());
    // Both choices are set back to file and timer, since the values read below expect saveAsFile
    // true and hotkeyMode false.
    dialog.SaveAsFile->SetChecked(true);
    dialog.ActivateTimer->SetChecked(true);

    // A folder typed without its separator goes in front, even when the list has it.
    dialog.DestDirBox->SetText("/tmp/b");
    // Differs from the 25 given at the start, so the delay read back must come from the control.
    dialog.TimerUD->SetPosition(999);
    CaptureParams back = params;
    dialog.GetParams(back);
    EXPECT_EQ(back.source, 2);
    EXPECT_FALSE(back.hotkeyMode);
    EXPECT_TRUE(back.saveAsFile);
    EXPECT_EQ(back.repeat, 1);
    EXPECT_EQ(back.delay, 999);
    // Two folders given and one typed make three: the typed /tmp/b gains its separator and becomes
    // entry 0, and the old /tmp/b/ moves from entry 1 to entry 2.
    ASSERT_EQ(back.destinationFolders.size(), 3u);
    EXPECT_EQ(std::string(back.destinationFolders[0].GetData()), "/tmp/b/");
    EXPECT_EQ(std::string(back.destinationFolders[2].GetData()), "/tmp/b/");
}

TEST_F(TCaptureDialogTest, StartWithoutATargetFolderSaysSoAndStaysOpen)
{
    CaptureParams params;
    params.saveAsFile = true;
    TCaptureDialog dialog(nullptr, params);
    dialog.Show();
    dialog.StartButtonClick(dialog.StartButton.get());
    // Has to stop the test on failure, as boxes[0] is read next.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error: No target directory selected!");
    // Zero means no result was set, so the dialog would stay open; Start sets 1 and Cancel 2.
    EXPECT_EQ(dialog.GetModalResult(), 0);
    dialog.DestDirBox->SetText("/tmp");
    dialog.StartButtonClick(dialog.StartButton.get());
    EXPECT_EQ(dialog.GetModalResult(), 1);
    // Opened as a picture, no folder is needed.
    TCaptureDialog open(nullptr, CaptureParams{});
    open.Show();
    open.StartButtonClick(open.StartButton.get());
    EXPECT_EQ(open.GetModalResult(), 1);
    // Pressed on the same dialog after Start, so the later button's result replaces the 1.
    open.CancelButtonClick(open.CancelButton.get());
    EXPECT_EQ(open.GetModalResult(), 2);
}

TEST_F(TCaptureDialogTest, TheStatusWindowEndsTheCaptureModeWithItsOneButton)
{
    TCaptureStatusDialog status(nullptr);
    status.Show();
    EXPECT_EQ(status.GetClientWidth(), 322);
    EXPECT_EQ(status.GetClientHeight(), 64);
    EXPECT_EQ(std::string(status.EndButton->GetButtonCaption().GetData()), "Screenshot-Modus beenden");
    Shoot(status.GetHandle(), "capture-status.png");
    status.EndButtonClick(status.EndButton.get());
    EXPECT_EQ(status.GetModalResult(), 1);
}
