// The main window's tool-window commands remembered in the default session, full-screen view, a tool
// form embedded in place of the picture area, and Ctrl+Tab through the picture windows.
#include "CommandStates.h"
#include "FileCommands.h"
#include "MainFormFixture.h"

#include "GcForm.h"
#include "GcStatusBar.h"
#include "GcToolBar.h"
#include "PaintToolModeDlg.h"
#include "PanelCommands.h"
#include "Png.h"
#include "ShortCut.h"
#include "TForm.h"
#include "TMenuItem.h"
#include "TPicFrame.h"
#include "ToolBarCommands.h"
#include "ToolParamsTb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Drives the main window through its panel, full-screen, embedding and Ctrl+Tab commands and reads
// back the state of its components. Each test builds its own window with MakeForm, issues commands
// through menu items, Panels() or HandleShortCut, and compares what is on show with what the
// default session has stored. Several toggles are followed by a command-state refresh, because a
// refresh sets visibility from the sessions again and would undo a choice that had not been
// stored. Where sizes or pixels matter, Pump runs first so that layout and painting have caught
// up.
class MainFormPanelsTest : public mainformtest::MainFormFixture
{
};

TEST_F(MainFormPanelsTest, ToolWindowCommandsToggleAndAreRememberedAcrossRefreshes)
{
    TMainForm& form = MakeForm(10, 10, 800, 560);
    struct Case
    {
        // The name is looked up with FindMenuItem, member is the component the item toggles, and
        // control is the number under which the default session keeps the choice.
        const char* item;
        GcComponent* member;
        unsigned char control;
        bool shownAtFirst;
    };
    // The two cases start from opposite states, so a first hide and a first show are both covered.
    for (const Case& c :
         {Case{"ToolParamsMI", form.ToolParamsBar, 36, true}, Case{"BrushTwMI", form.BrushPanel, 37, false}})
    {
        SCOPED_TRACE(c.item);
        TMenuItem* item = form.FindMenuItem(c.item);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(c.member->IsVisible(), c.shownAtFirst);
        // The first click flips the start state and the second brings it back: false then true for
        // ToolParamsMI, true then false for BrushTwMI.
        for (bool shown : {!c.shownAtFirst, c.shownAtFirst})
        {
            item->Click();
            EXPECT_EQ(c.member->IsVisible(), shown);
            // GetControlVisible alone does not tell whether its answer comes from a stored entry,
            // so the entry itself is looked for as well.
            ASSERT_EQ(Default()->GetControlVisibilityMap().count(c.control), 1u);
            EXPECT_EQ(Default()->GetControlVisible(c.control), shown);
            // The sessions' next answer is the user's choice.
            form.States().UpdateCommandStates(nullptr, false);
            EXPECT_EQ(c.member->IsVisible(), shown);
        }
    }
}

// The paint panels' brush button runs the Windows menu's toggle of the Brush panel, remembered as
// the menu item's choice is.
TEST_F(MainFormPanelsTest, ThePaintPanelsBrushButtonTogglesTheBrushPanel)
{
    TMainForm& form = MakeForm(10, 10, 800, 560);
    // Both arguments are null and the form is not handed over, so the button's click has to find
    // the main window by itself.
    PaintToolModeDlg panel(nullptr, nullptr);
    ASSERT_FALSE(form.BrushPanel->IsVisible());
    // Starting from hidden, three clicks show, hide and show the panel. It is left visible, which
    // is why the direct ToggleBrushForm call after the loop must hide it.
    for (bool shown : {true, false, true})
    {
        panel.OnBrushDlgClicked(panel.GetBrushDlgButton());
        EXPECT_EQ(form.BrushPanel->IsVisible(), shown);
        // 37 is the number the BrushTwMI menu item stores its choice under, so button and menu
        // share one remembered value.
        EXPECT_EQ(Default()->GetControlVisible(37), shown);
    }
    form.ToggleBrushForm();
    EXPECT_FALSE(form.BrushPanel->IsVisible());
}

TEST_F(MainFormPanelsTest, OpeningTheObjectManagerStoresItAsVisible)
{
    TMainForm& form = MakeForm(10, 10, 800, 560);
    ASSERT_FALSE(form.ObjectManagerPanel->IsVisible());
    form.Panels().ShowObjectManager();
    EXPECT_TRUE(form.ObjectManagerPanel->IsVisible());
    EXPECT_TRUE(Default()->GetControlVisible(38));
    // If only the component had been shown and the session not told, this refresh would hide the
    // panel again.
    form.States().UpdateCommandStates(nullptr, false);
    EXPECT_TRUE(form.ObjectManagerPanel->IsVisible());
}

