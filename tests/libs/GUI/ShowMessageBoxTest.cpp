// The program's message boxes: the buttons, icon and caption passed to the platform for each kind,
// each platform answer translated, the application restored and in front first, and the real box
// on the headless display closed with its close button.
#include "ShowMessageBox.h"

#include "GuiTestSupport.h"
#include "Png.h"
#include "TApplication.h"
#include "TestEnv.h"
#include "scripted.h"

#include <cstdio>
#include <string>

namespace
{

// The arguments of the latest box, overwritten by the next one; calls goes on counting across
// them.
struct Shown
{
    int calls = 0;
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
};

// Answers every box with `answer` and notes what it was asked to show.
class ShowMessageBoxTest : public guitest::GuiFixture
{
  protected:
    // From here on ShowMessageBox reaches this handler instead of opening a window, until a test
    // removes it. The earlier handler is kept for TearDown.
    void SetUp() override
    {
        GuiFixture::SetUp();
        SetMessageBoxCaptions("Brovista", "", "");
        m_previous = win32::SetMessageBoxHandler(
            [this](HWND owner, const char* text, const char* caption, UINT type)
            {
                ++m_shown.calls;
                m_shown.owner = owner;
                // The text and caption are copied into strings, so a test can read them after the
                // call has returned.
                m_shown.text = text;
                m_shown.caption = caption;
                m_shown.type = type;
                // Runs after the arguments are noted and before the answer is given, which is when
                // a real box would be open.
                if (m_during)
                    m_during();
                return m_answer;
            });
    }
    // The handler holds this fixture's pointer, so it is replaced before the fixture goes. The
    // application and the captions are cleared too, since they would otherwise carry over into the
    // next test.
    void TearDown() override
    {
        win32::SetMessageBoxHandler(m_previous);
        SetMessageBoxApplication(nullptr);
        SetMessageBoxCaptions("", "", "");
        GuiFixture::TearDown();
    }

