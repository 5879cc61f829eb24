// The main window as the start-up builds it: its container tree before and after the layout is
// finished, the cursors, dropped files and requests of other instances reaching it, its look with
// the real skins; and the start-up itself failing with one message and a non-zero exit.
#include "CommandStates.h"
#include "FileCommands.h"
#include "PanelCommands.h"
#include "PictureMenuCommands.h"
#include "TMainForm.h"

#include "ColorVCL.h"
#include "Core.h"
#include "DefaultSession.h"
#include "Exception.h"
#include "ForwardCommandLine.h"
#include "GIniFile.h"
#include "GModule.h"
#include "GcButton.h"
#include "GcMainToolBarPanel.h"
#include "GcPictureFramePanel.h"
#include "GcStatusBar.h"
#include "GcToolBarPanel.h"
#include "GcToolWinPanel.h"
#include "GcUniBrowser.h"
#include "GuiTestSupport.h"
#include "IPCInfo.h"
#include "InstallHosts.h"
#include "JpegSkinLoader.h"
#include "MainFormSettings.h"
#include "PeerProcess.h"
#include "Picture.h"
#include "Png.h"
#include "ProgramFolders.h"
#include "ScopedEnv.h"
#include "SessionSrv.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TAboutBox.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TEffectParameterDlg.h"
#include "THistogrammDialog.h"
#include "TImage.h"
#include "TNervDialog.h"
#include "TPanel.h"
#include "TScreen.h"
#include "TemplateEditorPicture.h"
#include "TestEnv.h"
#include "ToolParamsTb.h"
#include "Tutor.h"
#include "UndoTestSupport.h"
#include "WinMain.h"
#include "ZoomToolModeDlg.h"
#include "dropfiles.h"
#include "ipc.h"
#include "msgbox.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using testenv::SkinsFolder;

// Builds the real main window on the GUI fixture's display and checks it from its bare container
// tree to the settings it writes on closing. The fixture gives each test a fresh data folder, a
// session service and the program's hooks. A typical test therefore writes settings first,
// constructs the window, sets MainForm, finishes the layout with RestoreToolBarLayout, shows the
// window and pumps messages before it measures anything. Where a second program or a whole run of
// WinMain is needed, a child process does the work and answers with text lines or a packed result.
class MainWindowTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // Remembered before any window exists, because TearDown has to come back to this folder.
        m_folder = fs::current_path();
        // Has to come before the next line: GetUserDataFolder follows this variable, so the
        // settings of a test land in a scratch folder and not in those of the user running it.
        m_data.emplace("XDG_DATA_HOME", testenv::MakeScratchDir("mainwindowdata").c_str());
        fs::create_directories(GetUserDataFolder().GetData());
        Core::SetSessionSrv(&m_sessions);
        // The session service reaches the main window through the program's hooks.
        InstallHosts();
    }
    void TearDown() override
    {
        // The hooks go first, while the objects they lead to are still set. The message handler is
        // reset as well, since handlers here capture locals of the test by reference and those are
        // gone by now.
        RemoveHosts();
        MainForm = nullptr;
        Core::SetSessionSrv(nullptr);
        win32::SetMessageBoxHandler(nullptr);
        m_data.reset();
        // The window makes the program folder the current one.
        fs::current_path(m_folder);
        GuiFixture::TearDown();
    }

    // Writes keys of the user settings before the window reads them.
    static void WriteSetting(const char* section, const char* key, int value)
    {
        // Each call opens and deletes its own GIniFile, so no object is left holding the file when
        // the window reads it. A failing ASSERT leaves only this helper; the test that called it
        // runs on.
        std::unique_ptr<GIniFile> ini(OpenUserIni());
        ASSERT_TRUE(ini);
        ASSERT_TRUE(ini->WriteInt(section, key, value));
    }
    // A window of this size at this place, not maximised.
    static void UseBounds(int left, int top, int width, int height)
    {
        WriteSetting("Form", "Left", left);
        WriteSetting("Form", "Top", top);
        WriteSetting("Form", "Width", width);
        WriteSetting("Form", "Height", height);
        WriteSetting("Form", "InitMax", 0);
    }

    static std::vector<GcComponent*> Children(GcContainer* container)
    {
        // A copy in child order, so that one comparison checks both which members a container has
        // and how they are ordered.
        return std::vector<GcComponent*>(container->GetChildren().begin(), container->GetChildren().end());
    }

    fs::path m_folder;
    std::optional<testenv::ScopedEnv> m_data;
    BV::SessionSrv m_sessions;
};

