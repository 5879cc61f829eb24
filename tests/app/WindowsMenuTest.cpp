// The Windows menu of the main window: the list of picture windows with the active one checked,
// choosing one activating it, and the items that show and hide the tool bars and panels, their
// check marks and the choice kept in the default session; the menu's look with two pictures open.
#include "CommandStates.h"
#include "FileCommands.h"
#include "PanelCommands.h"
#include "TMainForm.h"

#include "Core.h"
#include "DefaultSession.h"
#include "GIniFile.h"
#include "GcForm.h"
#include "GcPictureFramePanel.h"
#include "GcStatusBar.h"
#include "GcToolBar.h"
#include "GuiTestSupport.h"
#include "InstallHosts.h"
#include "JpegSkinLoader.h"
#include "MainFormSettings.h"
#include "NcButton.h"
#include "Picture.h"
#include "PixelMemory.h"
#include "ProgramFolders.h"
#include "ScopedEnv.h"
#include "ScratchProgramFolder.h"
#include "SessionSrv.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TEffectParameterDlg.h"
#include "TImageBrowser.h"
#include "TMenuItem.h"
#include "TPicFrame.h"
#include "TestEnv.h"
#include "ToolBarCommands.h"
#include "ToolParamsTb.h"
#include "UnbuiltCommands.h"
#include "WindowsMenu.h"
#include "scripted.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using testenv::SkinsFolder;