    Shown m_shown;
    int m_answer = IDOK;
    // Empty unless a test sets it, and then skipped.
    std::function<void()> m_during;
    win32::MessageBoxHandler m_previous;
};

// The call stays the same and just the platform's answer varies, so a wrong result points to the
// translation.
TEST_F(ShowMessageBoxTest, EveryPlatformAnswerIsTranslated)
{
    const struct
    {
        int platform;
        int result;
    } rows[] = {
        {IDOK, 0},
        {IDCANCEL, 1},
        {IDABORT, 2},
        {IDYES, 3},
        {IDNO, 4},
        {IDCONTINUE, 5},
        {IDIGNORE, 6},
        {IDRETRY, 7},
        {IDTRYAGAIN, 8},
        // Whatever else the platform answers counts as Cancel.
        {IDCLOSE, 1},
        {IDHELP, 1},
        {0, 1},
        {-1, 1},
        {4711, 1},
    };
    for (const auto& row : rows)
    {
        m_answer = row.platform;
        EXPECT_EQ(ShowMessageBox("Question", MsgButtonsYesNoCancel, MsgIconWarning, false, ""), row.result)
            << "platform answer " << row.platform;
    }
    // One box for each row: no answer may make the function ask again or return without asking.
    EXPECT_EQ(m_shown.calls, int(std::size(rows)));
}

TEST_F(ShowMessageBoxTest, ButtonsIconsHelpAndCaptionsByKind)
{
    SetMessageBoxCaptions("Product", "Failure", "Careful");
    const struct
    {
        int buttons;
        UINT set;
    } buttons[] = {
        {0, MB_OK},          {1, MB_OKCANCEL},          {2, MB_RETRYCANCEL}, {3, MB_YESNO},
        {4, MB_YESNOCANCEL}, {5, MB_CANCELTRYCONTINUE}, {6, MB_OK},          {-1, MB_OK},
    };
    // The kinds 6 and -1 lie outside the known ones and must fall back to a single OK button.
    for (const auto& b : buttons)
    {
        // A caption given by the caller wins over the defaults, so "Product" must not appear here.
        ShowMessageBox("t", b.buttons, MsgIconNone, false, "Mine");
        EXPECT_EQ(m_shown.type, b.set) << "buttons kind " << b.buttons;
        EXPECT_EQ(m_shown.caption, "Mine");
    }
    const struct
    {
        int icon;
        UINT type;
        const char* caption;
    } icons[] = {
        {0, 0, "Product"},
        {1, MB_ICONINFORMATION, "Product"},
        {2, MB_ICONWARNING, "Careful"},
        {3, MB_ICONERROR, "Failure"},
        {4, 0, "Product"},
        {-2, 0, "Product"},
    };
    for (const auto& i : icons)
        for (bool help : {false, true})
        {
            // The empty caption asks for the default of the icon's kind: "Careful" for a warning,
            // "Failure" for an error and "Product" for the rest.
            ShowMessageBox("Some text", MsgButtonsOkCancel, i.icon, help, "");
            // Buttons, icon and help are separate bits joined together: a warning with help is 0x1
            // | 0x30 | 0x4000 = 0x4031.
            EXPECT_EQ(m_shown.type, MB_OKCANCEL | i.type | (help ? MB_HELP : 0u)) << "icon kind " << i.icon;
            EXPECT_EQ(m_shown.caption, i.caption) << "icon kind " << i.icon;
            EXPECT_EQ(m_shown.text, "Some text");
        }
}

TEST_F(ShowMessageBoxTest, AnEmptyDefaultCaptionFallsBackToTheInformationCaption)
{
    SetMessageBoxCaptions("Brovista", "", "");
    ShowMessageBox("Overwrite?", MsgButtonsYesNo, MsgIconWarning, false, "");
    EXPECT_EQ(m_shown.caption, "Brovista");
    ShowMessageBox("Broken", MsgButtonsOk, MsgIconError, false, "");
    EXPECT_EQ(m_shown.caption, "Brovista");
}

TEST_F(ShowMessageBoxTest, ShowErrorBoxShowsOneOkButtonWithTheErrorIcon)
{
    m_answer = IDOK;
    EXPECT_EQ(ShowErrorBox("The brush library is missing."), MsgAnswerOk);
    EXPECT_EQ(m_shown.type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(m_shown.caption, "Brovista");
    EXPECT_EQ(m_shown.text, "The brush library is missing.");
    // Once an error caption is set it replaces the fallback seen above.
    SetMessageBoxCaptions("Brovista", "Brovista error", "");
    ShowErrorBox("Again");
    EXPECT_EQ(m_shown.caption, "Brovista error");
}

TEST_F(ShowMessageBoxTest, TheApplicationIsRestoredAndInFrontBeforeTheBoxShows)
{
    // The form starts minimized, so the checks below fail if the box comes up without restoring
    // it.
    ShowWindow(m_host->GetHandle(), SW_MINIMIZE);
    Pump();
    ASSERT_TRUE(IsIconic(m_host->GetHandle()));
    SetMessageBoxApplication(Application);
    bool restored = false;
    bool inFront = false;
    // The window state is read while the box is up, because reading it after the return would not
    // prove the order. The locals are captured by reference, so this may run only within the test.
    m_during = [&]
    {
        restored = !IsIconic(m_host->GetHandle());
        inFront = GetForegroundWindow() == m_host->GetHandle();
    };
    m_answer = IDNO;
    EXPECT_EQ(ShowMessageBox("Save the changes?", MsgButtonsYesNoCancel, MsgIconWarning, false, ""),
              MsgAnswerNo);
    EXPECT_EQ(m_shown.calls, 1);
    EXPECT_TRUE(restored);
    EXPECT_TRUE(inFront);
    EXPECT_EQ(m_shown.owner, m_host->GetHandle()); // the application's box is owned by the active form
}

// The real box: closing it through its window menu's close command answers Cancel.
TEST_F(ShowMessageBoxTest, ClosingTheRealBoxAnswersCancel)
{
    // Without the fixture's handler the call builds a real box, which the scripted answer below
    // then meets.
    win32::SetMessageBoxHandler(nullptr);
    raster::OwnedSurface pixels;
    int asked = 0;
    auto previous = win32::SetScriptedAnswers(
        [&](HWND box, win32::ModalKind kind) -> std::optional<INT_PTR>
        {
            ++asked;
            EXPECT_EQ(kind, win32::ModalKind::MessageBox);
            UpdateWindow(box);
            // The pixels are taken now, after painting, because the box is gone once
            // ShowMessageBox returns.
            pixels = win32::ReadWindowPixels(box);
            // Posted and not sent, so the box handles the command in its message loop after this
            // callback has returned.
            PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
            // No scripted result is given, so the answer has to come from the close command.
            return std::nullopt;
        });
    SetMessageBoxApplication(Application);
    const int answer = ShowMessageBox("Save the changes to \"Beach.jpg\"?", MsgButtonsYesNoCancel,
                                      MsgIconWarning, false, "");
    // The script refers to this test's locals, so it is taken out before they go.
    win32::SetScriptedAnswers(previous);
    EXPECT_EQ(answer, MsgAnswerCancel);
    EXPECT_EQ(asked, 1);
    // A surface that was never filled would stop the test here, before anything is saved.
    ASSERT_GT(pixels.width, 100);
    Save(pixels, "messagebox");
    const std::string file = testenv::MakeScratchDir("msgbox") + "messagebox.png";
    EXPECT_TRUE(display::SavePng(pixels, file, display::PngAlpha::Opaque));
    std::printf("message box: %s\n", file.c_str());
}

} // namespace