// Every key of a settings file as configparser reads it: "section/key" to value.
std::map<std::string, std::string> ParsedSettings(const std::string& path)
{
    // Starts at -1 so that a status that was never filled in cannot pass for success.
    int status = -1;
    const std::string out =
        testenv::RunCommand(std::string("python3 ") + SETTINGS_KEYS_SCRIPT + " '" + path + "'", &status);
    EXPECT_EQ(status, 0) << out;
    std::map<std::string, std::string> keys;
    size_t start = 0;
    while (start < out.size())
    {
        // Splits the output at line ends. A last line without one runs to the end of the text, and
        // start then lies beyond the size, which ends the loop.
        size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        const std::string line = out.substr(start, end - start);
        // Only the first equals sign separates, so a value may hold more of them:
        // "NFC/ItemStates=17,1;18,2" gives the key "NFC/ItemStates" and the value "17,1;18,2".
        // Lines without the sign are passed over.
        if (const size_t eq = line.find('='); eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 1;
    }
    return keys;
}

std::string UserIniPath()
{
    // The settings file is named after the running module with its extension replaced, so a module
    // app.exe would give app.ini in the user data folder.
    GFileName name = GetModulePath(false);
    name.SetExtension("ini");
    return std::string(GetUserDataFolder().GetData()) + "/" + name.GetData();
}

// The keys written at exit besides [Form]'s four bounds, in the order written.
const char* const kExitKeys[] = {"Form/InitMax",
                                 "Misc/StartupTool",
                                 "Colors/Color1",
                                 "Undo/AllowUndo",
                                 "Undo/AllowRedo",
                                 "Undo/UndoSteps",
                                 "Undo/UndoMB",
                                 "Undo/maxSteps",
                                 "Undo/maxMB",
                                 "MonitorGamma/Enabled",
                                 "MonitorGamma/Red",
                                 "MonitorGamma/Green",
                                 "MonitorGamma/Blue",
                                 "Gradients/Gradient",
                                 "Slideshow/Loop",
                                 "Slideshow/Interval",
                                 "Slideshow/Display",
                                 "RecentFiles/SaveDir",
                                 "RecentFiles/MaskLoadDir",
                                 "RecentFiles/MaskSaveDir",
                                 "FilterPlugins/Dirs",
                                 "FilterPlugins/Type",
                                 "FilterPlugins/Subs",
                                 "Export/DefaultSaveFormat",
                                 "Dialogs/KeepPaintLayerAtEffectSwitch",
                                 "Misc/ShowNewsCenter",
                                 "Dialogs/JPX",
                                 "Dialogs/JPXImportDescription",
                                 "Misc/ReadExif",
                                 "Misc/AutoSize",
                                 "Misc/SinglePreview",
                                 "DialogSizes/RotDlgWidth",
                                 "DialogSizes/RotDlgHeight",
                                 "DialogSizes/MergeDlgWidth",
                                 "DialogSizes/MergeDlgHeight",
                                 "ToolsTb/Visible",
                                 "ToolParameterTb/Visible",
                                 "StandardTb/Visible",
                                 "ZoomTb/Visible",
                                 "PanelsTb/Visible",
                                 "1ClickTb/Visible",
                                 "EffectTb/Visible",
                                 "ObjectTw/Visible",
                                 "BrushTw/Visible",
                                 "UniBrowser/Visible",
                                 "StatusBar/Visible",
                                 "UniBrowser/Tab",
                                 "Frames/Maximize",
                                 "RecentFiles/LoadDir",
                                 "RecentFiles/RecentFilesNumber"};

TEST_F(MainWindowTest, ClosingWritesEveryKeyAndKeepsWhatItDoesNotOwn)
{
    // Maximised and in full-screen view; the news centre never got a host.
    UseBounds(10, 20, 800, 560);
    // Must follow UseBounds, which writes 0 to this key. The window then starts maximised but
    // still has the four bounds as its restored place.
    WriteSetting("Form", "InitMax", 1);
    WriteSetting("StatusBar", "Visible", 1);
    WriteSetting("ZoomTb", "Visible", 0);
    WriteSetting("UniBrowser", "Tab", 0);
    {
        std::unique_ptr<GIniFile> ini(OpenUserIni());
        // Three planted values with three fates: the item states must come back untouched, 2.5 is
        // written again as 2.500000, and the negative step count comes back as 0.
        ASSERT_TRUE(ini->WriteString("NFC", "ItemStates", "17,1;18,2"));
        ASSERT_TRUE(ini->WriteString("MonitorGamma", "Red", "2.5"));
        ASSERT_TRUE(ini->WriteString("Undo", "maxSteps", "-5"));
    }
    // The settings are global and outlive the window, so they are copied before it is made and put
    // back after it has closed; other tests would otherwise see the 7 set below.
    const MainFormSettings saved = g_config;
    TMainForm form(nullptr, MainFormServices{});
    MainForm = &form;
    ASSERT_TRUE(form.RestoreToolBarLayout());
    ASSERT_TRUE(form.IsMaximized());
    form.Show();
    Pump();
    // Full screen hides the status bar only for its own duration. The file must still say 1 for it
    // at the end, so closing may not store the momentary state as the user's choice.
    form.Panels().EnterFullScreen();
    form.States().UpdateCommandStates(nullptr, false);
    ASSERT_FALSE(form.States().IsControlShown(41)) << "full-screen view hides the status bar";
    // Set after the settings were read, so a 7 in the file can only come from the write at
    // closing.
    g_config.recentFilesNumber = 7;
    // The file is replaced once for all its keys: one new file, named after it, renamed over it.
    const std::string path = UserIniPath();
    // For a settings file app.ini this gives the prefix ".app.ini.", by which the temporary file
    // is told from anything else created in the folder.
    const std::string temp = "." + fs::path(path).filename().string() + ".";
    // Non-blocking, so that the read loop below ends when no event is left instead of waiting for
    // another one.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Set up before Close, or the creation would be missed. Only creations are watched: the later
    // rename onto the old name does not count as a second file.
    ASSERT_GE(inotify_add_watch(watch, fs::path(path).parent_path().c_str(), IN_CREATE), 0);
    form.Close();
    Pump();
    g_config = saved;
    int replaced = 0;
    // Aligned because the bytes are read through inotify_event pointers. One read can return
    // several events, so the inner loop walks through all that arrived.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            // A length of 0 means that no name follows the header, so it is tested first.
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test that adds 1 or 0.
            replaced += event->len && std::string(event->name).rfind(temp, 0) == 0;
            // The records differ in size: the fixed header is followed by len bytes of name, and
            // the next event begins after both.
            p += sizeof(inotify_event) + event->len;
        }
    close(watch);
    EXPECT_EQ(replaced, 1);

    const std::map<std::string, std::string> keys = ParsedSettings(path);
    for (const char* key : kExitKeys)
        EXPECT_EQ(keys.count(key), 1u) << key;
    // The maximised state is kept in this key alone. The bounds that follow are the restored ones
    // from the start, 10, 20, 800 and 560, not the size of the maximised window.
    EXPECT_EQ(keys.at("Form/InitMax"), "1");
    EXPECT_EQ(keys.at("Form/Left"), "10");
    EXPECT_EQ(keys.at("Form/Top"), "20");
    EXPECT_EQ(keys.at("Form/Width"), "800");
    EXPECT_EQ(keys.at("Form/Height"), "560");
    EXPECT_EQ(keys.at("StatusBar/Visible"), "1");
    EXPECT_EQ(keys.at("ZoomTb/Visible"), "0");
    // This test never wrote the key, so the 0 is the default of a tool window, written out at
    // closing.
    EXPECT_EQ(keys.at("ObjectTw/Visible"), "0");
    EXPECT_EQ(keys.at("UniBrowser/Tab"), "0");
    EXPECT_EQ(keys.at("NFC/ItemStates"), "17,1;18,2");
    EXPECT_EQ(keys.at("MonitorGamma/Red"), "2.500000");
    EXPECT_EQ(keys.at("Undo/maxSteps"), "0");
    EXPECT_EQ(keys.at("Colors/Color1"), "16711680");
    EXPECT_EQ(keys.at("RecentFiles/RecentFilesNumber"), "7");
}

// The template editor in a process of its own: a window that reports the WM_COPYDATA messages it
// gets ("copy <sender> <code> <size>").
constexpr const char* kEditorRoleVar = "BROVISTA_MAINWINDOW_EDITOR_ROLE";

