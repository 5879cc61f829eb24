// The main window's commands and controls follow the sessions on the session stack: menu items,
// tool-bar buttons, tool bars and panels; a refresh for the last closing window of a layout picture
// ends the program half a second later; the picture browser hidden by a session stays hidden.
#include "CommandStates.h"
#include "FileCommands.h"
#include "MainFormFixture.h"

#include "CropModalSession.h"
#include "CropToolMode.h"
#include "CtColorChooser.h"
#include "DVDLayoutAlphaPicture.h"
#include "DVDLayoutBackgroundPicture.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "GcButton.h"
#include "GcButtonGroup.h"
#include "GcForm.h"
#include "GcIconPopupButton.h"
#include "GcStatusBar.h"
#include "GcToolBar.h"
#include "NcGcButton.h"
#include "PanelCommands.h"
#include "PlainToolMode.h"
#include "Png.h"
#include "TForm.h"
#include "TMenuItem.h"
#include "TPicFrame.h"
#include "ToolBarCommands.h"
#include "ToolModeSrv.h"
#include "ToolParamsTb.h"
#include "UnbuiltCommands.h"
#include "VantorPicture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using mainformtest::BlockingSession;

// Puts sessions on the session stack that disable commands or hide controls, and checks that the
// main window's menus, buttons, bars and panels follow. A BlockingSession takes two sets, the
// command numbers it disables and the control numbers it hides. Starting or ending a session is
// expected to refresh the window without further calls, while direct calls to UpdateCommandStates
// try a refresh for a particular window or for one about to close. The derived fixtures add a tool
// service and keys pressed with Ctrl to the same set-up.
class MainFormStatesTest : public mainformtest::MainFormFixture
{
  protected:
    // The sessions' rules as they hold once every command is built.
    UnbuiltCommands::AllBuiltScope m_allBuilt;

