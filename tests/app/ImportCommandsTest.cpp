// The main window's screen capture and scanning on the headless display: the capture dialog run
// from the command, a hot key another program holds said at once (and the program stays), a delay
// that saves Screenshot002.jpg into an empty folder, a looped hot key with its status window, the
// scanning items and the window's messages during a scan, keys sent to the window itself, and
// image messages that do not come from the import.
#include "MainFormFilesFixture.h"

#include "CaptureClass.h"
#include "FileCommands.h"
#include "GcButton.h"
#include "GcIconPopupButton.h"
#include "GcItemPopupButtonPanel.h"
#include "ImportCommands.h"
#include "ImportHosts.h"
#include "PImport.h"
#include "Picture.h"
#include "SaneTestSupport.h"
#include "ScanWindow.h"
#include "TCaptureDialog.h"
#include "TCaptureStatusDialog.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TMenuItem.h"
#include "TRadioButton.h"
#include "TUpDown.h"
#include "ToolBarCommands.h"
#include "screenwindow.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace
{

// F9 without modifiers is the key the capture dialog starts with; the hot key test that leaves the
// dialog's settings alone gets this one.
constexpr UINT kVkF9 = 0x78;

// Adds the import host and helpers for the capture dialog, the New button's list and the hot key.
// The host is installed after the base's set-up and removed before its tear-down.
class ImportCommandsTest : public apptest::MainFormFilesFixture
{
  protected:
    void SetUp() override
    {
        MainFormFilesFixture::SetUp();
        InstallImportHost();
    }
    void TearDown() override
    {
        // Done here and not in the test that makes the claim, since a failed ASSERT could end that
        // test before its own clean-up.
        m_display->SetForeignHotKey(kVkF9, 0, false);
        // Captures and scans are new pictures: closed without the question whether to save them.
        for (SkinForm* form : m_panel->GetFrames())
            if (auto* frame = dynamic_cast<TPicFrame*>(form))
                frame->GetPicture()->SetModified(false);
        RemoveImportHost();
        MainFormFilesFixture::TearDown();
    }

    // The capture dialog's settings changed by `choose`, then Start.
    std::function<void(TCustomForm*)> Dialog(const std::function<void(TCaptureDialog&)>& choose)
    {
        // `choose` is captured by value because the handler runs after Dialog has returned. A
        // failed ASSERT in it leaves only the handler, not the test.
        return [choose](TCustomForm* form)
        {
            auto* dialog = dynamic_cast<TCaptureDialog*>(form);
            ASSERT_NE(dialog, nullptr);
            choose(*dialog);
            dialog->StartButtonClick(dialog->StartButton.get());
        };
    }

    // Follows the order of the panel's frames and skips other windows, so an empty list means that
    // no picture is open.
    std::vector<std::string> FrameNames()
    {
        std::vector<std::string> names;
        for (SkinForm* form : m_panel->GetFrames())
            if (auto* frame = dynamic_cast<TPicFrame*>(form))
                names.push_back(frame->GetPicture()->GetFileName().GetData());
        return names;
    }

    // Whether the New button's list offers scanning when it opens.
    bool ListOffersScanning()
    {
        GcIconPopupButton* button = m_form->ToolBars().NewButton;
        button->OpenPanel();
        Pump();
        // The second entry is the scanning one. It is read while the panel is open; closing the
        // panel afterwards lets the next call open it afresh.
        const bool offered = button->GetItems()[1].enabled;
        button->GetPanel()->Close();
        Pump();
        return offered;
    }

    void PressCtrlF9()
    {
        // Ctrl has to be down before F9 and is let go last. The pump then handles what the press
        // set off before the caller goes on.
        m_display->InjectKey(VK_CONTROL, true);
        m_display->InjectKey(kVkF9, true);
        m_display->InjectKey(kVkF9, false);
        m_display->InjectKey(VK_CONTROL, false);
        Pump();
    }
};

} // namespace

TEST_F(ImportCommandsTest, AHotkeyAnotherProgramHoldsIsSaidAndTheProgramStays)
{
    m_display->SetForeignHotKey(kVkF9, 0, true);
    EXPECT_EQ(WhileModal([this] { m_form->Imports().FileCaptureItemClick(nullptr); },
                         Dialog([](TCaptureDialog&) {})),
              1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], "The hot key F9 is taken by another program. Please choose another hot key.");
    EXPECT_FALSE(m_form->IsMinimized()) << "no waiting for a key that never comes";
    // The other program's claim is still in force at this point, so HotKeyGrabbed tells only of
    // this program's own claims.
    EXPECT_FALSE(m_display->HotKeyGrabbed(kVkF9, 0));
}