// Runs a real main form on the headless display against scratch program and data folders, with a
// skin server and session server of its own. Tests work the menu either by calling Click on an
// item or by injected mouse events with a scripted answer for the popup. The configuration, skin
// colours, skin server, working folder and environment are shared by the whole process, so SetUp
// saves or overrides them and TearDown puts them back.
class WindowsMenuTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_workingFolder = fs::current_path();
        const std::string skins = SkinsFolder();
        // A skip returns from SetUp at once, yet TearDown still runs. Up to here only the base
        // fixture and the working folder are set, so m_skins and m_form are null and TearDown
        // leaves the globals alone.
        if (skins.empty() || !fs::exists(skins + "Main.skin"))
            GTEST_SKIP() << "the generated skin set is not built";
        // The bars read their images from the program's skins, the settings from the user's folder.
        m_programDir.emplace("BROVISTA_PROGRAM_DIR", apptest::MakeScratchProgramFolder("winmenu").c_str());
        m_data.emplace("XDG_DATA_HOME", testenv::MakeScratchDir("winmenudata").c_str());
        fs::create_directories(GetUserDataFolder().GetData());
        testenv::UsePixelMemory();
        // The globals are copied before the skin colours are read and the form is built, and
        // before m_skins is made: a non-null m_skins therefore tells TearDown that both copies are
        // valid.
        m_savedConfig = g_config;
        m_savedColors = g_skinColors;
        g_skinColors.Read(GetSkinsFolder());
        m_skins = std::make_unique<SkinSrv>(GFileName(skins.c_str()));
        m_previousSkins = SkinSrv::GetInstance();
        SkinSrv::SetInstance(m_skins.get());
        Core::SetSessionSrv(&m_sessions);
        InstallHosts();
        // Picture windows open side by side, so that two of them show.
        std::unique_ptr<GIniFile> ini(OpenUserIni());
        ASSERT_TRUE(ini);
        ASSERT_TRUE(ini->WriteInt("Frames", "Maximize", 0));
        ini.reset();

        // The form is constructed once folders, skins, sessions and hosts are in place. m_form
        // owns it; the global MainForm is a second, non-owning pointer that has to be set and
        // cleared by hand.
        m_form = std::make_unique<TMainForm>(nullptr, MainFormServices{});
        MainForm = m_form.get();
        ASSERT_TRUE(m_form->RestoreToolBarLayout());
        m_form->Show();
        Pump();
        m_form->SetBounds(0, 0, 820, 600);
        Pump();
    }
    // Takes things down in reverse: the form goes first, while the hosts, sessions and skins it
    // was built with still exist. The environment overrides end only after that.
    void TearDown() override
    {
        if (m_form)
        {
            // Cleared before the form is destroyed, so the global does not point at a
            // half-destroyed or deleted form.
            MainForm = nullptr;
            m_form.reset();
        }
        RemoveHosts();
        // Core holds the address of m_sessions, a member that dies with the fixture, so the
        // pointer must not outlive this test.
        Core::SetSessionSrv(nullptr);
        if (m_skins)
        {
            // The previous skin server is made current again before m_skins is reset below;
            // otherwise the current instance would be a deleted object.
            SkinSrv::SetInstance(m_previousSkins);
            g_config = m_savedConfig;
            g_skinColors = m_savedColors;
        }
        m_skins.reset();
        m_data.reset();
        m_programDir.reset();
        fs::current_path(m_workingFolder);
        GuiFixture::TearDown();
    }

    // Null when the default session is missing or of another class, which is why the toggle test
    // asserts it before reading visibilities.
    BV::DefaultSession* Session() const
    {
        return dynamic_cast<BV::DefaultSession*>(m_sessions.GetDefaultSession());
    }
    // A missing item is recorded as a failure under its name, but the test carries on with null;
    // Checked and PictureList therefore test the pointer before using it.
    TMenuItem* Find(const char* name) const
    {
        TMenuItem* item = m_form->FindMenuItem(name);
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
    // Refreshes the menu first, because a check mark is brought up to date when the menu is
    // updated and not at the moment a panel is shown. A missing item counts as unchecked.
    bool Checked(const char* name) const
    {
        m_form->Windows().UpdateWindowsMenu();
        TMenuItem* item = Find(name);
        return item && item->GetChecked();
    }
    // Makes a blank picture of the given size and merely labels it with the name, so the paths
    // used by the tests need not exist. Messages are pumped before returning, so that callers can
    // look at the new window's activation.
    TPicFrame* Open(const char* name, int width, int height)
    {
        auto* picture = new BV::Picture(GPoint(width, height));
        picture->SetFileName(name);
        TPicFrame* frame = m_form->Files().OpenPictureWindow(picture);
        EXPECT_NE(frame, nullptr) << name;
        Pump();
        return frame;
    }
    struct ListEntry
    {
        std::string caption;
        bool checked;
        // The defaulted comparison lets whole lists be compared at once, covering order, captions
        // and check marks together.
        bool operator==(const ListEntry&) const = default;
    };
    std::vector<ListEntry> PictureList() const
    {
        m_form->Windows().UpdateWindowsMenu();
        std::vector<ListEntry> entries;
        TMenuItem* list = Find("PicWinsMI");
        for (int i = 0; list && i < list->GetCount(); ++i)
            entries.push_back({list->GetItem(i)->GetCaption().c_str(), list->GetItem(i)->GetChecked()});
        return entries;
    }

    // Clicks the Windows button of the menu bar; the scripted answers see the popup.
    void DropWindowsMenu()
    {
        RECT form{};
        GetWindowRect(m_form->GetHandle(), &form);
        // The Windows button is found by position, the eighth in the bar. Adding or moving a menu
        // button before it means changing this index; at() throws if there are too few.
        const NcButton* button = m_form->GetMenuButtons().at(7);
        // Button offsets count from the window's outer corner, so the sum is a screen position at
        // the button's middle: a window at 0 with a button at 300, 60 wide, is clicked at x 330.
        const int x = form.left + button->left + button->width / 2;
        const int y = form.top + button->top + button->height / 2;
        m_display->InjectMouseMove(x, y);
        Pump();
        m_display->InjectButton(x, y, 1, true);
        Pump();
        m_display->InjectButton(x, y, 1, false);
        Pump();
    }
    // Chooses the item from the Windows menu dropped from the bar, as the user does.
    void ChooseFromWindowsMenu(TMenuItem* item)
    {
        ASSERT_NE(item, nullptr);
        ChooseFromWindowsMenu([item] { return item; });
    }
    // The item as the menu has it once dropped: opening the menu makes the picture list anew.
    void ChooseFromWindowsMenu(const std::function<TMenuItem*()>& item)
    {
        // Counts the modal requests during the click. Zero would mean that no menu opened, more
        // than one that something else asked as well; either fails the check at the end.
        int asked = 0;
        win32::SetScriptedAnswers(
            [&](HWND, win32::ModalKind) -> std::optional<INT_PTR>
            {
                ++asked;
                // Looked up inside the answer, when the menu is already open. A pointer to a
                // picture entry taken earlier could belong to a list that has since been replaced.
                TMenuItem* chosen = item();
                // The answer stands for the user's choice: the item's command number, or 0 for a
                // menu closed without choosing.
                return static_cast<INT_PTR>(chosen ? chosen->GetCommand() : 0);
            });
        DropWindowsMenu();
        // The script captures locals of this method by reference, so it must be removed before
        // they go out of scope.
        win32::SetScriptedAnswers(nullptr);
        EXPECT_EQ(asked, 1) << "the menu dropped";
    }

    fs::path m_workingFolder;
    // Optional, so that the override begins in SetUp and can be ended at a chosen point in
    // TearDown.
    std::optional<testenv::ScopedEnv> m_programDir;
    std::optional<testenv::ScopedEnv> m_data;
    MainFormSettings m_savedConfig;
    SkinColors m_savedColors;
    JpegSkinLoader m_loader;
    std::unique_ptr<SkinSrv> m_skins;
    SkinSrv* m_previousSkins = nullptr;
    BV::SessionSrv m_sessions;
    std::unique_ptr<TMainForm> m_form;
};

