// The main window's print commands: Print (the active picture in the layout window's
// single-picture mode), Print several pictures, and the files that other starts hand over with
// "-p": gathered in one window shown with the last of them, and a new window for the next.
#include "PrintCommands.h"
#include "BrowserHost.h"
#include "Core.h"
#include "FileCommands.h"
#include "ForwardCommandLine.h"
#include "GFileName.h"
#include "GuiTestSupport.h"
#include "HandOverRequest.h"
#include "InstallHosts.h"
#include "LoaderSrv.h"
#include "OracleTools.h"
#include "Picture.h"
#include "PixelMemory.h"
#include "ProgramFolders.h"
#include "ScopedEnv.h"
#include "SessionSrv.h"
#include "TFileListView.h"
#include "TLayoutPrint.h"
#include "TListItems.h"
#include "TMainForm.h"
#include "TScreen.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// Fixture for commands that block in the layout window's modal loop. A test posts kEndModal first
// and then runs the command. The host window procedure replaced in SetUp gets the message inside
// that loop, appends a snapshot to m_shown and closes the window, so the command returns and the
// test can check what was shown.
class PrintCommandsTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        testenv::UsePixelMemory();
        m_folder = fs::current_path();
        m_data.emplace("XDG_DATA_HOME", testenv::MakeScratchDir("printdata").c_str());
        m_docs.emplace("XDG_DOCUMENTS_DIR", testenv::MakeScratchDir("printdocs").c_str());
        // CUPS reads its server from this variable. A socket path that leads nowhere keeps the
        // machine's own printers out of the results.
        m_cups.emplace("CUPS_SERVER", "/nonexistent/brovista/cups.sock");
        // Must follow the XDG_DATA_HOME override, so that the folder is made in the scratch
        // directory.
        fs::create_directories(GetUserDataFolder().GetData());
        Core::SetSessionSrv(&m_sessions);
        // The list takes files the loaders know as pictures.
        m_loader = std::make_unique<LoaderSrv>(
            GFileName((testenv::MakeScratchDir("printini") + "ImportExport.ini").c_str()));
        Core::SetLoaderSrv(m_loader.get());
        InstallHosts();
        // The chosen printer is static state that outlives a test, so it is cleared here and again
        // in TearDown.
        TLayoutPrint::ForgetChosenPrinter();
        // Posted before a command runs, handled by the layout window's modal loop: what it lists
        // and whether it is in single-picture mode, then it ends.
        m_inner = m_host->GetWindowProc();
        // The previous procedure has to be saved in m_inner before this call, because every
        // message other than kEndModal is passed on to it.
        m_host->SetWindowProc(
            [this](TMessage& message)
            {
                if (message.Msg != kEndModal)
                    return m_inner(message);
                bool found = false;
                for (int i = 0; i < Screen->GetFormCount(); ++i)
                    if (auto* layout = dynamic_cast<TLayoutPrint*>(Screen->GetForm(i));
                        layout && layout->IsModal())
                    {
                        Shown s;
                        s.files = layout->ThumbView->GetAlbum().GetCount();
                        s.entries = layout->ThumbView->GetItems()->GetCount();
                        s.single = layout->IsSinglePictureMode();
                        s.items = int(layout->Layout().Items().size());
                        m_shown.push_back(s);
                        layout->SetModalResult(mrOk);
                        found = true;
                    }
                // Posted ahead of the request that opens the window: wait for it, a while.
                if (!found && message.WParam < 1000)
                    PostMessageA(m_host->GetHandle(), kEndModal, message.WParam + 1, 0);
            });
    }
    void TearDown() override
    {
        // The replacement procedure captures this fixture, so it goes first, while m_host still
        // exists; the base TearDown runs last.
        m_host->SetWindowProc(m_inner);
        RemoveHosts();
        // The tests point this global at a form on their own stack, which is gone by now.
        MainForm = nullptr;
        // Core holds plain pointers to the fixture's services, so they are withdrawn before the
        // loader is deleted.
        Core::SetSessionSrv(nullptr);
        Core::SetLoaderSrv(nullptr);
        m_loader.reset();
        TLayoutPrint::ForgetChosenPrinter();
        m_cups.reset();
        m_docs.reset();
        m_data.reset();
        fs::current_path(m_folder);
        GuiFixture::TearDown();
    }
    // Call this before the command that opens the window: the command does not return until the
    // message has been handled.
    void EndModalSoon() { PostMessageA(m_host->GetHandle(), kEndModal, 0, 0); }
    // Four small pictures.
    std::vector<std::string> Files()
    {
        const std::string dir = testenv::MakeScratchDir("printfiles");
        std::vector<std::string> out;
        for (int i = 0; i < 4; ++i)
        {
            const std::string path = dir + "p" + std::to_string(i) + ".png";
            int status = 0;
            testenv::RunCommand("convert-im6.q16 -size 40x30 xc:blue '" + path + "'", &status);
            // An ASSERT cannot be used here, since it returns void from a function that returns a
            // vector.
            EXPECT_EQ(status, 0);
            out.push_back(path);
        }
        return out;
    }

    struct Shown
    {
        // The files in the album and the entries in the list are counted separately, because an
        // open picture can be an entry; items counts the pictures placed on the layout.
        int files = 0;
        int entries = 0;
        bool single = false;
        int items = 0;
    };
    static constexpr UINT kEndModal = WM_APP + 23;
    std::vector<Shown> m_shown;
    TWndMethod m_inner;
    fs::path m_folder;
    // Optional, so that SetUp can start each override and TearDown can end it at a chosen point.
    std::optional<testenv::ScopedEnv> m_data;
    std::optional<testenv::ScopedEnv> m_docs;
    std::optional<testenv::ScopedEnv> m_cups;
    BV::SessionSrv m_sessions;
    std::unique_ptr<LoaderSrv> m_loader;
};