LRESULT CALLBACK EditorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COPYDATA)
    {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // For WM_COPYDATA wParam carries the sender's window. A message with code 3 and no data
        // from window 1234 is reported as "copy 1234 3 0".
        testenv::PeerReport("copy " + std::to_string(static_cast<unsigned long long>(wParam)) + " " +
                            std::to_string(static_cast<unsigned long long>(data->dwData)) + " " +
                            std::to_string(data->cbData));
        // Tells the sender that the message was taken; it does not go on to the default procedure.
        return 1;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST(MainWindowEditorPeer, Run)
{
    // In an ordinary run the variable is missing and the test skips itself. It does its work only
    // when PeerProcess starts the test program again with the role set.
    if (!std::getenv(kEditorRoleVar))
        GTEST_SKIP() << "a helper process of the other tests";
    WNDCLASSA wc{};
    wc.lpfnWndProc = EditorProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "MainWindowEditorPeer";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "MainWindowEditorPeer", "template editor", WS_POPUP, 0, 0, 50, 50, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    // Reported once the window exists. The parent waits for this line and needs the number to
    // address the window from its own process.
    testenv::PeerReport("hwnd " + std::to_string(reinterpret_cast<uintptr_t>(hwnd)));
    MSG m;
    // GetMessage returns 0 for a quit message and -1 for an error, so the comparison ends the loop
    // on both. Messages sent by other threads or processes reach EditorProc from inside this call.
    while (GetMessageA(&m, nullptr, 0, 0) > 0)
        DispatchMessageA(&m);
    // Leaves at once, without returning to the test framework or running the destructors of static
    // objects.
    _exit(0);
}

TEST_F(MainWindowTest, ClosingTellsTheTemplateEditorOfItsOpenPicture)
{
    // The child gets the runtime folder of this process, because the two have to reach each
    // other's windows.
    testenv::PeerProcess editor("MainWindowEditorPeer.Run", kEditorRoleVar, "editor",
                                {{"BROVISTA_RUNTIME_DIR", win32::ipc::RuntimeFolder()}});
    ASSERT_TRUE(editor.Started());
    const std::optional<std::string> line = editor.ReadLine(10000);
    ASSERT_TRUE(line && line->rfind("hwnd ", 0) == 0);
    // The number starts after the five characters of "hwnd ", hence the offset.
    const HWND editorWindow =
        reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(line->c_str() + 5, nullptr, 10)));

    testenv::UsePixelMemory();
    TMainForm form(nullptr, MainFormServices{});
    MainForm = &form;
    ASSERT_TRUE(form.RestoreToolBarLayout());
    form.Show();
    Pump();
    // Three pictures are opened: an ordinary one, which must not lead to a message, and two
    // template pictures with the same owner. Together they must give exactly one.
    ASSERT_NE(form.Files().OpenPictureWindow(new BV::Picture(GPoint(20, 20))), nullptr);
    auto* edited = new TemplateEditorPicture(GPoint(30, 20));
    ASSERT_TRUE(edited->SetOwnerWindow(editorWindow));
    ASSERT_NE(form.Files().OpenPictureWindow(edited), nullptr);
    auto* second = new TemplateEditorPicture(GPoint(30, 20));
    ASSERT_TRUE(second->SetOwnerWindow(editorWindow));
    ASSERT_NE(form.Files().OpenPictureWindow(second), nullptr);
    // The question whether to save the changed pictures is answered No.
    win32::SetMessageBoxHandler([](HWND, const char*, const char*, UINT) { return IDNO; });
    form.Close();
    Pump();
    const std::optional<std::string> told = editor.ReadLine(5000);
    ASSERT_TRUE(told) << "the editor heard nothing";
    // The expected line names this window as the sender, code 3 and an empty payload.
    EXPECT_EQ(*told, "copy " + std::to_string(reinterpret_cast<uintptr_t>(form.GetHandle())) + " 3 0");
    // Once, for the first such picture only.
    EXPECT_FALSE(editor.ReadLine(300));
}

TEST_F(MainWindowTest, ClosingARestoredWindowWritesItsBounds)
{
    UseBounds(30, 40, 820, 580);
    TMainForm form(nullptr, MainFormServices{});
    MainForm = &form;
    ASSERT_TRUE(form.RestoreToolBarLayout());
    form.Show();
    Pump();
    ASSERT_FALSE(form.IsMaximized());
    // All four values differ from those in the settings, so the file shows whether closing writes
    // the present bounds or merely repeats what was read.
    form.SetBounds(50, 60, 900, 610);
    Pump();
    form.Close();
    Pump();
    const std::map<std::string, std::string> keys = ParsedSettings(UserIniPath());
    EXPECT_EQ(keys.at("Form/InitMax"), "0");
    EXPECT_EQ(keys.at("Form/Left"), "50");
    EXPECT_EQ(keys.at("Form/Top"), "60");
    EXPECT_EQ(keys.at("Form/Width"), "900");
    EXPECT_EQ(keys.at("Form/Height"), "610");
    // The other half of the rule for keys the window does not own: existing item states are kept,
    // but closing does not create the key where there was none.
    EXPECT_EQ(keys.count("NFC/ItemStates"), 0u);
}