TEST_F(WindowsMenuTest, AFirstStartChecksTheBarsBrowserAndStatusBarButNotTheSidePanels)
{
    for (const char* name : {"ToolsToolBarMI", "ToolParamsMI", "StandardToolBarMI", "ZoomToolBarMI",
                             "PanelsToolBarMI", "OneClickToolBarMI", "EffectsToolBarMI", "StatusBarMI"})
        EXPECT_TRUE(Checked(name)) << name;
    EXPECT_TRUE(m_form->StatusBar->IsVisible());
    for (const char* name : {"ObjectManagerTwMI", "BrushTwMI", "EffectTwMI", "BrowserItem"})
        EXPECT_FALSE(Checked(name)) << name;
    EXPECT_FALSE(m_form->ObjectManagerPanel->IsVisible());
    EXPECT_FALSE(m_form->BrushPanel->IsVisible());
    // Shown by another road, a panel gets its check mark when the menu opens next.
    m_form->BrushPanel->Show();
    EXPECT_TRUE(Checked("BrushTwMI"));
    m_form->EffectParamsPanel->Show();
    EXPECT_TRUE(Checked("EffectTwMI"));
}

TEST_F(WindowsMenuTest, EveryToggleFlipsItsBarOrPanelAndKeepsTheChoiceInTheDefaultSession)
{
    ASSERT_NE(Session(), nullptr);
    struct Case
    {
        const char* item;
        GcComponent* control;
        // The key of the control in the session's visibility map. It has to match the number the
        // toggle stores, or the count check below finds no entry.
        BV::ControlID id;
    };
    const Case cases[] = {
        {"StandardToolBarMI", m_form->ToolBars().StandardToolBar, 30},
        {"ZoomToolBarMI", m_form->ToolBars().ZoomToolBar, 31},
        {"PanelsToolBarMI", m_form->ToolBars().PanelsToolBar, 32},
        {"OneClickToolBarMI", m_form->ToolBars().OneClickToolBar, 33},
        {"EffectsToolBarMI", m_form->ToolBars().EffectsToolBar, 34},
        {"ToolsToolBarMI", m_form->ToolBars().ToolsToolBar, 35},
        {"ObjectManagerTwMI", m_form->ObjectManagerPanel, 38},
        {"StatusBarMI", m_form->StatusBar, 41},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        const bool before = c.control->IsVisible();
        // Two clicks per item, there and back: a bar visible at the start is expected hidden, then
        // visible; the object manager, hidden at the start, goes the other way. Each control thus
        // ends as it began, which the checks after the loop rely on.
        for (const bool expected : {!before, before})
        {
            Find(c.item)->Click();
            EXPECT_EQ(c.control->IsVisible(), expected);
            EXPECT_EQ(Checked(c.item), expected);
            // Checked apart from the value, to show that the click stored an entry and the value
            // is not just an answer for an unknown id.
            EXPECT_EQ(Session()->GetControlVisibilityMap().count(c.id), 1u);
            EXPECT_EQ(Session()->GetControlVisible(c.id), expected);
            // The sessions agree with the click: the next refresh leaves the control as it is.
            m_form->States().UpdateCommandStates(nullptr, false);
            EXPECT_EQ(c.control->IsVisible(), expected);
        }
    }
    // The others are untouched by one toggle.
    Find("ZoomToolBarMI")->Click();
    EXPECT_FALSE(m_form->ToolBars().ZoomToolBar->IsVisible());
    EXPECT_TRUE(m_form->ToolBars().StandardToolBar->IsVisible());
    EXPECT_TRUE(m_form->ToolBars().ToolsToolBar->IsVisible());
    EXPECT_TRUE(Session()->GetControlVisible(30));
}

