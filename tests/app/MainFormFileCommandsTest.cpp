// The File menu's open, close and exit roads: Open starts in the folder of the last Open and
// remembers the new one, Close closes the active picture window, and the main window's close
// query asks every picture window, the most recently active first, and closes them only when none
// refuses; the standard bar's New and Save buttons run their commands.
#include "FileCommands.h"
#include "GImageLoaderPNG.h"
#include "GIniFile.h"
#include "GcIconPopupButton.h"
#include "Layer.h"
#include "MainFormFilesFixture.h"
#include "OpenDialogEx.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "ScopedEnv.h"
#include "TDirTree.h"
#include "TImageBrowser.h"
#include "TNewDialog.h"
#include "ToolBarCommands.h"
#include "dialogs/filedialog.h"
#include "scripted.h"
#include "windows.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{

// A picture window that will not close, as one whose user cancels the question about its changes.
class StubbornFrame : public TPicFrame
{
  public:
    using TPicFrame::TPicFrame;
    bool QueryClose() override
    {
        ++asked;
        if (log)
            log->push_back(GetPicture()->GetFileName().GetData());
        return !refuse;
    }
    int asked = 0;
    bool refuse = true;
    // Where the windows note that they were asked, in turn.
    std::vector<std::string>* log = nullptr;
};

class MainFormFileCommandsTest : public apptest::MainFormFilesFixture
{
  protected:
    std::string PngFile(const std::string& folder, const std::string& name)
    {
        std::filesystem::create_directories(m_dir + folder);
        return Write(folder + "/" + name, new BV::Picture(GPoint(8, 6)), ImageFormatPNG);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (SkinForm* form : m_panel->GetFrames())
            names.push_back(dynamic_cast<TPicFrame*>(form)->GetPicture()->GetFileName().GetData());
        return names;
    }
};

TEST_F(MainFormFileCommandsTest, OpenStartsInTheLastOpenFolderAndRemembersTheNewOne)
{
    const std::string first = PngFile("first", "a.png");
    const std::string second = PngFile("second", "b.png");
    g_config.loadDir = (m_dir + "first/").c_str();
    const GFileName before = GetCurrentDir();
    std::vector<std::string> folders;
    std::string typed = "a.png";
    win32::SetScriptedAnswers(
        [&](HWND dlg, win32::ModalKind kind) -> std::optional<INT_PTR>
        {
            if (kind != win32::ModalKind::Dialog)
                return std::nullopt;
            folders.push_back(GetCurrentDir().GetData());
            SetDlgItemTextA(dlg, edt1, typed.c_str());
            PostMessageA(dlg, WM_COMMAND, IDOK, 0);
            return std::nullopt;
        });
    m_form->Files().FileOpen1Execute(nullptr);
    typed = second;
    m_form->Files().FileOpen1Execute(nullptr);
    typed = "b.png";
    m_form->Files().FileOpen1Execute(nullptr);
    win32::SetScriptedAnswers(nullptr);

    EXPECT_EQ(folders, (std::vector<std::string>{m_dir + "first/", m_dir + "first/", m_dir + "second/"}));
    EXPECT_EQ(std::string(g_config.loadDir.GetData()), m_dir + "second/");
    // The second file once: opening it again brought its window to the front.
    EXPECT_EQ(Names(), (std::vector<std::string>{first, second}));
    EXPECT_EQ(std::string(GetCurrentDir().GetData()), std::string(before.GetData()));
}

TEST_F(MainFormFileCommandsTest, WithoutAUsableLastFolderOpenStartsInThePicturesFolder)
{
    std::filesystem::create_directories(m_dir + "pictures");
    const testenv::ScopedEnv pictures("XDG_PICTURES_DIR", (m_dir + "pictures").c_str());
    const GFileName before = GetCurrentDir();
    std::vector<std::string> folders;
    win32::SetScriptedAnswers(
        [&](HWND dlg, win32::ModalKind kind) -> std::optional<INT_PTR>
        {
            if (kind != win32::ModalKind::Dialog)
                return std::nullopt;
            folders.push_back(GetCurrentDir().GetData());
            PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
            return std::nullopt;
        });
    // Never opened before, and a last folder that is gone since.
    for (const std::string& last : {std::string(), m_dir + "gone/"})
    {
        g_config.loadDir = last.c_str();
        m_form->Files().FileOpen1Execute(nullptr);
    }
    win32::SetScriptedAnswers(nullptr);
    EXPECT_EQ(folders, (std::vector<std::string>{m_dir + "pictures/", m_dir + "pictures/"}));
    EXPECT_EQ(std::string(GetCurrentDir().GetData()), std::string(before.GetData()));
}

