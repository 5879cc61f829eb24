// The folder chooser over the shell's dialog on the headless display, answered by script: the
// title and the dialog's kind, a chosen folder returned with one trailing separator (the root
// too), and cancelling.
#include "GcFolderBrowser.h"

#include "GuiTestSupport.h"
#include "ScopedEnv.h"
#include "TestEnv.h"
#include "scripted.h"

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>

namespace
{

// Each dialog is answered by one script installed in SetUp. A test sets m_select beforehand and
// afterwards reads what the script noted about the dialog.
class GcFolderBrowserTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_scratch = testenv::MakeScratchDir("folders");
        // Parents stand before their children, because mkdir creates one level at a time.
        for (const char* dir : {"home", "home/Desktop", "Trip 2026", "Trip 2026/Day 1"})
            ASSERT_EQ(mkdir((m_scratch + dir).c_str(), 0755), 0) << dir;
        m_home = std::make_unique<testenv::ScopedEnv>("HOME", (m_scratch + "home").c_str());
        m_previous = win32::SetScriptedAnswers(
            [this](HWND dialog, win32::ModalKind kind) -> std::optional<INT_PTR>
            {
                ++m_asked;
                EXPECT_EQ(kind, win32::ModalKind::Dialog);
                char title[256] = "";
                GetWindowTextA(GetDlgItem(dialog, win32::kFolderBrowserTitle), title, sizeof title);
                m_title = title;
                m_resizable = (GetWindowLongPtrA(dialog, GWL_STYLE) & WS_THICKFRAME) != 0;
                m_owner = GetWindow(dialog, GW_OWNER);
                if (!m_select)
                {
                    // The command is posted, not sent, so it is handled once this function has
                    // returned. The empty result leaves the dialog running until that command ends
                    // it.
                    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                    return std::nullopt;
                }
                // This one is sent, so the selection is in place before the posted OK is handled.
                // TRUE says that the last argument is a path string and not an item id list.
                SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(m_select->c_str()));
                PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                return std::nullopt;
            });
    }
    void TearDown() override
    {
        // The script captures this fixture, so it must be uninstalled before the fixture goes.
        win32::SetScriptedAnswers(m_previous);
        m_home.reset();
        GuiFixture::TearDown();
    }

    std::string m_scratch; // ends in "/"
    std::unique_ptr<testenv::ScopedEnv> m_home;
    std::optional<std::string> m_select; // what the user picks; nothing cancels
    int m_asked = 0;
    std::string m_title;
    bool m_resizable = false;
    HWND m_owner = nullptr;
    win32::ScriptedAnswer m_previous;
};

TEST_F(GcFolderBrowserTest, TheChosenFolderComesBackWithOneTrailingSeparator)
{
    // A path without a separator gains one and a path with one keeps it. The root is itself the
    // separator, so it must not become "//".
    const struct
    {
        std::string picked;
        std::string expected;
    } rows[] = {
        {m_scratch + "Trip 2026/Day 1", m_scratch + "Trip 2026/Day 1/"},
        {m_scratch + "Trip 2026/", m_scratch + "Trip 2026/"},
        {"/", "/"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.picked);
        m_select = row.picked;
        GcFolderBrowser browser(m_host->GetHandle(), "Choose the folder to copy the pictures to:");
        // The starting text would show up below if Execute returned true without writing the
        // result.
        GString out("untouched");
        EXPECT_TRUE(browser.Execute(out));
        EXPECT_EQ(std::string(out.GetData()), row.expected);
    }
    // One dialog for each of the three rows.
    EXPECT_EQ(m_asked, 3);
    EXPECT_EQ(m_title, "Choose the folder to copy the pictures to:");
    EXPECT_TRUE(m_resizable); // the new-style dialog
    EXPECT_EQ(m_owner, m_host->GetHandle());
}

TEST_F(GcFolderBrowserTest, CancellingLeavesTheOutputAlone)
{
    // Without a selection the script answers IDCANCEL.
    m_select.reset();
    GcFolderBrowser browser(nullptr, "Pick a folder");
    GString out("/kept/");
    EXPECT_FALSE(browser.Execute(out));
    EXPECT_EQ(std::string(out.GetData()), "/kept/");
    EXPECT_EQ(m_asked, 1);
    EXPECT_EQ(m_title, "Pick a folder");
    // The same chooser can be asked again.
    m_select = m_scratch + "Trip 2026";
    // The output still holds "/kept/" from the cancelled call and is replaced, not appended to.
    EXPECT_TRUE(browser.Execute(out));
    EXPECT_EQ(std::string(out.GetData()), m_scratch + "Trip 2026/");
}

} // namespace