TEST_F(WindowsMenuTest, AHiddenBarGivesItsRoomToThePictureArea)
{
    const int top = m_form->FramePanel->GetTop();
    const int left = m_form->FramePanel->GetLeft();
    Find("StandardToolBarMI")->Click();
    Find("ZoomToolBarMI")->Click();
    Find("PanelsToolBarMI")->Click();
    Find("OneClickToolBarMI")->Click();
    Find("EffectsToolBarMI")->Click();
    Find("ToolsToolBarMI")->Click();
    Pump();
    // Only the direction of the move is checked, so the test does not depend on the sizes of the
    // bars.
    EXPECT_LT(m_form->FramePanel->GetTop(), top);
    EXPECT_LT(m_form->FramePanel->GetLeft(), left);
}

TEST_F(WindowsMenuTest, HidingTheObjectManagerStopsItShowingByItself)
{
    EXPECT_TRUE(m_form->Panels().AutoShowObjectManager);
    Find("ObjectManagerTwMI")->Click();
    EXPECT_TRUE(m_form->ObjectManagerPanel->IsVisible());
    EXPECT_TRUE(m_form->Panels().AutoShowObjectManager) << "showing it keeps the automatic showing";
    // Hiding is what clears the automatic showing. Over the three clicks the flag reads true,
    // false, false: showing the panel again does not restore it.
    Find("ObjectManagerTwMI")->Click();
    EXPECT_FALSE(m_form->ObjectManagerPanel->IsVisible());
    EXPECT_FALSE(m_form->Panels().AutoShowObjectManager);
    Find("ObjectManagerTwMI")->Click();
    EXPECT_TRUE(m_form->ObjectManagerPanel->IsVisible());
    EXPECT_FALSE(m_form->Panels().AutoShowObjectManager) << "for the rest of the run";
}

TEST_F(WindowsMenuTest, ThePictureBrowserWindowIsMadeOnFirstUseAndToggles)
{
    // Opening the menu refreshes its items but must not create the browser; the first click on its
    // item does.
    m_form->States().WindowsMIClick(nullptr);
    ASSERT_EQ(m_form->ImageBrowser, nullptr);
    for (const bool expected : {true, false, true})
    {
        Find("BrowserItem")->Click();
        ASSERT_NE(m_form->ImageBrowser, nullptr);
        EXPECT_EQ(m_form->ImageBrowser->GetVisible(), expected);
        m_form->States().WindowsMIClick(nullptr);
        EXPECT_EQ(Checked("BrowserItem"), expected);
        EXPECT_EQ(Session()->GetControlVisibilityMap().count(43), 1u);
        EXPECT_EQ(Session()->GetControlVisible(43), expected);
    }
    TImageBrowser* first = m_form->ImageBrowser;
    Find("BrowserItem")->Click();
    EXPECT_EQ(m_form->ImageBrowser, first) << "one browser per run";
    // The test deletes the browser itself and clears the form's pointer, so the form is not left
    // with a dangling one when TearDown destroys it.
    delete m_form->ImageBrowser;
    m_form->ImageBrowser = nullptr;
}