TEST_F(MainWindowTest, TheContainerTreeStandsBeforeTheLayoutIsSwitchedOn)
{
    // RestoreToolBarLayout is deliberately not called here, so everything below is the work of the
    // constructor alone.
    TMainForm form(nullptr, MainFormServices{});
    ASSERT_NE(form.RootPanel, nullptr);
    EXPECT_FALSE(form.IsLayoutReady());
    EXPECT_FALSE(form.RootPanel->IsLayoutActive()) << "nothing is laid out before the layout is finished";
    // The order of the children is part of the check, as the vectors are compared element by
    // element. The picture area comes last, after the four panels at the edges.
    EXPECT_EQ(Children(form.RootPanel),
              (std::vector<GcComponent*>{form.TopColumn, form.BottomColumn, form.LeftPanel, form.RightPanel,
                                         form.FramePanel}));
    struct Region
    {
        GcComponent* member;
        int region;
    };
    // The number tells where a member sits in its own container: 0 left, 1 top, 2 right, 3 bottom,
    // 4 what remains in the middle. For TutorPanel the container is LeftPanel, not the root.
    for (const Region& r :
         {Region{form.TopColumn, 1}, Region{form.BottomColumn, 3}, Region{form.LeftPanel, 0},
          Region{form.RightPanel, 2}, Region{form.FramePanel, 4}, Region{form.TutorPanel, 0}})
        EXPECT_EQ(r.member->GetLayoutPosition(), r.region);
    EXPECT_EQ(Children(form.TopColumn),
              (std::vector<GcComponent*>{form.MainToolBarPanel, form.ToolParamsBar}));
    EXPECT_EQ(Children(form.RightPanel), (std::vector<GcComponent*>{form.EffectParamsPanel}));
    EXPECT_FALSE(form.EffectParamsPanel->IsVisible());
    EXPECT_EQ(std::string(form.EffectParamsPanel->GetCaption().GetData()), "Effect parameters");
    EXPECT_EQ(std::string(form.ToolParamsBar->GetCaption().GetData()), "Tool parameters");
    // The zoom tool's panel is the main window's, named to the bar for tool 3.
    ASSERT_NE(form.GetZoomPanel(), nullptr);
    EXPECT_EQ(form.GetZoomPanel()->GetControls().size(), 5u);
    // The status bar waits for the layout; the task assistant sits in the west, hidden.
    EXPECT_EQ(form.StatusBar->GetParent(), nullptr);
    EXPECT_TRUE(Children(form.BottomColumn).empty());
    EXPECT_EQ(form.TutorPanel->GetParent(), form.LeftPanel);
    EXPECT_FALSE(form.TutorPanel->IsVisible());
    EXPECT_FALSE(form.IsVisible());
    EXPECT_EQ(form.GetPictureArea(), nullptr)
        << "no picture window can open before the frame panel is in place";
    EXPECT_EQ(form.FramePanel->GetFrames().size(), 0u);
}

TEST_F(MainWindowTest, FinishingTheLayoutPlacesEveryRegionAndStartsTheDefaultSession)
{
    UseBounds(10, 10, 800, 560);
    // Status bar off, brush window on and zoom bar off are each the opposite of the default, so
    // the result shows that the settings were read. ObjectTw is left unset to show the default
    // itself.
    WriteSetting("StatusBar", "Visible", 0);
    WriteSetting("BrushTw", "Visible", 1);
    WriteSetting("ZoomTb", "Visible", 0);
    WriteSetting("Frames", "Maximize", 0);
    TMainForm form(nullptr, MainFormServices{});
    MainForm = &form;
    ASSERT_FALSE(form.IsMaximized());
    // Before the layout is ready a refresh changes nothing of the window.
    form.States().UpdateCommandStates(nullptr, false);
    // The count stays at 0 because the refresh leaves before it counts. Control 39 still reports
    // its initial value, shown, although the panel that goes with it is hidden.
    EXPECT_EQ(form.States().GetSessionRefreshCount(), 0);
    EXPECT_TRUE(form.States().IsControlShown(39));
    EXPECT_FALSE(form.EffectParamsPanel->IsVisible());

    // Switches the layout on, creates the browser, object manager and brush panels, hangs in the
    // status bar and starts the default session. The checks after it depend on all of this.
    ASSERT_TRUE(form.RestoreToolBarLayout());
    EXPECT_TRUE(form.IsLayoutReady());
    EXPECT_TRUE(form.RootPanel->IsLayoutActive());
    EXPECT_FALSE(form.GetMaximizeFrames());
    EXPECT_FALSE(form.FramePanel->IsMaximizedMode()) << "new picture windows would open maximized";
    ASSERT_NE(form.UniBrowser, nullptr);
    EXPECT_EQ(Children(form.BottomColumn), (std::vector<GcComponent*>{form.UniBrowser, form.StatusBar}));
    ASSERT_NE(form.ObjectManagerPanel, nullptr);
    ASSERT_NE(form.BrushPanel, nullptr);
    // The two tool windows are appended behind the effect parameters, which were the only child
    // before. They are present whether visible or not; the settings decide only about visibility.
    EXPECT_EQ(Children(form.RightPanel),
              (std::vector<GcComponent*>{form.EffectParamsPanel, form.ObjectManagerPanel, form.BrushPanel}));
    EXPECT_EQ(std::string(form.ObjectManagerPanel->GetCaption().GetData()), "Object manager");
    EXPECT_EQ(std::string(form.BrushPanel->GetCaption().GetData()), "Brush");
    // "ObjectTw" and "BrushTw" are off unless the user turned them on, the bars on unless turned off.
    EXPECT_FALSE(form.ObjectManagerPanel->IsVisible());
    EXPECT_TRUE(form.BrushPanel->IsVisible());
    EXPECT_FALSE(form.States().IsControlShown(31));
    EXPECT_TRUE(form.States().IsControlShown(30));
    // No refresh was counted before the layout was ready, so these come from finishing it and
    // starting the default session.
    EXPECT_GT(form.States().GetSessionRefreshCount(), 0);
    // "StatusBar" = 0 hides it; the effect parameters and the task assistant stay hidden, the rest shows.
    EXPECT_FALSE(form.States().IsControlShown(41));
    EXPECT_FALSE(form.StatusBar->IsVisible());
    EXPECT_FALSE(form.States().IsControlShown(39));
    EXPECT_FALSE(form.EffectParamsPanel->IsVisible());
    EXPECT_FALSE(form.States().IsControlShown(42));
    EXPECT_FALSE(form.TutorPanel->IsVisible());
    EXPECT_TRUE(form.States().IsControlShown(36));
    EXPECT_TRUE(form.ToolParamsBar->IsVisible());

    // The regions share the window's client area.
    form.Show();
    Pump();
    // Measured only after showing the window and pumping, when the containers have their final
    // sizes.
    const GRect client = form.RootPanel->GetClientRect();
    EXPECT_EQ(client.GetWidth(), form.GetClientWidth()) << "the root panel fills the window";
    EXPECT_EQ(client.GetHeight(), form.GetClientHeight());
    // Guards for the checks below: with a collapsed window many of the edge comparisons would hold
    // without meaning anything.
    ASSERT_GT(client.GetWidth(), 600);
    ASSERT_GT(client.GetHeight(), 400);
    const GRect top = form.TopColumn->GetBoundsRect();
    const GRect frames = form.FramePanel->GetBoundsRect();
    EXPECT_EQ(top.top, 0);
    EXPECT_EQ(top.GetWidth(), client.GetWidth());
    EXPECT_EQ(form.ToolParamsBar->GetHeight(), ToolParamsTb::kHeight);
    EXPECT_EQ(form.ToolParamsBar->GetWidth(), client.GetWidth());
    // Ok and Cancel wait hidden at the bar's right end, Cancel 5 pixels before it.
    EXPECT_FALSE(form.ToolParamsBar->GetOkButton()->IsVisible());
    // In a client area 800 wide Cancel ends at 795. Ok ends 5 pixels left of where Cancel begins,
    // so its place depends on the width of the Cancel button.
    EXPECT_EQ(form.ToolParamsBar->GetCancelButton()->GetBoundsRect().right, client.GetWidth() - 5);
    EXPECT_EQ(form.ToolParamsBar->GetOkButton()->GetBoundsRect().right,
              form.ToolParamsBar->GetCancelButton()->GetLeft() - 5);
    EXPECT_GE(frames.top, top.bottom);
    // Below them the browser panel; the hidden status bar leaves its room to them.
    EXPECT_EQ(frames.bottom, form.BottomColumn->GetTop());
    // The browser's rectangle is relative to the bottom column, so the top of the column is added
    // before comparing with the height of the client area. Equality means that nothing is kept
    // free for the hidden status bar.
    EXPECT_EQ(form.BottomColumn->GetTop() + form.UniBrowser->GetBoundsRect().bottom, client.GetHeight());
    EXPECT_EQ(form.UniBrowser->GetHeight(), GcUniBrowser::kPreferredHeight);
    EXPECT_GT(frames.GetWidth(), 0);
    EXPECT_LE(form.RightPanel->GetBoundsRect().right, client.GetWidth());

    // Shown again, the status bar comes back at the bottom.
    auto* session = dynamic_cast<BV::DefaultSession*>(m_sessions.GetDefaultSession());
    ASSERT_NE(session, nullptr);
    // Finishing the layout has started exactly one session, the default one. It holds the
    // visibility of the controls that is changed next.
    ASSERT_EQ(m_sessions.GetSessionCount(), 1);
    // This alters only the session's record. The refresh that follows carries it over to the
    // status bar itself, and the pump lets the layout move the other regions.
    session->SetControlVisible(41, true);
    form.States().UpdateCommandStates(nullptr, false);
    EXPECT_TRUE(form.StatusBar->IsVisible());
    Pump();
    EXPECT_EQ(form.BottomColumn->GetBoundsRect().bottom, client.GetHeight());
    EXPECT_EQ(form.FramePanel->GetBoundsRect().bottom, form.BottomColumn->GetBoundsRect().top);
}