TEST_F(PrintCommandsTest, FilesHandedOverArePrintedInOneLayoutShownWithTheLast)
{
    REQUIRE_TOOLS("convert-im6.q16");
    TMainForm form(nullptr, MainFormServices{});
    MainForm = &form;
    const std::vector<std::string> files = Files();
    for (size_t i = 0; i < 3; ++i)
    {
        HandOverRequest request;
        request.code = kHandOverPrintLayout;
        request.file = files[i].c_str();
        request.last = i == 2;
        // Only the third request shows the window, so only that one needs a message to close it.
        if (request.last)
            EndModalSoon();
        ASSERT_TRUE(SendHandOverRequest(form.GetHandle(), request));
        Pump();
        if (!request.last)
        {
            ASSERT_NE(form.Files().Print().GetPendingLayout(), nullptr);
            EXPECT_EQ(form.Files().Print().GetPendingLayout()->ThumbView->GetItems()->GetCount(), int(i + 1));
            EXPECT_TRUE(m_shown.empty()) << "not shown before the last file";
        }
    }
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].files, 3);
    // No picture is open in this form, so the entries equal the three files.
    EXPECT_EQ(m_shown[0].entries, 3);
    EXPECT_FALSE(m_shown[0].single);
    EXPECT_EQ(form.Files().Print().GetPendingLayout(), nullptr) << "forgotten after it was shown";

    // A later request starts a new window.
    form.Files().Print().AddFileToLayoutPrint(files[3].c_str(), false);
    ASSERT_NE(form.Files().Print().GetPendingLayout(), nullptr);
    // One file rather than four shows that the window is new and did not inherit the first three.
    EXPECT_EQ(form.Files().Print().GetPendingLayout()->ThumbView->GetAlbum().GetCount(), 1);
    EndModalSoon();
    form.Files().Print().AddFileToLayoutPrint(files[3].c_str(), true);
    // This direct call returns only after the modal loop has ended, so no Pump is needed before
    // the check.
    ASSERT_EQ(m_shown.size(), 2u);
    EXPECT_EQ(m_shown[1].files, 1) << "the same file is listed once";
}

TEST_F(PrintCommandsTest, PrintAndPrintSeveralRunTheLayoutWindowModally)
{
    TMainForm form(nullptr, MainFormServices{});
    MainForm = &form;
    // Without a picture Print does nothing.
    form.Files().Print().PrintItemClick(nullptr);
    EXPECT_TRUE(m_shown.empty());
    // Several pictures: the open ones listed first.
    ASSERT_NE(form.Files().OpenPictureWindow(new BV::Picture(GPoint(64, 48))), nullptr);
    EndModalSoon();
    form.Files().Print().LayoutPrintItemClick(nullptr);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_FALSE(m_shown[0].single);
    EXPECT_EQ(m_shown[0].entries, 1) << "the open picture is listed";
    // The open picture is offered in the list but not yet placed on the page.
    EXPECT_EQ(m_shown[0].items, 0);
    // One picture: single-picture mode with the active picture placed.
    EndModalSoon();
    form.Files().Print().PrintItemClick(nullptr);
    ASSERT_EQ(m_shown.size(), 2u);
    EXPECT_TRUE(m_shown[1].single);
    // The reverse of the case above: the list stays empty and the picture is already on the
    // layout.
    EXPECT_EQ(m_shown[1].entries, 0);
    EXPECT_EQ(m_shown[1].items, 1);
}

TEST_F(PrintCommandsTest, TheBrowsersPrintListsTheChosenFilesWithoutTheOpenPictures)
{
    TMainForm form(nullptr, MainFormServices{});
    MainForm = &form;
    ASSERT_NE(form.Files().OpenPictureWindow(new BV::Picture(GPoint(64, 48))), nullptr);
    // InstallHosts in SetUp fills these hooks; both are checked before they are called.
    ASSERT_TRUE(g_browserHost.printPictures) << "the browser's print stays disabled";
    ASSERT_TRUE(g_browserHost.hasPrinter);
    EXPECT_TRUE(g_browserHost.hasPrinter()) << "the PDF printer is always there";
    const std::vector<std::string> files = Files();
    EndModalSoon();
    // Passing the first and third of four files shows that just the chosen ones arrive. If the
    // open picture were added, there would be three entries instead of two.
    g_browserHost.printPictures(&form, {files[0].c_str(), files[2].c_str()});
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].files, 2);
    EXPECT_EQ(m_shown[0].entries, 2) << "the open picture is not listed";
    EXPECT_FALSE(m_shown[0].single);
}

} // namespace