    TMenuItem* Item(const char* name) const
    {
        TMenuItem* item = m_form->FindMenuItem(name);
        // The function returns a value, so it cannot use ASSERT. An unknown name is reported here
        // by name, and null is still returned to the caller.
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
};

TEST_F(MainFormStatesTest, ASessionDisablingCommandsAndHidingControlsRulesMenusButtonsAndPanels)
{
    // The effects menu is built from the effect service.
    EffectSrv effects(GetLibraryEffects());
    // The service has to be in place while MakeForm runs, since that is when the effects menu is
    // filled.
    Core::SetEffectSrv(&effects);
    TMainForm& form = MakeForm(10, 10, 800, 560);
    // Taken out again at once: effects is a local object and is gone before the fixture closes the
    // window.
    Core::SetEffectSrv(nullptr);
    ASSERT_NE(form.PluginMenuItem, nullptr);
    // The effect items are not looked up by name; the first one is reached by its index in the
    // menu that also holds the plug-in item.
    TMenuItem* firstEffect = form.PluginMenuItem->GetParent()->GetItem(form.EffectsMenuFirst);
    form.Show();
    // Without a picture the default session keeps saving and zooming disabled, and the "everything
    // on" checks below would fail.
    ASSERT_NE(form.Files().OpenPictureWindow(new BV::Picture(GPoint(40, 30))), nullptr);
    ASSERT_NE(form.GetActivePicture(), nullptr);
    form.Panels().ShowObjectManager();
    form.States().UpdateCommandStates(form.GetActiveFrame(), false);
    Pump();

    // Each top-level menu's items, by the command the menu opens them with.
    struct MenuCase
    {
        const char* menu;
        const char* item; // none: an effects menu item found by its command
        int command;
    };
    const auto find = [&](const MenuCase& c) {
        // Only the two effects entries have no name: command 99 stands for the plug-in item and
        // the other, 98, for the first effect.
        return c.item ? Item(c.item) : c.command == 99 ? form.PluginMenuItem : firstEffect;
    };
    const std::vector<MenuCase> menuCases = {
        {"FileMI", "FileOpenItem", 45},   {"FileMI", "FileSaveAsItem", 51},
        {"EditMI", "CutItem", 63},        {"PictureMI", "HistogramItem", 73},
        {"LayerMI", "ObjCreateItem", 75}, {"SelectionMI", "MaskLoadItem", 95},
        {"ViewMI", "ZoomInItem", 100},    {"ViewMI", "FullScreenItem", 107},
        {"WindowsMI", "BrushTwMI", 120},  {"WindowsMI", "StatusBarMI", 123},
        {"TasksMI", "OpenTutorMI", 124},  {"TasksMI", "Tutor01MI", 125},
        {"EffectsMI", nullptr, 98},       {"EffectsMI", nullptr, 99},
    };
    // The tool bars and their buttons by command, the bars and panels by control.
    struct ControlCase
    {
        const char* name;
        GcComponent* control;
        // A command number in commandCases but a control number in visibilityCases. These go into
        // separate sets, because a session answers for commands and for controls separately.
        int id;
    };
    const std::vector<ControlCase> commandCases = {
        {"open button", form.ToolBars().OpenButton, 1},
        {"save button", form.ToolBars().SaveButton, 3},
        {"crop button", form.ToolBars().CropButton, 16},
        {"colour chooser", form.ToolBars().ColorChooser, 27},
        {"tools bar", form.ToolBars().ToolsToolBar, 35},
        {"one-click bar", form.ToolBars().OneClickToolBar, 33},
        {"tool-option bar", form.ToolParamsBar, 36},
    };
    const std::vector<ControlCase> visibilityCases = {
        {"standard bar", form.ToolBars().StandardToolBar, 30},
        {"effects bar", form.ToolBars().EffectsToolBar, 34},
        {"brush panel", form.BrushPanel, 37},
        {"object manager", form.ObjectManagerPanel, 38},
        {"status bar", form.StatusBar, 41},
    };
    // Gathered from the tables, so the session blocks exactly what the tables check. A new row is
    // covered without a second list to maintain.
    std::set<int> commands;
    for (const MenuCase& c : menuCases)
        commands.insert(c.command);
    for (const ControlCase& c : commandCases)
        commands.insert(c.id);
    std::set<int> controls;
    for (const ControlCase& c : visibilityCases)
        controls.insert(c.id);

    // Everything on before the session; the brush panel is hidden by the user's default choice.
    for (const MenuCase& c : menuCases)
        EXPECT_TRUE(find(c)->GetEnabled()) << (c.item ? c.item : "effects item");
    for (const ControlCase& c : commandCases)
        EXPECT_TRUE(c.control->IsEnabled()) << c.name;
    // The object manager has been opened above, and this toggle shows the brush panel, so all five
    // controls are visible and their hiding can be observed.
    form.Panels().BrushTwMIClick(nullptr);
    for (const ControlCase& c : visibilityCases)
        EXPECT_TRUE(c.control->IsVisible()) << c.name;
    EXPECT_TRUE(form.ToolBars().ZoomToolBar->IsEnabled()) << "a command the session leaves alone";

    // No UpdateCommandStates call follows the start of the session: the window has to hear of it
    // through the session stack.
    auto* session = new BlockingSession(commands, controls);
    ASSERT_TRUE(m_sessions.StartSession(session));
    for (const MenuCase& c : menuCases)
        EXPECT_FALSE(find(c)->GetEnabled()) << (c.item ? c.item : "effects item");
    for (const ControlCase& c : commandCases)
        EXPECT_FALSE(c.control->IsEnabled()) << c.name;
    for (const ControlCase& c : visibilityCases)
        EXPECT_FALSE(c.control->IsVisible()) << c.name;
    EXPECT_TRUE(form.ToolBars().ZoomToolBar->IsEnabled());
    EXPECT_TRUE(form.ToolBars().ZoomToolBar->IsVisible());
    EXPECT_TRUE(Item("FileNewItem")->GetEnabled()) << "a menu command the session leaves alone";

    // Each menu sets its items again as it opens.
    for (const MenuCase& c : menuCases)
    {
        // Enabled by hand against the session's rule, so that only the menu's opening can disable
        // it again. Without this step the item would already be off and the click would prove
        // nothing.
        find(c)->SetEnabled(true);
        Item(c.menu)->Click();
        EXPECT_FALSE(find(c)->GetEnabled())
            << c.menu << " opening sets " << (c.item ? c.item : "effects item");
    }
    const raster::OwnedSurface shot = win32::ReadWindowPixels(form.GetHandle());
    Save(shot, "main-window-blocked");

    // Ending the session must bring everything back without a direct refresh. That includes the
    // brush panel and the object manager, which the user opened and the session only covered.
    ASSERT_TRUE(m_sessions.EndSession(session));
    for (const MenuCase& c : menuCases)
        EXPECT_TRUE(find(c)->GetEnabled()) << (c.item ? c.item : "effects item");
    for (const ControlCase& c : commandCases)
        EXPECT_TRUE(c.control->IsEnabled()) << c.name;
    for (const ControlCase& c : visibilityCases)
        EXPECT_TRUE(c.control->IsVisible()) << c.name;
}

TEST_F(MainFormStatesTest, TheDefaultSessionsPictureRulesReachTheMenusWhenAWindowIsActivated)
{
    TMainForm& form = MakeForm(10, 10, 800, 560);
    // The default session's own rules: a picture is needed to save, not to open.
    EXPECT_TRUE(Item("FileOpenItem")->GetEnabled());
    EXPECT_FALSE(Item("FileSaveItem")->GetEnabled());
    EXPECT_FALSE(Item("ZoomInItem")->GetEnabled());
    EXPECT_FALSE(form.ToolBars().SaveButton->IsEnabled());
    EXPECT_TRUE(form.ToolBars().OpenButton->IsEnabled());
    // The new window's activation refreshes the commands.
    ASSERT_NE(form.Files().OpenPictureWindow(new BV::Picture(GPoint(20, 20))), nullptr);
    EXPECT_TRUE(Item("FileSaveItem")->GetEnabled());
    EXPECT_TRUE(Item("ZoomInItem")->GetEnabled());
    EXPECT_TRUE(form.ToolBars().SaveButton->IsEnabled());
}

TEST_F(MainFormStatesTest, ARefreshBeforeThePanelsExistChangesNothing)
{
    // The last argument leaves the tool-bar layout unrestored, the state in which refreshes are
    // held back until RestoreToolBarLayout is called.
    TMainForm& form = MakeForm(10, 10, 800, 560, false);
    Item("FileOpenItem")->SetEnabled(true);
    // Command 1 is the open button and 45 the open menu item; control 30 is the standard bar and
    // 41 the status bar.
    auto* session = new BlockingSession({1, 45}, {30, 41});
    ASSERT_TRUE(m_sessions.StartSession(session));
    form.States().UpdateCommandStates(nullptr, false);
    // Neither the start of the session nor the direct call may count as a refresh yet.
    EXPECT_EQ(form.States().GetSessionRefreshCount(), 0);
    EXPECT_TRUE(form.ToolBars().OpenButton->IsEnabled());
    EXPECT_TRUE(form.States().IsCommandButtonEnabled(1));
    EXPECT_TRUE(Item("FileOpenItem")->GetEnabled()) << "the menus wait for the layout too";
    EXPECT_TRUE(form.ToolBars().StandardToolBar->IsVisible());
    // Once the layout is finished the next refresh applies the session.
    ASSERT_TRUE(form.RestoreToolBarLayout());
    // Nothing calls for a refresh between restoring the layout and this check, so the restore
    // itself has to apply the session that was started earlier.
    EXPECT_FALSE(form.ToolBars().OpenButton->IsEnabled());
    EXPECT_FALSE(Item("FileOpenItem")->GetEnabled());
    EXPECT_FALSE(form.ToolBars().StandardToolBar->IsVisible());
    EXPECT_FALSE(form.StatusBar->IsVisible());
}

// The refresh the reactions give for a window that is about to close.
TEST_F(MainFormStatesTest, TheLastWindowOfALayoutPictureEndsTheProgramHalfASecondLater)
{
    struct Case
    {
        const char* name;
        // A function rather than a picture, so that each picture is created only when its own
        // window is opened.
        std::function<BV::Picture*()> make;
        int otherWindows;
        bool closes;
    };
    const auto plain = [] { return new BV::Picture(GPoint(16, 16)); };
    // Two conditions must meet before the program ends: the picture is of a layout kind and its
    // window is the last one. The plain picture fails the first, the layout picture among three
    // the second.
    const std::vector<Case> cases = {
        {"plain picture", plain, 0, false},
        {"layout picture",
         [plain] { return new DVDLayoutAlphaPicture(*std::unique_ptr<BV::Picture>(plain())); }, 0, true},
        {"layout background",
         [plain]
         {
             // Both pictures are deleted when the lambda returns, while the new picture receives
             // them by reference; it must not depend on them afterwards.
             std::unique_ptr<BV::Picture> source(plain()), overlay(plain());
             return new DVDLayoutBackgroundPicture(*source, *overlay);
         },
         0, true},
        {"sibling picture", [] { return new BV::VantorPicture(GPoint(16, 16), GString("Vantor")); }, 0, true},
        {"layout picture among three",
         [plain] { return new DVDLayoutAlphaPicture(*std::unique_ptr<BV::Picture>(plain())); }, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TMainForm& form = MakeForm(10, 10, 700, 500);
        form.Show();
        Pump();
        // The other windows are opened first, so the closing one is the last opened and therefore
        // active.
        for (int i = 0; i < c.otherWindows; ++i)
            ASSERT_NE(form.Files().OpenPictureWindow(plain()), nullptr);
        TPicFrame* closing = form.Files().OpenPictureWindow(c.make());
        ASSERT_NE(closing, nullptr);
        ASSERT_EQ(form.GetActiveFrame(), closing);

        // The flag says that the given window is about to close. It is not closed here, so it is
        // still among the open windows when the rule for the last one is applied.
        form.States().UpdateCommandStates(closing, true);
        EXPECT_EQ(form.CloseTimer.IsRunning(), c.closes);
        // Time is moved by hand through the fixture's clock: 400 ms stays short of half a second,
        // and another 150 makes 550 and passes it.
        m_clock.Advance(400);
        Pump();
        EXPECT_TRUE(form.IsVisible()) << "not before half a second";
        m_clock.Advance(150);
        Pump();
        EXPECT_EQ(form.IsVisible(), !c.closes);
        m_clock.Advance(1000);
        Pump();
        EXPECT_EQ(form.IsVisible(), !c.closes) << "closed once, not reopened";
        CloseForm();
    }
}

TEST_F(MainFormStatesTest, ClosingOneOfSeveralWindowsLeavesEveryStateAsItWas)
{
    for (int windows : {3, 1})
    {
        SCOPED_TRACE(windows);
        TMainForm& form = MakeForm(10, 10, 700, 500);
        TPicFrame* closing = nullptr;
        for (int i = 0; i < windows; ++i)
            closing = form.Files().OpenPictureWindow(new BV::Picture(GPoint(16, 16)));
        ASSERT_NE(closing, nullptr);
        // A session the window has not heard of yet.
        MainForm = nullptr;
        // While MainForm is null the start of this session does not reach the window, so its
        // buttons and bars still show the old states. The pointer is put back afterwards, leaving
        // the refresh below as the first to see the session.
        auto* session = new BlockingSession({1, 16}, {30});
        ASSERT_TRUE(m_sessions.StartSession(session));
        MainForm = &form;
        // Opening the windows may already have caused refreshes, so the count is compared with
        // this value and not with zero.
        const int refreshes = form.States().GetSessionRefreshCount();

        form.States().UpdateCommandStates(closing, true);
        // Several windows: the states stay; the last one: the window counts as gone and they follow.
        const bool followed = windows == 1;
        // With three windows the refresh is skipped and the count stands still. With one it rises
        // by exactly one, and commands 1 and 16 and control 30 follow the session.
        EXPECT_EQ(form.States().GetSessionRefreshCount(), refreshes + (followed ? 1 : 0));
        EXPECT_EQ(form.ToolBars().OpenButton->IsEnabled(), !followed);
        EXPECT_EQ(form.ToolBars().CropButton->IsEnabled(), !followed);
        EXPECT_EQ(form.ToolBars().StandardToolBar->IsVisible(), !followed);
        EXPECT_FALSE(form.CloseTimer.IsRunning()) << "a plain picture starts no timer";
        CloseForm();
    }
}

TEST_F(MainFormStatesTest, APictureBrowserHiddenByASessionStaysHiddenAfterItEnds)
{
    TMainForm& form = MakeForm(10, 10, 700, 500);
    TForm browser(nullptr, 0);
    browser.SetBounds(20, 20, 200, 150);
    browser.Show();
    // The window knows its browser only through this pointer, so a plain form is enough to play
    // the part.
    form.PictureBrowserWindow = &browser;

    // A session hiding something else leaves the browser alone.
    auto* other = new BlockingSession({}, {30});
    ASSERT_TRUE(m_sessions.StartSession(other));
    EXPECT_TRUE(browser.GetVisible());
    ASSERT_TRUE(m_sessions.EndSession(other));
    EXPECT_TRUE(browser.GetVisible());

    // 43 is the picture browser's control number. Unlike the bars and panels, which return when a
    // session ends, a hidden browser is stored as hidden in the default session and so stays away.
    auto* hiding = new BlockingSession({}, {43});
    ASSERT_TRUE(m_sessions.StartSession(hiding));
    EXPECT_FALSE(browser.GetVisible());
    ASSERT_TRUE(m_sessions.EndSession(hiding));
    EXPECT_FALSE(browser.GetVisible()) << "the user's choice now says hidden";
    ASSERT_NE(Default(), nullptr);
    EXPECT_EQ(Default()->GetControlVisibilityMap().count(43), 1u);
    EXPECT_FALSE(Default()->GetControlVisible(43));
    // The browser is a local object that ends with the test, before the fixture closes the main
    // window, so the window must not be left pointing at it.
    form.PictureBrowserWindow = nullptr;
}

// The main window with every tool of the tools bar in its tool service.
class MainFormToolsTest : public MainFormStatesTest
{
  protected:
    void TearDown() override
    {
        // The base goes first because it closes the window; the tool service stays registered
        // until that is done.
        MainFormStatesTest::TearDown();
        Core::SetToolModeSrv(nullptr);
    }
    // Outlives the window, which the base's tear-down closes.
    ToolModeSrv tools;
};

TEST_F(MainFormToolsTest, WhileACropIsOpenNoToolButtonOrToolKeySwitchesTheTool)
{
    // The crop tool the real one.
    auto* crop = new CropToolMode();
    tools.AddMode(crop);
    // Simple modes fill the other ids, so a key or button that got through would really change the
    // current mode and be noticed, not fail for want of a mode to switch to.
    for (ToolModeId id : {1, 3, 9, 11, 12, 13, 14, 15, 16, 100, 101, 102, 103, 104, 105, 106, 107})
        tools.AddMode(new testenv::PlainToolMode(id, ToolMode::GroupObject));
    for (ToolModeId id : {4, 5, 6, 7, 8})
        tools.AddMode(new testenv::PlainToolMode(id, ToolMode::GroupSelection));
    Core::SetToolModeSrv(&tools);
    // The window's services and the global pointer must name the same object, and both are set
    // before MakeForm creates the window.
    m_formServices.tools = &tools;
    TMainForm& form = MakeForm(10, 10, 800, 560);
    form.Show();
    SetActiveWindow(form.GetHandle());
    TPicFrame* frame = form.Files().OpenPictureWindow(new BV::Picture(GPoint(40, 30)));
    ASSERT_NE(frame, nullptr);
    Pump();
    Core::SetToolMode(CropToolMode::kId, false);
    // The crop tool is current from here on; the checks below compare against it to show that
    // nothing switched.
    ASSERT_EQ(tools.GetCurrentModeId(), CropToolMode::kId);

    // The tool keys, as the window's short-cut handling gets them; whether one was taken.
    const char keys[] = {'V', 'R', 'E', 'L', 'M', 'U', 'Y', 'C', 'H', 'T', 'A', 'W',
                         'S', 'N', 'D', 'Q', 'K', 'F', 'G', 'B', 'P', 'I', 'Z'};
    const auto press = [&form](char key)
    {
        // The message is built by hand and given straight to IsShortCut, so the answer tells
        // whether the window took the key.
        TWMKey message{WM_KEYDOWN, static_cast<WORD>(key), 0, 0};
        return form.IsShortCut(message);
    };
    const std::vector<GcButton*> buttons = form.ToolBars().ToolButtonGroup->GetMembers();
    // Fifteen buttons go with the fifteen commands 12 to 26 that are checked once the crop is
    // open.
    ASSERT_EQ(buttons.size(), 15u);
    for (GcButton* button : buttons)
        ASSERT_TRUE(button->IsEnabled());

    BV::Picture* picture = frame->GetPicture();
    crop->SetCropRect(GRect(5, 5, 20, 20));
    // The modal session is pushed on the picture and not on the session stack, yet the window's
    // tool commands must follow it. The crop rectangle is set first and lies inside the 40 by 30
    // picture.
    ASSERT_TRUE(picture->PushModalSession(new CropModalSession(picture, crop)));
    Pump();
    for (int command = 12; command <= 26; ++command)
        EXPECT_FALSE(form.States().IsCommandButtonEnabled(static_cast<unsigned char>(command))) << command;
    for (GcButton* button : buttons)
        EXPECT_FALSE(button->IsEnabled()) << button->GetName().GetData();
    for (const char key : keys)
    {
        // Both the answer and the current mode are checked, since a key could be reported as not
        // taken and still have switched the tool.
        EXPECT_FALSE(press(key)) << key;
        EXPECT_EQ(tools.GetCurrentModeId(), CropToolMode::kId) << key;
    }
    // Nor does a click on any of them.
    const auto click = [this](GcComponent* button)
    {
        // The middle of the button in screen coordinates. The move, the press and the release are
        // each followed by Pump, so one is handled before the next arrives.
        const GPoint p = button->ClientToScreen(GPoint(button->GetWidth() / 2, button->GetHeight() / 2));
        m_display->InjectMouseMove(p.x, p.y);
        Pump();
        m_display->InjectButton(p.x, p.y, 1, true);
        Pump();
        m_display->InjectButton(p.x, p.y, 1, false);
        Pump();
    };
    for (GcButton* button : buttons)
    {
        click(button);
        EXPECT_EQ(tools.GetCurrentModeId(), CropToolMode::kId) << button->GetName().GetData();
    }
    const raster::OwnedSurface shot = win32::ReadWindowPixels(form.GetHandle());
    Save(shot, "main-window-crop-open");

    // Dropped: the buttons and keys work again, and the picture is as it was.
    ASSERT_TRUE(picture->PopModalSession(BV::Picture::PopCancel));
    Pump();
    // Had the crop been applied, the picture would now measure 15 by 15, from 20 - 5 on each side.
    EXPECT_EQ(picture->GetSize(), GPoint(40, 30));
    for (GcButton* button : buttons)
        EXPECT_TRUE(button->IsEnabled());
    EXPECT_TRUE(press('V'));
    EXPECT_EQ(tools.GetCurrentModeId(), 1);
    // Besides showing that the button works again, this proves that the click helper does reach a
    // button, which gives the refusals above their meaning.
    click(form.ToolBars().CropButton);
    EXPECT_EQ(tools.GetCurrentModeId(), CropToolMode::kId);
}

} // namespace

// Reuses the session fixture for the short cuts the main window handles itself, adding a key press
// made while Ctrl is held on the display.
class MainFormShortCutTest : public MainFormStatesTest
{
  protected:
    // The key with Ctrl held, through the window's short-cut handling; whether it was handled.
    bool PressCtrl(UINT vk)
    {
        // The key message carries no modifiers, so Ctrl has to be down on the display, and pumped
        // through, before the window is asked.
        m_display->InjectKey(VK_CONTROL, true);
        Pump();
        TWMKey message{WM_KEYDOWN, static_cast<WORD>(vk), 0, 0};
        const bool handled = m_form->IsShortCut(message);
        // Released before returning, or Ctrl would still be held for whatever input comes next.
        m_display->InjectKey(VK_CONTROL, false);
        Pump();
        return handled;
    }
};

TEST_F(MainFormShortCutTest, TheWindowsShortCutsAndChildButtonsFollowTheirCommandAndControl)
{
    TMainForm& form = MakeForm(10, 10, 800, 560);
    form.Show();
    SetActiveWindow(form.GetHandle());
    TPicFrame* first = form.Files().OpenPictureWindow(new BV::Picture(GPoint(10, 10)));
    TPicFrame* second = form.Files().OpenPictureWindow(new BV::Picture(GPoint(10, 10)));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The close and restore buttons for a picture window are on show in the main window's frame
    // while that picture window is maximised.
    second->Maximize();
    Pump();
    ASSERT_TRUE(form.IsChildMaximized());
    auto* close = form.GetButtons().GetChildCloseButton();
    auto* restore = form.GetButtons().GetChildRestoreButton();
    ASSERT_NE(close, nullptr);
    ASSERT_NE(restore, nullptr);
    EXPECT_TRUE(close->visible);
    EXPECT_TRUE(restore->visible);
    ASSERT_EQ(form.FramePanel->GetActiveFrame(), second);
    // The second window is the last of two, so the step wraps round to the first.
    EXPECT_TRUE(PressCtrl(VK_TAB));
    EXPECT_EQ(form.FramePanel->GetActiveFrame(), first);

    // The session disables command 129, which governs the window's short cuts, and hides control
    // 128, which governs the two child buttons.
    auto* session = new BlockingSession({129}, {128});
    ASSERT_TRUE(m_sessions.StartSession(session));
    EXPECT_FALSE(close->visible);
    EXPECT_FALSE(restore->visible);
    EXPECT_FALSE(PressCtrl(VK_TAB)) << "the window's short cuts are off";
    // The key was refused, so the active window must not have moved either.
    EXPECT_EQ(form.FramePanel->GetActiveFrame(), first);

    ASSERT_TRUE(m_sessions.EndSession(session));
    // With the command allowed again the same key is handled and steps from the first window to
    // the second.
    EXPECT_TRUE(PressCtrl(VK_TAB));
    EXPECT_EQ(form.FramePanel->GetActiveFrame(), second);
}