TEST_F(WindowsMenuTest, ThePictureListFollowsTheOpenWindowsWithTheActiveOneChecked)
{
    EXPECT_TRUE(PictureList().empty());
    TPicFrame* beach = Open("/photos/beach.jpg", 64, 48);
    TPicFrame* tom = Open("/photos/Tom & Jerry.png", 40, 40);
    TPicFrame* city = Open("/photos/city.png", 30, 50);
    // In the area's order, the one opened last active; "&" stays a character, no access key.
    const std::vector<ListEntry> three = {
        {"/photos/beach.jpg", false}, {"/photos/Tom && Jerry.png", false}, {"/photos/city.png", true}};
    EXPECT_EQ(PictureList(), three);
    EXPECT_EQ(PictureList(), three) << "built anew, not added to";

    // Choosing an item makes its window the active one, and its picture the active picture.
    TMenuItem* list = Find("PicWinsMI");
    ASSERT_EQ(list->GetCount(), 3);
    list->GetItem(0)->Click();
    EXPECT_EQ(m_form->FramePanel->GetActiveFrame(), beach);
    EXPECT_EQ(m_form->GetActiveFrame(), beach);
    EXPECT_EQ(m_form->GetActivePicture(), beach->GetPicture());
    EXPECT_EQ(PictureList(), (std::vector<ListEntry>{{"/photos/beach.jpg", true},
                                                     {"/photos/Tom && Jerry.png", false},
                                                     {"/photos/city.png", false}}));

    // An item left from before a window closed does nothing; nor does one without a window. (The
    // list itself is made anew at every refresh of the states, so an item like it is made here.)
    ASSERT_EQ(list->GetCount(), 3);
    // The tag carries the window's address as a SkinForm pointer. The cast to that base matters,
    // since a base's address can differ from that of the whole object.
    ASSERT_EQ(list->GetItem(1)->GetTag(), reinterpret_cast<intptr_t>(static_cast<SkinForm*>(tom)));
    TMenuItem stale(nullptr);
    stale.SetTag(list->GetItem(1)->GetTag());
    stale.OnClick = [this](TObject* sender) { m_form->Windows().PicWinsItemClick(sender); };
    tom->CloseWindow();
    Pump();
    ASSERT_EQ(m_form->FramePanel->GetFrameCount(), 2);
    // Taken after the close, which may itself have moved the activation, so the two clicks below
    // are measured against the settled state.
    const auto active = m_form->FramePanel->GetActiveFrame();
    stale.Click();
    EXPECT_EQ(m_form->FramePanel->GetActiveFrame(), active);
    TMenuItem empty(nullptr);
    empty.OnClick = [this](TObject* sender) { m_form->Windows().PicWinsItemClick(sender); };
    empty.Click();
    EXPECT_EQ(m_form->FramePanel->GetActiveFrame(), active);
    EXPECT_EQ(PictureList().size(), 2u);
    // PictureList has just rebuilt the entries: with beach, tom, city reduced to beach, city,
    // index 1 now means city. The parent item in list stays the same throughout; its children are
    // what gets replaced.
    list->GetItem(1)->Click();
    EXPECT_EQ(m_form->GetActiveFrame(), city);
}

TEST_F(WindowsMenuTest, AnActiveWindowDeletedWithAnotherOpenHandsOverTheActivation)
{
    TPicFrame* first = Open("/photos/one.png", 20, 20);
    TPicFrame* second = Open("/photos/two.png", 20, 20);
    ASSERT_EQ(m_form->GetActiveFrame(), second);
    // Destroyed directly instead of through CloseWindow, so the picture area must drop the window
    // and pick a new active one from the destruction alone.
    delete second;
    Pump();
    EXPECT_EQ(m_form->FramePanel->GetFrameCount(), 1);
    EXPECT_EQ(m_form->FramePanel->GetActiveFrame(), first);
    EXPECT_EQ(PictureList(), (std::vector<ListEntry>{{"/photos/one.png", true}}));
}