TEST_F(MainFormPanelsTest, FullScreenFillsTheScreenWithoutFrameOrStatusBarAndGivesBackTheWindow)
{
    // The work area leaves out the taskbar. A maximised window may reach past its edges by the
    // width of its frame, so the edges are compared with "at most" and "at least" rather than for
    // equality.
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    // The window is maximised during full screen whichever way it began, so leaving must remember
    // the earlier state; both beginnings are tried.
    for (bool maximized : {false, true})
    {
        SCOPED_TRACE(maximized ? "from maximised" : "from normal");
        TMainForm& form = MakeForm(10, 10, 800, 560);
        form.Show();
        if (maximized)
            form.Maximize();
        Pump();
        ASSERT_EQ(form.IsMaximized(), maximized);
        // Taken after Pump, when showing and maximising have settled. These are the values
        // LeaveFullScreen has to bring back.
        const GRect before = form.GetBoundsRect();
        const GRect framed = form.GetFrameMargins();
        ASSERT_GT(framed.top, 0) << "title and menu bar";
        ASSERT_TRUE(form.StatusBar->IsVisible());

        form.Panels().EnterFullScreen();
        Pump();
        EXPECT_TRUE(m_sessions.HasSession(BV::Session::TypeFullScreen));
        EXPECT_TRUE(form.Panels().IsFullScreen());
        EXPECT_TRUE(form.IsMaximized());
        EXPECT_EQ(form.GetFrameMargins().top, 0) << "no title or menu bar";
        // The whole work area, as a maximised window takes it.
        EXPECT_LE(form.GetLeft(), work.left);
        EXPECT_LE(form.GetTop(), work.top);
        EXPECT_GE(form.GetLeft() + form.GetWidth(), work.right);
        EXPECT_GE(form.GetTop() + form.GetHeight(), work.bottom);
        EXPECT_FALSE(form.StatusBar->IsVisible());
        // The root panel fills what the frame gave up.
        EXPECT_EQ(form.RootPanel->GetWidth(), form.GetSkinClientWidth());
        EXPECT_EQ(form.RootPanel->GetHeight(), form.GetSkinClientHeight());
        if (!maximized)
            Save(win32::ReadWindowPixels(form.GetHandle()), "main-window-full-screen");
        // Entering again must not stack a second session: the count stays at two, the default
        // session and the full-screen one.
        form.Panels().EnterFullScreen();
        EXPECT_EQ(m_sessions.GetSessionCount(), 2) << "one full-screen session at a time";

        form.Panels().LeaveFullScreen();
        Pump();
        EXPECT_FALSE(m_sessions.HasSession(BV::Session::TypeFullScreen));
        EXPECT_FALSE(form.Panels().IsFullScreen());
        EXPECT_EQ(form.IsMaximized(), maximized);
        EXPECT_EQ(form.GetFrameMargins().top, framed.top);
        EXPECT_EQ(form.GetBoundsRect(), before);
        EXPECT_TRUE(form.StatusBar->IsVisible());
        // 41 is the status bar's control number. The full-screen session hides the bar without
        // writing to the stored visibility, so nothing has to be put back there.
        EXPECT_TRUE(Default()->GetControlVisible(41)) << "the user's choice was never touched";
        if (!maximized)
            Save(win32::ReadWindowPixels(form.GetHandle()), "main-window-after-full-screen");
        // Leaving once more, with no full-screen session open, must be harmless.
        form.Panels().LeaveFullScreen();
        CloseForm();
    }
}