TEST_F(MainWindowTest, EveryCursorOfTheTableIsRegisteredWithItsResource)
{
    TMainForm form(nullptr, MainFormServices{});
    // The window is constructed only for the cursors it registers; they are then looked up through
    // static calls. The ids run from 1 to 32 with a single gap.
    for (int id = 1; id <= 32; ++id)
    {
        if (id == 2)
        {
            EXPECT_EQ(SkinForm::LoadMouseCursor(2), nullptr) << "id 2 is not used";
            continue;
        }
        EXPECT_NE(SkinForm::LoadMouseCursor(static_cast<GMouseCursorIcon>(id)), nullptr) << "cursor " << id;
        // Registered already: a second registration is refused.
        EXPECT_FALSE(SkinForm::RegisterMouseCursor(static_cast<GMouseCursorIcon>(id), "CUR_MAGNIFY"));
    }
}

TEST_F(MainWindowTest, FilesDroppedOnThePictureAreaReachTheWindow)
{
    UseBounds(10, 10, 700, 500);
    TMainForm form(nullptr, MainFormServices{});
    ASSERT_TRUE(form.RestoreToolBarLayout());
    form.Show();
    Pump();
    std::vector<std::string> boxes;
    win32::SetMessageBoxHandler(
        [&](HWND, const char* text, const char*, UINT)
        {
            boxes.emplace_back(text);
            return IDOK;
        });
    // What reaches the window, seen before the window's own procedure.
    std::vector<HDROP> drops;
    // The former procedure is kept and called for every message, so the window still handles the
    // drop; the wrapper only notes the handle beforehand.
    TWndMethod inner = form.GetWindowProc();
    form.SetWindowProc(
        [&](TMessage& message)
        {
            if (message.Msg == WM_DROPFILES)
                drops.push_back(reinterpret_cast<HDROP>(message.WParam));
            inner(message);
        });

    const std::string missing = testenv::MakeScratchDir("drop") + "not there.png";
    // Dropped by another program on the picture area, a child that does not take files itself.
    POINT point{form.FramePanel->GetWidth() / 2, form.FramePanel->GetHeight() / 2};
    // The middle of the panel is in the panel's own coordinates, while the injected event carries
    // desktop coordinates.
    ClientToScreen(form.FramePanel->GetPeer()->GetHandle(), &point);
    display::Event e;
    e.kind = display::Event::Kind::DropFiles;
    e.x = point.x;
    e.y = point.y;
    // Neither file exists. The second name contains the first one, so a message about either of
    // them passes the text check below.
    e.files = {missing, missing + ".jpg"};
    e.window = win32::NativeIdOfWindow(form.GetHandle());
    m_display->Inject(e);
    Pump();
    // Put back before the locals go, because the wrapper holds drops and inner by reference.
    form.SetWindowProc(inner);
    ASSERT_EQ(drops.size(), 1u) << "the window accepts files from construction on";
    // The index 0xFFFFFFFF asks for the number of files. The answer 0 shows that the handle no
    // longer stands for the two names that were dropped.
    EXPECT_EQ(DragQueryFileA(drops[0], 0xFFFFFFFF, nullptr, 0), 0u)
        << "the window read the names and let the drop go";
    // Whatever opening a missing file shows names that file; it never names another.
    for (const std::string& text : boxes)
        EXPECT_NE(text.find("not there.png"), std::string::npos) << text;
    EXPECT_TRUE(form.FramePanel->GetFrames().empty()) << "a missing file opens no picture window";
}

