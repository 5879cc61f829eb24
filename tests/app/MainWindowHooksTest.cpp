// The main window, the console and the message boxes as the core and the picture model reach them
// through the hooks that the program fills in: the session-state refresh and full screen of the
// session service, the close question of a modal session, the console lines.
#include "CommandStates.h"
#include "Core.h"
#include "CoreHost.h"
#include "DefaultSession.h"
#include "EffectModalSession.h"
#include "FullScreenSession.h"
#include "PanelCommands.h"
#include "SessionServices.h"
#include "TConsole.h"
#include "UndoTestSupport.h"
#include "msgbox.h"

#include <gtest/gtest.h>

using namespace sessiontest;
using BV::Picture;
using BV::SessionSrv;

namespace
{

// Checks that changes made through the session service, a picture's modal stack and the core's
// hooks arrive at the window, the message box and the console. The tests put their own objects
// into the globals MainForm and Console, act only on the core or picture side, and then read the
// result from the window's states, the message handler or the console's lines. SessionSrvTest
// installs its own session service in Core for each test and takes it out afterwards.
class SessionSrvTest : public ::testing::Test
{
  protected:
    void SetUp() override { Core::SetSessionSrv(&m_sessions); }
    void TearDown() override { Core::SetSessionSrv(nullptr); }

    SessionSrv m_sessions;
};

TEST_F(SessionSrvTest, TheMainWindowFollowsEveryChangeOfTheStack)
{
    UsePixelMemory();
    TMainForm form(nullptr, MainFormServices{});
    // As after the start-up: the refresh does nothing before the layout is finished.
    form.LayoutReady = true;
    MainForm = &form;
    BV::Picture picture(GPoint(8, 8));
    form.SetActivePicture(&picture);

    ASSERT_TRUE(m_sessions.StartSession(new BV::DefaultSession()));
    // Each change of the stack costs exactly one refresh: start, add and remove give 1, 2 and 3,
    // and the start and end of full screen bring the count to 5 below.
    EXPECT_EQ(form.States().GetSessionRefreshCount(), 1);
    EXPECT_TRUE(form.States().IsCommandButtonEnabled(0));
    EXPECT_FALSE(form.States().IsControlShown(39));

    // This session lives on the stack, so it goes in by address and must be removed before the
    // scope ends. Command 0 is off only while it is on top, and control 39 is shown only then.
    EffectModalSession effect(&picture, picture.GetLayer(0), false, kInvertId, -1);
    m_sessions.AddSession(&effect);
    EXPECT_EQ(form.States().GetSessionRefreshCount(), 2);
    EXPECT_FALSE(form.States().IsCommandButtonEnabled(0));
    EXPECT_TRUE(form.States().IsControlShown(39));
    EXPECT_FALSE(form.States().IsControlShown(43));

    m_sessions.RemoveSession(&effect);
    EXPECT_EQ(form.States().GetSessionRefreshCount(), 3);
    EXPECT_TRUE(form.States().IsCommandButtonEnabled(0));
    EXPECT_FALSE(form.States().IsControlShown(39));

    auto* fullScreen = new BV::FullScreenSession();
    ASSERT_TRUE(m_sessions.StartSession(fullScreen));
    EXPECT_FALSE(form.States().IsControlShown(41));
    ASSERT_TRUE(m_sessions.EndSession(fullScreen));
    EXPECT_TRUE(form.States().IsControlShown(41));
    EXPECT_EQ(form.States().GetSessionRefreshCount(), 5);
    // The picture is declared after the window and so is destroyed before it; the window has to
    // let go of it first.
    form.SetActivePicture(nullptr);
    MainForm = nullptr;
}

TEST_F(SessionSrvTest, FullScreenRestoresTheWindowState)
{
    TMainForm form(nullptr, MainFormServices{});
    MainForm = &form;
    form.SetSkinWindowState(1);
    auto* session = new BV::FullScreenSession();
    ASSERT_TRUE(m_sessions.StartSession(session));
    EXPECT_TRUE(form.Panels().IsFullScreen());
    // Changed during full screen on purpose: reading 1 at the end proves that the state from
    // before the start is put back, not the latest one.
    form.SetSkinWindowState(0);
    ASSERT_TRUE(m_sessions.EndSession(session));
    EXPECT_FALSE(form.Panels().IsFullScreen());
    EXPECT_EQ(form.GetSkinWindowState(), 1);
    MainForm = nullptr;
}

class UndoTest : public ::testing::Test
{
  protected:
    void SetUp() override { UsePixelMemory(); }
    void TearDown() override { Core::SetSessionSrv(nullptr); }
};

using undotest::MakePicture;
using undotest::TestSession;

TEST_F(UndoTest, PopAskShowsTheCloseQuestion)
{
    std::unique_ptr<Picture> picture(MakePicture(GPoint(16, 16), {}, 5));
    ASSERT_TRUE(picture->PushDefaultModalSession());
    struct Case
    {
        int button;
        bool popped;
        bool committed;
    };
    // Cancel leaves the session on the stack, while Yes and No both take it off. The default
    // session pushed above stays underneath in every case.
    for (const Case& c : {Case{IDCANCEL, false, false}, Case{IDYES, true, true}, Case{IDNO, true, false}})
    {
        TestSession* session = new TestSession(picture.get(), BV::Session::TypeCropModal);
        session->question = "Crop?";
        ASSERT_TRUE(picture->PushModalSession(session));
        UINT shownType = 0;
        std::string shownText;
        win32::SetMessageBoxHandler(
            [&](HWND, const char* text, const char*, UINT type)
            {
                shownType = type;
                shownText = text;
                return c.button;
            });
        EXPECT_EQ(picture->PopModalSession(Picture::PopAsk), c.popped);
        win32::SetMessageBoxHandler(nullptr);
        EXPECT_EQ(shownText, "Crop?");
        // The button set and the icon share one type value, so each is masked out before it is
        // compared.
        EXPECT_EQ(shownType & MB_TYPEMASK, MB_YESNOCANCEL);
        EXPECT_EQ(shownType & MB_ICONMASK, MB_ICONWARNING);
        // After Cancel two sessions are still stacked. Popping this one brings the count back to
        // 1, so the next case starts from the same stack.
        if (!c.popped)
        {
            EXPECT_FALSE(session->finished);
            ASSERT_TRUE(picture->PopModalSession(Picture::PopCancel));
        }
        EXPECT_EQ(picture->GetModalSessionCount(), 1);
    }
    // Without a question the session commits without asking.
    bool committed = false;
    TestSession* quiet = new TestSession(picture.get(), BV::Session::TypeCropModal);
    quiet->onFinish = [&](bool commit, bool) -> PictureAction*
    {
        committed = commit;
        return nullptr;
    };
    ASSERT_TRUE(picture->PushModalSession(quiet));
    ASSERT_TRUE(picture->PopModalSession(Picture::PopAsk));
    EXPECT_TRUE(committed);
}

TEST(TConsole, EveryLineGetsTheRunningCounter)
{
    TConsole console(nullptr);
    Console = &console;
    g_coreHost.ConsoleLine(GString("first"));
    g_coreHost.ConsoleLine(GString("second"));
    Console = nullptr;
    // The counter starts at zero, is padded to four digits and rises by one with each line.
    ASSERT_EQ(console.GetLines().size(), 2u);
    EXPECT_EQ(std::string(console.GetLines()[0].GetData()), "[0000] first");
    EXPECT_EQ(std::string(console.GetLines()[1].GetData()), "[0001] second");
}

} // namespace