TEST_F(MainFormPanelsTest, AnEmbeddedFormTakesThePictureAreaAndGoesBackToItsOwner)
{
    TMainForm& form = MakeForm(10, 10, 800, 560);
    form.Show();
    // The zoom bar is there for a picture.
    ASSERT_NE(form.Files().OpenPictureWindow(new BV::Picture(GPoint(10, 10))), nullptr);
    form.States().UpdateCommandStates(form.GetActiveFrame(), false);
    Pump();
    // Remembered before embedding: the embedded form is measured against it, and the area must
    // have this size again after the release.
    const GPoint area = form.Panels().GetPictureAreaSize();
    EXPECT_EQ(area, GPoint(form.FramePanel->GetWidth(), form.FramePanel->GetHeight()));
    ASSERT_GT(area.x, 300);
    ASSERT_TRUE(form.ToolBars().ZoomToolBar->IsEnabled());

    // The test keeps ownership; embedding only borrows the form, so it has to be detached again
    // before it is deleted.
    auto tool = std::make_unique<TForm>(nullptr, 0);
    tool->SetBorderStyle(bsNone);
    // Blue-green-red in the form's colour, red-green-blue on the screen.
    tool->SetColor(static_cast<TColor>(0x306090));
    form.Panels().EmbedForm(tool.get());
    Pump();
    ASSERT_NE(form.Panels().GetEmbeddedForm(), nullptr);
    EXPECT_EQ(form.Panels().GetEmbeddedForm()->GetParent(), form.RootPanel);
    EXPECT_EQ(form.Panels().GetEmbeddedForm()->GetLayoutPosition(), 4);
    EXPECT_FALSE(form.FramePanel->IsVisible());
    EXPECT_FALSE(form.ToolBars().ZoomToolBar->IsEnabled());
    // It takes the picture area's place.
    EXPECT_EQ(form.Panels().GetEmbeddedForm()->GetWidth(), area.x);
    EXPECT_EQ(form.Panels().GetEmbeddedForm()->GetHeight(), area.y);
    EXPECT_EQ(tool->GetWidth(), area.x);
    EXPECT_TRUE(tool->GetVisible());
    EXPECT_TRUE(IsWindowVisible(tool->GetHandle()));
    // A refresh meanwhile keeps the zoom bar disabled.
    form.States().UpdateCommandStates(nullptr, false);
    EXPECT_FALSE(form.ToolBars().ZoomToolBar->IsEnabled());
    Pump();
    const raster::OwnedSurface shot = win32::ReadWindowPixels(form.GetHandle());
    Save(shot, "main-window-embedded-form");
    const GRect margins = form.GetFrameMargins();
    const GRect place = form.Panels().GetEmbeddedForm()->GetBoundsRect();
    // The shot includes the window's frame, so the client position is shifted by the frame
    // margins. The form's colour 0x306090 holds blue 0x30, green 0x60 and red 0x90, which reads
    // 0x906030 in the screen's order.
    EXPECT_EQ(PixelAt(shot, margins.left + place.left + place.GetWidth() / 2,
                      margins.top + place.top + place.GetHeight() / 2),
              0x906030u);

    // A second form waits for the first.
    TForm other(nullptr, 0);
    // EmbedForm gives no result to check, so the refusal of the second form is seen from the first
    // one still being in place.
    GcForm* embedded = form.Panels().GetEmbeddedForm();
    form.Panels().EmbedForm(&other);
    EXPECT_EQ(form.Panels().GetEmbeddedForm(), embedded);

    form.Panels().ReleaseEmbeddedForm();
    Pump();
    EXPECT_EQ(form.Panels().GetEmbeddedForm(), nullptr);
    EXPECT_TRUE(form.FramePanel->IsVisible());
    EXPECT_TRUE(form.ToolBars().ZoomToolBar->IsEnabled());
    EXPECT_EQ(tool->GetParent(), nullptr) << "the caller's form is left to the caller";
    EXPECT_EQ(form.Panels().GetPictureAreaSize(), area);
    // A release with nothing embedded must do nothing. The form can then be deleted while the main
    // window lives on.
    form.Panels().ReleaseEmbeddedForm();
    tool.reset();
}

TEST_F(MainFormPanelsTest, CtrlTabStepsThroughThePictureWindowsAndIsAlwaysHandled)
{
    TShiftState ctrl;
    ctrl << ssCtrl;
    TShiftState ctrlShift = ctrl;
    ctrlShift << ssShift;
    // ShortCut packs the key and its modifiers into one 16-bit value, the form in which
    // HandleShortCut takes them.
    const uint16_t next = ShortCut(VK_TAB, ctrl);
    const uint16_t previous = ShortCut(VK_TAB, ctrlShift);

    TMainForm& form = MakeForm(10, 10, 800, 560);
    form.Show();
    // There is nothing to step to yet, but the key still counts as taken.
    EXPECT_TRUE(form.HandleShortCut(next)) << "handled with no picture window";
    EXPECT_TRUE(form.HandleShortCut(previous));
    EXPECT_FALSE(form.HandleShortCut(ShortCut(VK_TAB, TShiftState()))) << "other keys are not the window's";
    EXPECT_FALSE(form.HandleShortCut(ShortCut('T', ctrl)));

    TPicFrame* only = form.Files().OpenPictureWindow(new BV::Picture(GPoint(10, 10)));
    ASSERT_NE(only, nullptr);
    // With one window the step wraps round to that same window.
    EXPECT_TRUE(form.HandleShortCut(next));
    EXPECT_EQ(form.FramePanel->GetActiveFrame(), only);

    TPicFrame* second = form.Files().OpenPictureWindow(new BV::Picture(GPoint(10, 10)));
    TPicFrame* third = form.Files().OpenPictureWindow(new BV::Picture(GPoint(10, 10)));
    ASSERT_EQ(form.FramePanel->GetActiveFrame(), third);
    const std::vector<TPicFrame*> frames = {only, second, third};
    // The steps below rely on the frames being kept in the order they were opened, so that order
    // is asserted first.
    ASSERT_EQ(
        std::vector<SkinForm*>(form.FramePanel->GetFrames().begin(), form.FramePanel->GetFrames().end()),
        std::vector<SkinForm*>(frames.begin(), frames.end()));
    // From the third window, forward wraps to the first; back from the first wraps to the third,
    // and back again gives the second.
    EXPECT_TRUE(form.HandleShortCut(next));
    EXPECT_EQ(form.FramePanel->GetActiveFrame(), only) << "after the last comes the first";
    EXPECT_EQ(form.GetActiveFrame(), only);
    EXPECT_TRUE(form.HandleShortCut(previous));
    EXPECT_EQ(form.FramePanel->GetActiveFrame(), third);
    EXPECT_TRUE(form.HandleShortCut(previous));
    EXPECT_EQ(form.FramePanel->GetActiveFrame(), second);
}

} // namespace