TEST_F(MainWindowTest, RequestsOfOtherInstancesAreTakenAndWaitWhileTheWindowIsBusy)
{
    // The same request meets the window in three states: free, disabled as by a modal dialog, and
    // with a modal session on its picture. Sending succeeds each time, as taking a request and
    // carrying it out are separate steps; the pending count shows which of them has happened.
    TMainForm form(nullptr, MainFormServices{});
    HandOverRequest request;
    request.code = kHandOverOpen;
    request.file = "/tmp/one.png";
    request.last = true;
    // Sent as another instance sends it: the skinned window procedure answers that it took it.
    EXPECT_TRUE(SendHandOverRequest(form.GetHandle(), request));
    Pump();
    EXPECT_EQ(form.Files().GetHandOverReceiver().Pending(), 0u)
        << "drained once the window handled its messages";

    // A modal dialog disables the window: requests wait for it.
    EnableWindow(form.GetHandle(), FALSE);
    // Being blocked delays the work but does not refuse it: the request is still accepted and
    // stays pending until the window is enabled again and has handled its messages.
    EXPECT_TRUE(form.Files().IsHandOverBlocked());
    EXPECT_TRUE(SendHandOverRequest(form.GetHandle(), request));
    Pump();
    EXPECT_EQ(form.Files().GetHandOverReceiver().Pending(), 1u);
    EnableWindow(form.GetHandle(), TRUE);
    EXPECT_FALSE(form.Files().IsHandOverBlocked());
    Pump();
    EXPECT_EQ(form.Files().GetHandOverReceiver().Pending(), 0u)
        << "the request goes on once the dialog closed";

    // A modal session on the active picture holds them back too, until it ends.
    testenv::UsePixelMemory();
    BV::Picture picture(GPoint(8, 8));
    // The default session is the bottom of the picture's modal stack. The crop session comes on
    // top of it later, and only that one blocks the requests.
    ASSERT_TRUE(picture.PushDefaultModalSession());
    MainForm = &form;
    ASSERT_TRUE(form.RestoreToolBarLayout());
    form.SetActivePicture(&picture);
    EXPECT_FALSE(form.Files().IsHandOverBlocked()) << "the default session is no reason to wait";
    // The user is told once why the files wait; the waiting requests do not end the mode.
    std::vector<std::string> boxes;
    win32::SetMessageBoxHandler(
        [&](HWND, const char* text, const char*, UINT)
        {
            boxes.emplace_back(text);
            return IDOK;
        });
    ASSERT_TRUE(picture.PushModalSession(new undotest::TestSession(&picture, BV::Session::TypeCropModal)));
    EXPECT_TRUE(form.Files().IsHandOverBlocked());
    EXPECT_TRUE(SendHandOverRequest(form.GetHandle(), request));
    Pump();
    EXPECT_EQ(form.Files().GetHandOverReceiver().Pending(), 1u);
    // A second request while the first still waits raises the pending count to 2 but must not
    // bring up a second box.
    EXPECT_TRUE(SendHandOverRequest(form.GetHandle(), request));
    Pump();
    EXPECT_EQ(form.Files().GetHandOverReceiver().Pending(), 2u);
    EXPECT_EQ(boxes, (std::vector<std::string>{"To open more pictures the mode 'Test' must be finished!"}));
    // The mode is still on top, so the waiting requests neither committed nor cancelled it. Only
    // the explicit pop in the next line ends it.
    EXPECT_EQ(picture.GetTopModalSession()->GetType(), BV::Session::TypeCropModal);
    ASSERT_TRUE(picture.PopModalSession(BV::Picture::PopCancel));
    Pump();
    EXPECT_EQ(form.Files().GetHandOverReceiver().Pending(), 0u)
        << "the requests go on once the session ended";
    // Opening them (the file is not there) says so; the mode is not named again.
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), boxes.front()), 1);
    // The picture was declared after the window and is destroyed before it, so the window gives it
    // up first.
    form.SetActivePicture(nullptr);
    win32::SetMessageBoxHandler(nullptr);
}