TEST_F(MainFormFileCommandsTest, TheDialogsBrowserButtonOpensTheBrowserAtTheFolderShownAndLeavesAnOpenOneOpen)
{
    PngFile("shown", "a.png");
    g_config.loadDir = (m_dir + "shown/").c_str();
    win32::SetScriptedAnswers(
        [&](HWND dlg, win32::ModalKind kind) -> std::optional<INT_PTR>
        {
            if (kind != win32::ModalKind::Dialog)
                return std::nullopt;
            for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                if (GetDlgItem(c, OpenDialogEx::IdBrowser))
                    PostMessageA(c, WM_COMMAND, MAKEWPARAM(OpenDialogEx::IdBrowser, BN_CLICKED), 0);
            return std::nullopt;
        });
    for (int round = 0; round < 2; ++round)
    {
        m_form->Files().FileOpen1Execute(nullptr);
        Pump();
        ASSERT_NE(m_form->ImageBrowser, nullptr) << round;
        EXPECT_TRUE(m_form->ImageBrowser->GetVisible()) << round;
        std::string folder = m_form->ImageBrowser->DirTree->GetDirectory().c_str();
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        EXPECT_EQ(folder, m_dir + "shown/") << round;
    }
    win32::SetScriptedAnswers(nullptr);
    EXPECT_TRUE(Names().empty()) << "nothing was opened";
    delete m_form->ImageBrowser;
    m_form->ImageBrowser = nullptr;
}

TEST_F(MainFormFileCommandsTest, CloseClosesTheActiveWindow)
{
    const std::string a = PngFile("p", "a.png");
    const std::string b = PngFile("p", "b.png");
    ASSERT_NE(m_form->Files().OpenFile(GFileName(a.c_str())), nullptr);
    ASSERT_NE(m_form->Files().OpenFile(GFileName(b.c_str())), nullptr);
    m_form->Files().FileClose1Execute(nullptr);
    Pump();
    EXPECT_EQ(Names(), std::vector<std::string>{a});
    m_form->Files().FileClose1Execute(nullptr);
    Pump();
    EXPECT_TRUE(Names().empty());
    // Nothing to close: nothing happens.
    m_form->Files().FileClose1Execute(nullptr);
    EXPECT_EQ(m_form->GetActiveFrame(), nullptr);
}

TEST_F(MainFormFileCommandsTest, TheCloseQueryAsksTheMostRecentlyActiveFirstAndClosesNothingWhenOneRefuses)
{
    const std::string a = PngFile("p", "a.png");
    const std::string c = PngFile("p", "c.png");
    std::vector<std::string> asked;
    const auto addFrame = [&](const char* name, bool refuse)
    {
        auto* picture = new BV::Picture(GPoint(5, 5));
        picture->SetFileName(name);
        auto* frame = new StubbornFrame(picture, m_panel, nullptr);
        frame->refuse = refuse;
        frame->log = &asked;
        m_panel->AddFrame(frame);
        return frame;
    };
    ASSERT_NE(m_form->Files().OpenFile(GFileName(a.c_str())), nullptr);
    StubbornFrame* willing = addFrame("willing", false);
    StubbornFrame* stubborn = addFrame("stubborn", true);
    ASSERT_NE(m_form->Files().OpenFile(GFileName(c.c_str())), nullptr);
    // The order of use differs from the order of opening: willing, c, stubborn, a.
    m_panel->SetActiveFrame(willing);
    ASSERT_EQ(Names(), (std::vector<std::string>{a, "willing", "stubborn", c}));

    EXPECT_FALSE(m_form->QueryClose());
    Pump();
    // Asked the most recently used first, up to the refusal; the refusal leaves every window open.
    EXPECT_EQ(asked, (std::vector<std::string>{"willing", "stubborn"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{a, "willing", "stubborn", c}));
    EXPECT_EQ(stubborn->asked, 1);

    stubborn->refuse = false;
    EXPECT_TRUE(m_form->QueryClose());
    Pump();
    EXPECT_TRUE(Names().empty());
    // Asked once more by the question round, and once as it closes: a real picture window answers
    // that last call from the main window's answered round, this stand-in answers for itself.
    EXPECT_EQ(stubborn->asked, 3);
}

TEST_F(MainFormFileCommandsTest, TheStandardBarsNewAndSaveButtonsRunTheCommands)
{
    const int newDialogs = WhileModal([this] { m_form->ToolBars().NewButton->HandleShortCut(0); },
                                      [](TCustomForm* form)
                                      {
                                          EXPECT_NE(dynamic_cast<TNewDialog*>(form), nullptr);
                                          form->SetModalResult(mrCancel);
                                      });
    EXPECT_EQ(newDialogs, 1);

    const std::string a = PngFile("p", "a.png");
    const std::string original = testenv::ReadFile(a);
    TPicFrame* frame = m_form->Files().OpenFile(GFileName(a.c_str()));
    ASSERT_NE(frame, nullptr);
    *frame->GetPicture()->GetLayer(0)->GetPixels()->GetPixelPtr(0, 0) = 0xFF123456u;
    // "Overwrite" remembered: the Save button writes the file itself without asking.
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    ASSERT_TRUE(ini && ini->WriteInt("MessageDlgResult", "1", 3));
    EXPECT_EQ(WhileModal([this] { m_form->ToolBars().SaveButton->HandleShortCut(0); }, [](TCustomForm*) {}),
              0);
    EXPECT_NE(testenv::ReadFile(a), original);
    EXPECT_FALSE(std::filesystem::exists(m_dir + "p/a_copy.png"));
}

} // namespace