TEST_F(ImportCommandsTest, CancelledTheDialogArmsNothing)
{
    WhileModal([this] { m_form->Imports().FileCaptureItemClick(nullptr); },
               [](TCustomForm* form)
               {
                   // Dialog() cannot serve here, since its handler ends with Start.
                   auto* dialog = dynamic_cast<TCaptureDialog*>(form);
                   ASSERT_NE(dialog, nullptr);
                   dialog->CancelButtonClick(dialog->CancelButton.get());
               });
    EXPECT_FALSE(m_form->IsMinimized());
    EXPECT_FALSE(m_display->HotKeyGrabbed(kVkF9, 0));
    EXPECT_FALSE(m_form->Imports().Capture().IsRunning());
}

TEST_F(ImportCommandsTest, ATimedCaptureIntoAnEmptyFolderWritesScreenshot002)
{
    const std::string folder = testenv::MakeScratchDir("captures");
    WhileModal([this] { m_form->Imports().FileCaptureItemClick(nullptr); },
               Dialog(
                   [&](TCaptureDialog& dialog)
                   {
                       dialog.ActivateTimer->SetChecked(true);
                       dialog.TimerUD->SetPosition(2);
                       dialog.SaveAsFile->SetChecked(true);
                       // The folder goes in without its closing slash but is remembered with it,
                       // as the last check of the test shows.
                       dialog.DestDirBox->SetText(folder.substr(0, folder.size() - 1).c_str());
                   }));
    EXPECT_TRUE(m_form->IsMinimized()) << "out of the way of the capture";
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // The 2 set in the dialog means seconds: 2000 milliseconds on the test's clock make the
    // capture due without real waiting.
    m_clock.Advance(2000);
    Pump();
    const std::string shot = folder + "Screenshot002.jpg";
    ASSERT_TRUE(std::filesystem::exists(shot)) << "the first capture into an empty folder is number 2";
    BV::Picture* loaded = nullptr;
    ASSERT_EQ(m_loader->Load(GFileName(shot.c_str()), loaded, 0, false, false, nullptr), 0);
    EXPECT_EQ(loaded->GetWidth(), 1920);
    EXPECT_EQ(loaded->GetHeight(), 1080);
    delete loaded;
    EXPECT_TRUE(m_form->IsMinimized()) << "a saved capture leaves the program minimised";
    EXPECT_TRUE(m_boxes.empty());
    // The folder is remembered first for the next time.
    CaptureParams params;
    m_form->Imports().Capture().GetParams(params);
    ASSERT_FALSE(params.destinationFolders.empty());
    EXPECT_EQ(std::string(params.destinationFolders[0].GetData()), folder);
}

TEST_F(ImportCommandsTest, ALoopedHotkeyCapturesAtEachOfThreePressesWhileTheStatusWindowIsOpen)
{
    // Both variables start with the value that fails, so the checks below also catch a status
    // window that never opened.
    bool minimisedMeanwhile = true;
    size_t heldMeanwhile = 0;
    // The handlers come in the order of the windows: first the capture dialog, then the status
    // window. The presses happen inside the second one, while the loop is still armed.
    WhileModals([this] { m_form->Imports().FileCaptureItemClick(nullptr); },
                {Dialog(
                     [](TCaptureDialog& dialog)
                     {
                         dialog.HotkeyList->SetItemIndex(27); // Ctrl + F9
                         dialog.CbRepeat->SetChecked(true);
                     }),
                 [&](TCustomForm* form)
                 {
                     auto* status = dynamic_cast<TCaptureStatusDialog*>(form);
                     ASSERT_NE(status, nullptr);
                     minimisedMeanwhile = m_form->IsMinimized();
                     for (int i = 0; i < 3; ++i)
                         PressCtrlF9();
                     // Asked after the third press: a capture does not use up the key.
                     heldMeanwhile = m_display->HotKeyGrabbed(kVkF9, display::kHotKeyControl) ? 1 : 0;
                     status->EndButtonClick(status->EndButton.get());
                 }});
    EXPECT_FALSE(minimisedMeanwhile) << "a looped hot key leaves the program on the screen";
    EXPECT_EQ(heldMeanwhile, 1u);
    // Captures that stay in memory count from 1 without padding, unlike the saved
    // Screenshot002.jpg.
    EXPECT_EQ(FrameNames(), (std::vector<std::string>{"Screenshot1", "Screenshot2", "Screenshot3"}));
    EXPECT_FALSE(m_display->HotKeyGrabbed(kVkF9, display::kHotKeyControl))
        << "released when the window closed";
}