TEST_F(MainWindowTest, LooksWithTheRealSkins)
{
    const std::string folder = SkinsFolder();
    if (folder.empty() || !fs::exists(folder + "Main.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    g_skinColors.Read(GetSkinsFolder());
    // Not named again, so what counts is that it is alive. Being declared before the skin service,
    // it is destroyed after it.
    JpegSkinLoader loader;
    SkinSrv skins{GFileName(folder.c_str())};
    // The instance is global. The former one is noted here and put back at the end, before the
    // local service is destroyed.
    SkinSrv* previous = SkinSrv::GetInstance();
    SkinSrv::SetInstance(&skins);
    UseBounds(0, 0, 800, 520);
    // As the start-up names the application before it makes the window.
    const AnsiString title = Application->GetTitle();
    Application->SetTitle(GetProductTitle(true).GetData());
    {
        // The inner block ends the life of the window before the title and the former skin service
        // come back, so it never outlives the skins it draws with.
        TMainForm form(nullptr, MainFormServices{});
        MainForm = &form;
        EXPECT_TRUE(form.IsSkinApplied());
        ASSERT_TRUE(form.RestoreToolBarLayout());
        form.Show();
        Pump();
        // The picture covers the whole window with its frame. Positions inside the client area
        // therefore need the top margin added before they are looked up in it.
        const raster::OwnedSurface shot = win32::ReadWindowPixels(form.GetHandle());
        Save(shot, "main-window");
        ASSERT_EQ(shot.width, 800);
        // The picture area shows its own skin colour between the bars.
        const GRect frames = form.FramePanel->GetBoundsRect();
        const GRect margins = form.GetFrameMargins();
        EXPECT_GT(frames.GetHeight(), 200);
        EXPECT_GT(margins.top, 0) << "the skinned title bar";
        EXPECT_EQ(std::string(form.GetCaption().GetData()), std::string(GetProductTitle(true).GetData()));
        // The status bar at the bottom in the dialog colour.
        const int statusY = margins.top + form.BottomColumn->GetTop() + form.StatusBar->GetTop() + 4;
        EXPECT_EQ(form.BottomColumn->GetBoundsRect().bottom, form.RootPanel->GetHeight());
        // Drawn there: the bar's face differs from the browser panel just above it, which lies under
        // the picture area.
        const int browserY = margins.top + form.BottomColumn->GetTop() + form.UniBrowser->GetTop();
        // Ten pixels above the browser panel lies the picture area. The mask drops the top byte,
        // so only the three colour bytes are compared.
        EXPECT_EQ(PixelAt(shot, 400, browserY - 10),
                  ColorVCL::ToTColor(g_skinColors[kPicFramePanelColor]) & 0xFFFFFFu);
        // statusY is 4 pixels inside the status bar, so 10 pixels higher is 6 pixels above its
        // edge, in the browser panel. With the bar at 480 the two rows are 484 and 474.
        EXPECT_NE(PixelAt(shot, 400, statusY), PixelAt(shot, 400, statusY - 10));
    }
    Application->SetTitle(title);
    SkinSrv::SetInstance(previous);
}

TEST_F(MainWindowTest, TheAboutBoxAndTheHistogramRunModallyAndGo)
{
    TMainForm form(nullptr, MainFormServices{});
    form.Show();
    Pump();
    // Posted before the dialog runs, handled by its modal loop: note which modal form shows and end it.
    constexpr UINT kEndModal = WM_APP + 17;
    std::vector<std::string> shown;
    // The message goes to the fixture's host window, not to the main window. Its procedure is
    // wrapped, and everything except the private message is passed on.
    TWndMethod inner = m_host->GetWindowProc();
    m_host->SetWindowProc(
        [&](TMessage& message)
        {
            if (message.Msg != kEndModal)
                return inner(message);
            // Looks through all open forms for modal ones. Setting a modal result is what makes
            // the modal loop return, so the dialog closes without any user input.
            for (int i = 0; i < Screen->GetFormCount(); ++i)
                if (TCustomForm* modal = Screen->GetForm(i); modal && modal->IsModal())
                {
                    shown.emplace_back(modal->ClassName().c_str());
                    modal->SetModalResult(mrOk);
                }
        });
    // Taken with the main window already open. The same number after a command means that the
    // dialog is gone, not merely hidden.
    const int forms = Screen->GetFormCount();
    struct Case
    {
        void (*command)(TMainForm&);
        const char* form;
    };
    // The lambdas capture nothing and so convert to the plain function pointers of Case; each gets
    // the window as an argument.
    for (const Case& c :
         {Case{[](TMainForm& f) { f.HelpAbout1Execute(nullptr); }, "TAboutBox"},
          Case{[](TMainForm& f) { f.PictureMenu().HistogramItemClick(nullptr); }, "THistogrammDialog"}})
    {
        shown.clear();
        // Has to be posted first, as the command returns only when its dialog has ended. Posted
        // afterwards, the message would never get its turn.
        PostMessageA(m_host->GetHandle(), kEndModal, 0, 0);
        c.command(form);
        EXPECT_EQ(shown, (std::vector<std::string>{c.form}));
        EXPECT_EQ(Screen->GetFormCount(), forms) << c.form << " is deleted after it ran";
    }
    // The wrapper refers to locals of this test and must not stay on the host window, which
    // belongs to the fixture.
    m_host->SetWindowProc(inner);
}

TEST_F(MainWindowTest, TheSplashWindowTakesTheSizeOfItsBitmap)
{
    const std::string skins = SkinsFolder();
    if (skins.empty() || !fs::exists(skins + "splash.bmp"))
        GTEST_SKIP() << "the generated skin set is not built";
    const std::string program = testenv::MakeScratchDir("splashprogram");
    {
        // Holds only within this block, so the program folder is switched back when the splash
        // window is gone.
        testenv::ScopedEnv folder("BROVISTA_PROGRAM_DIR", program.c_str());
        // The folder is still empty at this point. The same constructor succeeds a few lines
        // later, once the bitmap has been copied to skins/bv/classic.
        EXPECT_THROW(TNervDialog splash(nullptr), Exception) << "no bitmap, no splash";
        fs::create_directories(program + "skins/bv/classic");
        fs::copy_file(skins + "splash.bmp", program + "skins/bv/classic/splash.bmp");
        TNervDialog splash(nullptr);
        const int width = splash.GetImage()->GetPicture()->GetWidth();
        const int height = splash.GetImage()->GetPicture()->GetHeight();
        ASSERT_GT(width, 100);
        // Without a border the client area is all there is of the window, so the bitmap fills it
        // exactly.
        EXPECT_EQ(splash.GetClientWidth(), width);
        EXPECT_EQ(splash.GetClientHeight(), height);
        EXPECT_EQ(splash.GetBorderStyle(), bsNone);
        EXPECT_EQ(splash.GetFormStyle(), fsStayOnTop);
        EXPECT_FALSE(splash.GetHiddenPanel()->GetVisible());
        EXPECT_EQ(splash.GetHiddenPanel()->GetParent(), &splash);
        splash.Show();
        Pump();
        // Centred on the desktop.
        const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
        // One pixel of tolerance for halving whole numbers: 401 wide on a screen of 1024 gives a
        // left edge of 311, and 311 + 200 is 511, one less than 512.
        EXPECT_LE(std::abs(splash.GetLeft() + splash.GetWidth() / 2 - screenWidth / 2), 1);
        const raster::OwnedSurface shot = win32::ReadWindowPixels(splash.GetHandle());
        Save(shot, "splash");
        // The bitmap is what shows.
        TBitmap* bitmap = splash.GetImage()->GetPicture()->GetBitmap();
        ASSERT_NE(bitmap, nullptr);
        const TColor centre = bitmap->GetCanvas()->GetPixels(width / 2, height / 2);
        // TColor keeps red in its lowest byte, the window's pixels keep it in the third one, so
        // the outer two are swapped: 0xCC8844 becomes 0x4488CC, with green staying in place.
        EXPECT_EQ(PixelAt(shot, width / 2, height / 2),
                  ((centre & 0xFF) << 16 | (centre & 0xFF00) | (centre >> 16 & 0xFF)) & 0xFFFFFFu);
        // The panel handed on leaves the window when it goes.
        delete splash.GetHiddenPanel();
    }
}

// The start-up in a process of its own: its result is the exit code times 16 plus the number of
// message boxes it showed.
int RunStartUp(const std::string& program, const std::string& data)
{
    // Set without restoring, since this runs in a forked child whose environment ends with it.
    setenv("BROVISTA_PROGRAM_DIR", program.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    int boxes = 0;
    // Answers OK because nobody is there to click, and prints the text so that a failing run shows
    // what was reported.
    win32::SetMessageBoxHandler(
        [&](HWND, const char* text, const char*, UINT)
        {
            ++boxes;
            std::fprintf(stderr, "box: %s\n", text);
            return IDOK;
        });
    // The process number in the instance name keeps this start from meeting another running
    // instance and handing over to it.
    const int code =
        WinMain(nullptr, GString(), GString(("BrovistaStartTest" + std::to_string(getpid())).c_str()));
    // Four bits for each part keep the result within 0 to 255, the range of a process exit status.
    // Each count must stay below 16 to be readable.
    return (code & 0xF) * 16 + (boxes & 0xF);
}

TEST_F(MainWindowTest, AFailedStartShowsOneMessageAndEndsWithAnError)
{
    const std::string skins = SkinsFolder();
    if (skins.empty() || !fs::exists(skins + "splash.bmp"))
        GTEST_SKIP() << "the generated skin set is not built";
    struct Case
    {
        const char* what;
        bool splash;     // the skins folder holds the splash bitmap
        bool otherSkins; // and the skins
    };
    for (const Case& c : {Case{"no splash bitmap", false, false}, Case{"no skins", true, false}})
    {
        SCOPED_TRACE(c.what);
        const std::string program = testenv::MakeScratchDir("startprogram");
        const std::string data = testenv::MakeScratchDir("startdata");
        // These folders exist in both cases, so the cases differ in the splash bitmap alone: the
        // first start lacks it, the second has it but no skins.
        for (const char* name : {"albums", "brushes", "fx", "gradients", "scripts"})
            fs::create_directories(program + "default/" + name);
        fs::create_directories(program + "skins/bv/classic");
        if (c.splash)
            fs::copy_file(skins + "splash.bmp", program + "skins/bv/classic/splash.bmp");
        // WinMain runs in the child, so its globals, windows and message handler leave nothing
        // behind in the test process.
        testenv::ForkedChild child([&] { return RunStartUp(program, data); }, false);
        ASSERT_TRUE(child.Started());
        // Code 1 with one box gives 17. A second message would give 18, and a start that wrongly
        // succeeded with one message would give 1.
        EXPECT_EQ(child.Result(), 1 * 16 + 1) << "exit code 1 and exactly one message";
    }
}

// The full start of a first instance in a process of its own, a second instance handing a file
// over to it and the first one closing again.
constexpr const char* kStartRoleVar = "BROVISTA_MAINWINDOW_TEST_ROLE";
// Carries the instance name to the helper. Both instances must use the same name, as this is how
// the second one finds the first.
constexpr const char* kStartNameVar = "BROVISTA_MAINWINDOW_TEST_NAME";

TEST(MainWindowStartPeer, Run)
{
    const char* role = std::getenv(kStartRoleVar);
    if (!role)
        GTEST_SKIP() << "a helper process of the other tests";
    // Each box becomes a line for the parent and is answered at once; an unanswered one would stop
    // the start.
    win32::SetMessageBoxHandler(
        [](HWND, const char* text, const char*, UINT)
        {
            testenv::PeerReport(std::string("box ") + text);
            return IDOK;
        });
    // Returns only when the instance has ended. Its code travels in the "exit" line, because the
    // process itself leaves with 0 in any case.
    const int code = WinMain(nullptr, GString(), GString(std::getenv(kStartNameVar)));
    testenv::PeerReport("exit " + std::to_string(code));
    _exit(0);
}

TEST_F(MainWindowTest, ASecondInstanceHandsItsFileToTheStartedOneAndEndsAtOnce)
{
    const std::string skins = SkinsFolder();
    if (skins.empty() || !fs::exists(skins + "Main.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    const std::string program = testenv::MakeScratchDir("fullprogram");
    const std::string data = testenv::MakeScratchDir("fulldata");
    for (const char* name : {"albums", "brushes", "fx", "gradients", "scripts"})
        fs::create_directories(program + "default/" + name);
    // The start refuses to go on without a brush library.
    fs::copy_file(BROVISTA_SHIPPED_BRUSHES, program + "default/brushes/brshs.dat");
    fs::create_directories(program + "skins/bv/classic");
    // Links instead of copies: the program folder shows the whole generated skin set without
    // duplicating its files.
    for (const fs::directory_entry& entry : fs::directory_iterator(skins))
        fs::create_symlink(entry.path(), program + "skins/bv/classic/" + entry.path().filename().string());
    const std::string name = "BrovistaTest fullstart " + std::to_string(getpid());
    const char* ns = std::getenv("BROVISTA_IPC_NAMESPACE");
    // An empty value counts as missing. Without either variable the child gets an empty string.
    if (!ns || !*ns)
        ns = std::getenv("XDG_RUNTIME_DIR");
    const std::map<std::string, std::string> env = {{"BROVISTA_RUNTIME_DIR", win32::ipc::RuntimeFolder()},
                                                    {"BROVISTA_IPC_NAMESPACE", ns ? ns : ""},
                                                    {"BROVISTA_PROGRAM_DIR", program},
                                                    {"XDG_DATA_HOME", data},
                                                    {kStartNameVar, name}};

    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    testenv::PeerProcess first("MainWindowStartPeer.Run", kStartRoleVar, "first", env,
                               {"BROVISTA_MAINWINDOW_TEST_"});
    ASSERT_TRUE(first.Started());
    // Opened under the same name as the child's instance, so the test can follow its state and
    // read its window from outside.
    IPCInfo record{GString(name.c_str())};
    HWND window = nullptr;
    while (Clock::now() - started < std::chrono::seconds(20))
    {
        // Both conditions are needed, as an instance may run without having published a window.
        // The window is asked for only in the running state, so after 20 seconds without success
        // it is still null and the check below fails.
        if (record.GetState() == IPCInfo::kRunning && (window = record.GetMainWindow()) != nullptr)
            break;
        // The argument is in microseconds, so the record is read about every 10 milliseconds.
        usleep(10000);
    }
    ASSERT_NE(window, nullptr) << "the first instance published its window";
    // The time is only printed for comparison; the limit is the 20 seconds of the loop above.
    const long startMs = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
    std::printf("[ bench    ] first instance up (process start to published main window): %ld ms\n", startMs);
    EXPECT_TRUE(IsWindow(window));

    // The second instance, in this process: it hands photo.png over and ends with 0 at once; the
    // first opens it without a message.
    const std::string photo = data + "photo.png";
    ASSERT_TRUE(
        display::SavePng(raster::OwnedSurface(40, 30, 0xFF3060A0u), photo, display::PngAlpha::Opaque));
    const Clock::time_point second = Clock::now();
    // With the same name as the running instance, WinMain passes the file on and returns instead
    // of staying in a message loop. Less than one second is allowed for the whole call.
    EXPECT_EQ(WinMain(nullptr, GString(photo.c_str()), GString(name.c_str())), 0);
    EXPECT_LT(Clock::now() - second, std::chrono::seconds(1));

    // Posted and not sent, so the test does not wait inside the call while the other process
    // closes; the end is seen from the lines it reports.
    PostMessageA(window, WM_CLOSE, 0, 0);
    std::string line;
    // Reads on until the exit line arrives. A box line on the way is a failure but does not stop
    // the reading, so its text appears in the report; no line at all within the time limit ends
    // the test.
    do
    {
        std::optional<std::string> next = first.ReadLine(15000);
        ASSERT_TRUE(next) << "the first instance ends when its window closes";
        line = *next;
        EXPECT_EQ(line.rfind("box ", 0), std::string::npos) << line;
    } while (line.rfind("exit ", 0) != 0);
    EXPECT_EQ(line, "exit 0");
    // The record can still be read after the first instance has gone and keeps the last state it
    // entered.
    EXPECT_EQ(record.GetState(), IPCInfo::kClosing);
}

} // namespace