TEST_F(WindowsMenuTest, ChosenFromTheMenuBarTheItemsDoTheirWork)
{
    TPicFrame* beach = Open("/photos/beach.jpg", 20, 20);
    Open("/photos/city.png", 20, 20);
    // The city window was opened last and is active, so choosing entry 0 has to change something
    // to pass.
    ChooseFromWindowsMenu([this] { return Find("PicWinsMI")->GetItem(0); });
    EXPECT_EQ(m_form->GetActiveFrame(), beach);

    struct Case
    {
        const char* item;
        GcComponent* control;
    };
    for (const Case& c :
         {Case{"StatusBarMI", m_form->StatusBar}, Case{"ToolsToolBarMI", m_form->ToolBars().ToolsToolBar},
          Case{"ObjectManagerTwMI", m_form->ObjectManagerPanel}})
    {
        SCOPED_TRACE(c.item);
        const bool before = c.control->IsVisible();
        ChooseFromWindowsMenu(Find(c.item));
        EXPECT_EQ(c.control->IsVisible(), !before);
    }
}

// The window's pixels with the Windows menu dropped from its bar and the picture list open beside
// its first item, as the headless display would show them together.
TEST_F(WindowsMenuTest, TheMenuWithTwoPictureWindows)
{
    TPicFrame* beach = Open("/photos/beach.jpg", 160, 120);
    Open("/photos/harbour.png", 120, 160);
    m_form->FramePanel->SetActiveFrame(beach);
    m_form->Windows().UpdateWindowsMenu();
    Pump();

    RECT form{};
    GetWindowRect(m_form->GetHandle(), &form);
    raster::OwnedSurface shot;
    int popups = 0;
    std::vector<RECT> shown;
    // Copies a popup into the screenshot, turning screen positions into window positions by
    // subtracting the form's corner and cutting off what passes the right or bottom edge. It also
    // notes the popup's rectangle for the checks at the end.
    const auto paste = [&](HWND window)
    {
        RECT r{};
        GetWindowRect(window, &r);
        shown.push_back(r);
        const raster::OwnedSurface menu = win32::ReadWindowPixels(window);
        for (int y = 0; y < menu.height && r.top - form.top + y < shot.height; ++y)
            for (int x = 0; x < menu.width && r.left - form.left + x < shot.width; ++x)
                shot.Row(r.top - form.top + y)[r.left - form.left + x] = menu.Row(y)[x];
        return r;
    };
    HMENU pictures = Find("PicWinsMI")->GetHandle();
    win32::SetScriptedAnswers(
        [&](HWND window, win32::ModalKind) -> std::optional<INT_PTR>
        {
            // The script is entered twice, one call inside the other: the first answer photographs
            // the window, pastes the Windows menu and then opens the picture list, whose own
            // request arrives as the second call before the first returns.
            if (++popups == 1)
            {
                shot = win32::ReadWindowPixels(m_form->GetHandle());
                const RECT r = paste(window);
                // The picture list opens at the first item's right, as a hovered submenu does.
                TrackPopupMenuEx(pictures, TPM_RECURSE, r.right - 2, r.top + 2, m_form->GetHandle(), nullptr);
            }
            else
                paste(window);
            // Chooses nothing, so both menus close without changing the form and the later plain
            // picture differs from the shot by the popups.
            return 0;
        });
    DropWindowsMenu();
    win32::SetScriptedAnswers(nullptr);
    // Must hold before the checks below, which index both rectangles and read the shot taken in
    // the first call.
    ASSERT_EQ(popups, 2) << "the Windows menu and its picture list";
    Save(shot, "windows-menu-two-pictures");
    ASSERT_EQ(shot.width, 820);
    // Both popups cover the window where they opened: the list beside the menu, not over it.
    const raster::OwnedSurface plain = win32::ReadWindowPixels(m_form->GetHandle());
    ASSERT_EQ(shown.size(), 2u);
    // The list was opened two pixels inside the menu's right edge, and the same two pixels are
    // allowed here.
    EXPECT_GE(shown[1].left, shown[0].right - 2);
    for (const RECT& r : shown)
    {
        int differing = 0;
        for (int y = r.top - form.top; y < r.bottom - form.top && y < shot.height; ++y)
            for (int x = r.left - form.left; x < r.right - form.left && x < shot.width; ++x)
                differing += PixelAt(shot, x, y) != PixelAt(plain, x, y);
        // More than a quarter of the popup's area must differ from the bare window: for one of 200
        // by 100 pixels, over 5000 of 20000. Some pixels may match by chance, so full coverage is
        // not demanded.
        EXPECT_GT(differing, (r.right - r.left) * (r.bottom - r.top) / 4);
    }
}

} // namespace