TEST_F(ImportCommandsTest, ScanningDisablesItsItemsUntilTheImportReportsTheEnd)
{
    if (!sanetest::SaneInstalled())
    {
        // Where the oracles are required, a missing library is a failure; elsewhere the test is
        // skipped. Either macro returns from the test.
        if (testenv::OraclesRequired())
            GTEST_FAIL() << "libsane1 is not installed; CI needs it (make deps)";
        GTEST_SKIP() << "libsane1 is not installed";
    }
    sanetest::TestBackend backend("mode Color\ntest-picture \"Color pattern\"\n");
    m_form->EnableScanMenuItems(false);
    EXPECT_FALSE(ListOffersScanning()) << "no scanner, no scanning from the tool bar either";
    m_form->EnableScanMenuItems(true);
    EXPECT_TRUE(ListOffersScanning());
    TMenuItem* scan = m_form->FindMenuItem("ScanItem");
    TMenuItem* select = m_form->FindMenuItem("SelectSourceItem");
    scan->Click();
    // Click returns while the source's window is still open, so the test can look at the items in
    // the middle of a scan.
    EXPECT_TRUE(m_form->Imports().IsScanning());
    EXPECT_FALSE(scan->GetEnabled());
    EXPECT_FALSE(select->GetEnabled());
    EXPECT_FALSE(ListOffersScanning()) << "one scan at a time";
    HWND window = nullptr;
    // Walks the top-level windows from the front and stops at the first one that both has a Scan
    // button and is owned by the main window.
    for (HWND w = GetTopWindow(nullptr); w && !window; w = GetWindow(w, GW_HWNDNEXT))
        if (GetDlgItem(w, twain::ScanWindow::kScanButton) && GetWindow(w, GW_OWNER) == m_form->GetHandle())
            window = w;
    ASSERT_NE(window, nullptr) << "the source's window over the main window";
    SendDlgItemMessageA(window, twain::ScanWindow::kScanButton, BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(FrameNames(), (std::vector<std::string>{"Unnamed1"}));
    EXPECT_FALSE(m_form->Imports().IsScanning());
    EXPECT_TRUE(scan->GetEnabled());
    EXPECT_TRUE(select->GetEnabled());

    // Cancelled in the source's window: the same end.
    scan->Click();
    EXPECT_FALSE(scan->GetEnabled());
    // Cleared first because the loop runs only while `window` is null: the first scan's handle
    // would end it at once.
    window = nullptr;
    for (HWND w = GetTopWindow(nullptr); w && !window; w = GetWindow(w, GW_HWNDNEXT))
        if (GetDlgItem(w, twain::ScanWindow::kScanButton) && GetWindow(w, GW_OWNER) == m_form->GetHandle())
            window = w;
    ASSERT_NE(window, nullptr);
    SendDlgItemMessageA(window, twain::ScanWindow::kCancelButton, BM_CLICK, 0, 0);
    Pump();
    EXPECT_FALSE(m_form->Imports().IsScanning());
    EXPECT_TRUE(scan->GetEnabled());
    EXPECT_TRUE(select->GetEnabled());
    EXPECT_FALSE(m_form->Imports().Import().IsManagerOpen());
    EXPECT_EQ(FrameNames().size(), 1u);
}

TEST_F(ImportCommandsTest, KeysSentToTheWindowItselfAreDropped)
{
    int seen = 0;
    m_form->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++seen; };
    // SendMessageA returns only after the window has handled the message, so the count can be
    // checked without pumping.
    EXPECT_EQ(SendMessageA(m_form->GetHandle(), WM_KEYDOWN, 'A', 0), 0);
    EXPECT_EQ(seen, 0);
}

TEST_F(ImportCommandsTest, AnImageMessageFromAnotherThreadOpensNothing)
{
    // A complete small bitmap, so that its size gives no reason to refuse it: a 40-byte header and
    // two rows of 2 pixels at 3 bytes, each row's 6 bytes rounded up to 8, which makes 16. GHND
    // zeroes the fields not set below.
    HGLOBAL block = GlobalAlloc(GHND, 40 + 16);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    header->biSize = 40;
    header->biWidth = 2;
    header->biHeight = 2;
    header->biPlanes = 1;
    header->biBitCount = 24;
    GlobalUnlock(block);
    std::atomic<bool> done{false};
    std::thread sender(
        [this, block, &done]
        {
            SendMessageA(m_form->GetHandle(), PImport::kImageMessage, reinterpret_cast<WPARAM>(block), 0);
            done = true;
        });
    // The sender is blocked in SendMessageA until this thread takes the message, so the loop has
    // to pump before the join; joining at once would wait for ever.
    while (!done)
    {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    sender.join();
    Pump();
    EXPECT_TRUE(FrameNames().empty());
    // The window has not freed the refused block: it still belongs to the test, which frees it.
    EXPECT_NE(GlobalSize(block), 0u);
    GlobalFree(block);
}
