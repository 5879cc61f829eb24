// The preferences as a user changes them: File > Settings, two options of the "Other" page
// switched off, OK, the program quit; the settings file then holds them (read by Python's
// configparser), the program started again shows them in the dialog and keeps them through the
// next quit.
// The program's headers come before X11's, whose macros would clash with them.
#include "TestEnv.h"

#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on

#include <filesystem>
#include <map>
#include <string>

namespace
{

// Drives the real program under Xvfb through its menus and dialogs by clicking fixed offsets, then
// checks what it leaves in its settings file. Each test starts the program on a scratch home and
// finds its windows by size and by being new. Three of the tests end the program normally and
// parse the file after the exit, because the keys are written on closing; the last compares
// screenshots instead and kills the program. Positions are pixels from the top left of the window
// concerned, so a changed dialog layout or font moves them.
constexpr int kFileMenu = 16, kEffectsMenu = 245;
// Places in the plug-in folders dialog's window: Add and OK.
constexpr int kAddX = 110, kAddY = 163, kPluginOkX = 106, kPluginOkY = 246;
// Places in the preferences dialog's window: the check boxes of the "Other" page and OK.
constexpr int kBoxX = 42;
// All three boxes share the column kBoxX. Ink looks four pixels to each side of these points, so
// each must be the middle of its box and not its edge.
constexpr int kExifBoxY = 93, kAutoSizeBoxY = 117, kNewsBoxY = 212;
constexpr int kOkX = 148, kOkY = 300;

// The fixture shared by the tests here: it owns the virtual screen and wraps starting, quitting
// and reading the settings. googletest builds a new fixture object for each test, so no program or
// window is handed from one test to the next. Helpers that return a value use EXPECT, since ASSERT
// needs a void function; callers must therefore check the returned id or exit code themselves.
class PreferencesScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("preferences"));
        // Without a display the test body must not run. Both a fatal failure and a skip raised in
        // SetUp make googletest leave the body out, so the tests can count on a ready scenario.
        // With CI set, a missing Xvfb counts as a failure, so that the tests cannot drop out
        // unnoticed there.
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
    }
    // Valid from SetUp on, as m_scenario is null before it.
    scenario::Scenario& S() { return *m_scenario; }

    // Starts the program with the files; its main window.
    scenario::TopWindow StartMain(pid_t& pid, const std::vector<std::string>& files = {})
    {
        // The pid goes back through the reference and overwrites the one of an earlier run, so
        // that run must have ended before this is called again.
        pid = S().Start(files);
        EXPECT_GT(pid, 0);
        // The minimum of 600 x 400 passes over smaller windows that may come up first. The caller
        // checks the id, which is 0 when none came within 15 seconds.
        scenario::TopWindow main = S().WaitForWindow(
            [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return main;
    }
    // File > Settings: the dialog's window, id 0 when none came.
    scenario::TopWindow OpenPreferences(const scenario::TopWindow& main)
    {
        const scenario::TopWindow menu = S().OpenMenu(main, kFileMenu);
        if (!menu.id)
            return {};
        // The ids are taken while the menu is open, and the menu's own is then removed: the dialog
        // still counts as new if its window gets the id the closed menu had. The minimum size
        // given below keeps a smaller menu from being mistaken for the dialog.
        std::set<Window> known = S().TopWindowIds();
        known.erase(menu.id);
        // Exit is the last item, a line above it, Settings above the line.
        S().Click(menu.x + 40, menu.y + menu.height - 12 - 19 - 9);
        const scenario::TopWindow dialog = S().WaitForNewWindow(known, 300, 250, 10000);
        // The window exists before its contents are drawn; the pause lets them appear before a
        // caller counts pixels or clicks.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return dialog;
    }
    // File > Exit with nothing to save; the exit code.
    int Quit(const scenario::TopWindow& main, pid_t pid)
    {
        const scenario::TopWindow menu = S().OpenMenu(main, kFileMenu);
        EXPECT_NE(menu.id, 0u);
        // Twelve pixels above the bottom edge lies the last item. Counting from the bottom keeps
        // the place right when items are added further up.
        S().Click(menu.x + 40, menu.y + menu.height - 12);
        return S().WaitExit(pid, 15000);
    }
    // The user settings file; empty when there is none.
    std::string SettingsFile()
    {
        std::string file;
        // The iterator throws when .local/share does not exist, so the program must have run and
        // closed once before. If several files matched, the last one visited would be returned,
        // and the order of visiting is not specified.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(S().Home() + ".local/share"))
            if (entry.path().extension() == ".ini" && entry.path().stem() == "Brovista")
                file = entry.path();
        return file;
    }
    // Every key of the user settings file as configparser reads it.
    std::map<std::string, std::string> Settings()
    {
        std::string file;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(S().Home() + ".local/share"))
            if (entry.path().extension() == ".ini" && entry.path().stem() == "Brovista")
                file = entry.path();
        EXPECT_FALSE(file.empty()) << "no user settings file";
        int status = -1;
        // The script prints one key per line as section/key=value. Standard output is the data,
        // and the exit status tells a failed parse from an empty file. The path stands in single
        // quotes for the shell, so it must not contain one itself.
        const std::string out =
            testenv::RunCommand(std::string("python3 ") + SETTINGS_KEYS_SCRIPT + " '" + file + "'", &status);
        EXPECT_EQ(status, 0) << out;
        std::map<std::string, std::string> keys;
        std::istringstream lines(out);
        // Splits at the first equals sign, so a value may hold more of them: "Misc/ReadExif=0"
        // gives the key "Misc/ReadExif" and the value "0", while "a=b=c" gives "b=c". Lines
        // without the sign are passed over.
        for (std::string line; std::getline(lines, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos)
                keys[line.substr(0, eq)] = line.substr(eq + 1);
        return keys;
    }
    // Dark pixels of the check box whose middle is at the point of the window: its check mark.
    int Ink(const scenario::TopWindow& w, int x, int y)
    {
        // Counts near-black pixels in a square of 9 x 9, so the result lies between 0 and 81. The
        // number depends on how the mark is drawn, which is why the tests compare it with another
        // box and not with a constant.
        return scenario::Scenario::CountColour(S().Screen(), 0x000000, 80, w.x + x - 4, w.y + y - 4,
                                               w.x + x + 5, w.y + y + 5);
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
};

// Two rounds of the same path: change, quit and read the file, then start, look, quit and read
// again. The second round shows that the values are loaded as well as written.
TEST_F(PreferencesScenario, ChangedPreferencesAreKeptAfterARestart)
{
    pid_t pid = 0;
    scenario::TopWindow main = StartMain(pid);
    ASSERT_NE(main.id, 0u) << "no main window";
    scenario::TopWindow dialog = OpenPreferences(main);
    ASSERT_NE(dialog.id, 0u) << "no preferences dialog";
    EXPECT_TRUE(S().Keep(S().Screen(), "preferences-dialog"));
    // The auto-size box is not clicked in this test, so its mark serves as the measure of a ticked
    // box. Half of it is the limit: with 20 dark pixels here, a box with more than 10 counts as
    // ticked and one with fewer as empty.
    const int checked = Ink(dialog, kBoxX, kAutoSizeBoxY);
    EXPECT_GT(Ink(dialog, kBoxX, kExifBoxY), checked / 2) << "reading EXIF is on by default";
    S().Click(dialog.x + kBoxX, dialog.y + kExifBoxY);
    // A click toggles, so this relies on the box being ticked at the start. Were it off, the click
    // would switch it on and the check for "0" in the file would fail.
    S().Click(dialog.x + kBoxX, dialog.y + kNewsBoxY);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(S().Keep(S().Screen(), "preferences-dialog-changed"));
    S().Click(dialog.x + kOkX, dialog.y + kOkY);
    ASSERT_TRUE(S().WaitGone(dialog.id, 5000)) << "OK did not close the dialog";
    // The file is read after the process has ended, when the keys written on closing are in it.
    ASSERT_EQ(Quit(main, pid), 0);

    std::map<std::string, std::string> keys = Settings();
    // Indexing the map adds a missing key with an empty value, which then fails the comparison. A
    // key that was not written is thus reported too.
    EXPECT_EQ(keys["Misc/ReadExif"], "0");
    EXPECT_EQ(keys["Misc/ShowNewsCenter"], "0");
    // The untouched options are checked as well, so that storing the two changes cannot disturb
    // their neighbours unnoticed.
    EXPECT_EQ(keys["Misc/AutoSize"], "1");
    EXPECT_EQ(keys["Form/InitMax"], "1");
    EXPECT_EQ(keys["StatusBar/Visible"], "1");

    // Started again: the dialog shows them as left, and the next quit keeps them.
    main = StartMain(pid);
    ASSERT_NE(main.id, 0u);
    dialog = OpenPreferences(main);
    ASSERT_NE(dialog.id, 0u);
    EXPECT_TRUE(S().Keep(S().Screen(), "preferences-dialog-after-restart"));
    // Measured anew, as the dialog is a new window. A count of 0 would make both limits below 0,
    // which no count can be under, so this check names the cause first.
    const int stillChecked = Ink(dialog, kBoxX, kAutoSizeBoxY);
    EXPECT_GT(stillChecked, 0);
    EXPECT_LT(Ink(dialog, kBoxX, kExifBoxY), stillChecked / 2) << "reading EXIF shows on again";
    EXPECT_LT(Ink(dialog, kBoxX, kNewsBoxY), stillChecked / 2) << "the news centre shows on again";
    // Leaves the dialog without OK. What the second quit writes therefore comes from the values
    // loaded at the start and not from the dialog's controls.
    S().Key(XK_Escape);
    ASSERT_TRUE(S().WaitGone(dialog.id, 5000));
    ASSERT_EQ(Quit(main, pid), 0);
    keys = Settings();
    EXPECT_EQ(keys["Misc/ReadExif"], "0");
    EXPECT_EQ(keys["Misc/ShowNewsCenter"], "0");
}

// The keys the program writes when it closes, besides the window's place and size.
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

// Covers the keys written on closing in two states. The first run quits maximised with default
// settings; the second starts from a file with a restored place added by hand and ends in
// full-screen view, which must change neither that place nor the stored tool bar and status bar
// choice.
TEST_F(PreferencesScenario, QuittingMaximisedAndInFullScreenWritesEveryKey)
{
    pid_t pid = 0;
    scenario::TopWindow main = StartMain(pid);
    ASSERT_NE(main.id, 0u) << "no main window";
    ASSERT_EQ(Quit(main, pid), 0);
    std::map<std::string, std::string> keys = Settings();
    // Uses count because indexing would create the missing key and hide its absence. For the same
    // reason this loop comes before the indexed checks.
    for (const char* key : kExitKeys)
        EXPECT_EQ(keys.count(key), 1u) << key;
    EXPECT_EQ(keys["Form/InitMax"], "1");
    EXPECT_EQ(keys.count("Form/Left"), 0u) << "a maximised window writes no place";

    // A place of a restored window in the file; full-screen view hides the status bar.
    const std::string file = SettingsFile();
    // The file is edited between the runs: a running program would write its own keys over the
    // change when it closes.
    std::string text = testenv::ReadFile(file);
    const size_t form = text.find("[Form]\n");
    ASSERT_NE(form, std::string::npos);
    // "[Form]\n" is 7 characters long, so the new lines land directly below the header and belong
    // to that section. The check above has shown that Left is not there yet.
    text.insert(form + 7, "Left=40\nTop=30\nWidth=900\nHeight=600\n");
    ASSERT_TRUE(testenv::WriteFile(file, text));
    // Full-screen view shows a picture.
    ASSERT_TRUE(scenario::MakeRosePhoto(S().Home() + "rose.jpg"));
    main = StartMain(pid, {"rose.jpg"});
    ASSERT_NE(main.id, 0u);
    // Gives the photo time to load, since the full-screen view needs a picture.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    S().Key(XK_F9);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_TRUE(S().Keep(S().Screen(), "preferences-full-screen"));
    // Ends the program from within the full-screen view. Going back to the normal view first would
    // show the status bar again, and the check of its key would prove nothing.
    S().Key(XK_F4, XK_Alt_L);
    ASSERT_EQ(S().WaitExit(pid, 15000), 0) << "Alt+F4 did not end the program";
    keys = Settings();
    // The full list once more: closing from this view must not leave out any key that a normal
    // quit writes.
    for (const char* key : kExitKeys)
        EXPECT_EQ(keys.count(key), 1u) << key;
    EXPECT_EQ(keys["Form/InitMax"], "1");
    // The four numbers are the ones inserted above. The window was not restored in this run, so
    // they must pass through from the file unchanged and not be replaced by the full-screen size.
    EXPECT_EQ(keys["Form/Left"], "40");
    EXPECT_EQ(keys["Form/Top"], "30");
    EXPECT_EQ(keys["Form/Width"], "900");
    EXPECT_EQ(keys["Form/Height"], "600");
    EXPECT_EQ(keys["StatusBar/Visible"], "1") << "the user's choice, not what full-screen view hides";
}

// Follows a folder from the browser through the dialog's list into the settings file; no plug-in
// is needed for that, so the folder stays empty.
TEST_F(PreferencesScenario, APlugInFolderChosenInThePlugInSettingsIsStored)
{
    // Made before the program starts, so the browser finds it. mkdir also fails when the folder
    // already exists, so the scratch home must not hold one from an earlier run.
    ASSERT_EQ(mkdir((S().Home() + "plugins").c_str(), 0755), 0);
    // The plug-in commands need a picture.
    ASSERT_TRUE(scenario::MakeRosePhoto(S().Home() + "rose.jpg"));
    pid_t pid = 0;
    const scenario::TopWindow main = StartMain(pid, {"rose.jpg"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_NE(main.id, 0u) << "no main window";
    // Effects > Plug-in filter (the last item) > Settings.
    const scenario::TopWindow effects = S().OpenMenu(main, kEffectsMenu);
    ASSERT_NE(effects.id, 0u) << "the Effects menu did not open";
    EXPECT_TRUE(S().Keep(S().Screen(), "plugin-effects-menu"));
    // The last argument asks for the submenu that the item opens, which is returned as a window of
    // its own.
    const scenario::TopWindow plugins = S().ClickMenuItem(effects, effects.height - 12, true);
    ASSERT_NE(plugins.id, 0u) << "the plug-in submenu did not open";
    // Taken with both menus open, so neither of them can be taken for the dialog.
    std::set<Window> known = S().TopWindowIds();
    S().ClickMenuItem(plugins, 11);
    const scenario::TopWindow dialog = S().WaitForNewWindow(known, 250, 200, 10000);
    ASSERT_NE(dialog.id, 0u) << "no plug-in folders dialog";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(S().Keep(S().Screen(), "plugin-folders-dialog"));

    // Add: the folder browser; Home, opened, then the folder by its name, and OK.
    known = S().TopWindowIds();
    // The set was renewed just before this click and now holds the folders dialog. That dialog is
    // itself larger than the 200 x 200 asked of the browser and would otherwise be found in its
    // place.
    S().Click(dialog.x + kAddX, dialog.y + kAddY);
    const scenario::TopWindow browser = S().WaitForNewWindow(known, 200, 200, 10000);
    ASSERT_NE(browser.id, 0u) << "no folder browser";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(S().Type("home"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    // Opens the Home entry so that the folders inside it can be reached by the name typed next.
    S().Key(XK_Right);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(S().Type("plugins"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(S().Keep(S().Screen(), "plugin-folder-browser"));
    S().Key(XK_Return);
    // The browser must be gone before the click on OK, which is meant for the dialog behind it.
    ASSERT_TRUE(S().WaitGone(browser.id, 5000)) << "the folder browser stayed";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(S().Keep(S().Screen(), "plugin-folders-dialog-added"));
    S().Click(dialog.x + kPluginOkX, dialog.y + kPluginOkY);
    ASSERT_TRUE(S().WaitGone(dialog.id, 5000)) << "OK did not close the dialog";
    ASSERT_EQ(Quit(main, pid), 0);

    std::map<std::string, std::string> keys = Settings();
    // The stored path ends in a slash, although the folder was created without one.
    EXPECT_EQ(keys["FilterPlugins/Dirs"], S().Home() + "plugins/");
    // Nothing in this test touches these two settings; the values are what the dialog stores when
    // they are left as they are.
    EXPECT_EQ(keys["FilterPlugins/Type"], "1");
    EXPECT_EQ(keys["FilterPlugins/Subs"], "0");
}

// The whole way of a plug-in: found in the chosen folder, offered in the menu, run on a selection
// and undone. The result is judged by comparing screenshots at the same points, so the photo must
// not move on the screen between them.
TEST_F(PreferencesScenario, APlugInOfTheChosenFolderRunsFromTheEffectsMenuOnASelectionAndIsUndone)
{
    const std::string folder = S().Home() + "plugins";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // The plug-in is in place before the folder is chosen in the dialog. copy_file throws when the
    // source is missing or the target exists, which ends the test at once.
    std::filesystem::copy_file(std::string(TEST_PLUGIN_DIR) + "/invert.8bf", folder + "/invert.8bf");
    ASSERT_TRUE(scenario::MakeRosePhoto(S().Home() + "rose.jpg"));
    pid_t pid = 0;
    const scenario::TopWindow main = StartMain(pid, {"rose.jpg"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_NE(main.id, 0u) << "no main window";

    // The folder chosen in the plug-in settings, as the user does it.
    scenario::TopWindow effects = S().OpenMenu(main, kEffectsMenu);
    ASSERT_NE(effects.id, 0u);
    scenario::TopWindow plugins = S().ClickMenuItem(effects, effects.height - 12, true);
    ASSERT_NE(plugins.id, 0u);
    EXPECT_TRUE(S().Keep(S().Screen(), "plugin-submenu-empty"));
    std::set<Window> known = S().TopWindowIds();
    S().ClickMenuItem(plugins, 11);
    const scenario::TopWindow dialog = S().WaitForNewWindow(known, 250, 200, 10000);
    ASSERT_NE(dialog.id, 0u) << "no plug-in folders dialog";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Renewed for the same reason as in the test before: the open dialog must count as known when
    // the browser is awaited.
    known = S().TopWindowIds();
    S().Click(dialog.x + kAddX, dialog.y + kAddY);
    const scenario::TopWindow browser = S().WaitForNewWindow(known, 200, 200, 10000);
    ASSERT_NE(browser.id, 0u) << "no folder browser";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(S().Type("home"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    S().Key(XK_Right);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(S().Type("plugins"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    S().Key(XK_Return);
    ASSERT_TRUE(S().WaitGone(browser.id, 5000)) << "the folder browser stayed";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    S().Click(dialog.x + kPluginOkX, dialog.y + kPluginOkY);
    ASSERT_TRUE(S().WaitGone(dialog.id, 5000)) << "OK did not close the dialog";
    std::this_thread::sleep_for(std::chrono::milliseconds(600));

    // The photo as shown, and a rectangle selected on it with the rectangle tool (R).
    const scenario::Box area{main.x + 40, main.y + 115, main.x + main.width - 4,
                             main.y + main.height - scenario::kBelowPictureArea};
    scenario::Box photo;
    // The rose is 70 x 46 pixels and enlarged eight times, hence 560 x 368. The lambda leaves the
    // last box it saw in photo, so a timeout shows up in the width check below.
    scenario::WaitFor(
        [&]
        {
            photo = scenario::PictureBox(S().Screen(), area, 0);
            return photo.Width() == 560 && photo.Height() == 368;
        },
        10000);
    ASSERT_EQ(photo.Width(), 560) << "the photo is not shown at 100 %";
    // Taken before the selection is made, so that no outline is in the picture used for
    // comparison.
    const raster::OwnedSurface before = S().Screen();
    S().Key(XK_r);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Selects from (100, 80) to (300, 240) in the photo's own pixels, as it is shown at 100 %. The
    // limits in the loops below are derived from these corners.
    S().Drag(photo.left + 100, photo.top + 80, photo.left + 300, photo.top + 240, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));

    // Effects > Plug-in filter > Brovista Tests > Invert.
    effects = S().OpenMenu(main, kEffectsMenu);
    ASSERT_NE(effects.id, 0u);
    plugins = S().ClickMenuItem(effects, effects.height - 12, true);
    ASSERT_NE(plugins.id, 0u) << "the plug-in submenu did not open";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The plug-in's category is the last entry of the submenu, so it is counted from the bottom,
    // while Settings is reached from the top.
    const scenario::TopWindow category = S().ClickMenuItem(plugins, plugins.height - 11, true);
    ASSERT_NE(category.id, 0u) << "the plug-ins' category did not open";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(S().Keep(S().Screen(), "plugin-effects-menu-with-plugin"));
    S().ClickMenuItem(category, 11);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const raster::OwnedSurface after = S().Screen();
    EXPECT_TRUE(S().Keep(after, "plugin-run-on-selection"));

    // Inside the selection (away from its outline) the photo is inverted, outside it is not.
    int inverted = 0, kept = 0, inside = 0, outside = 0;
    // Every third pixel is enough and keeps 4 pixels away from the photo's edges: x runs from 4 to
    // 553 and y from 4 to 361, which makes 184 x 120 points.
    for (int y = 4; y < 364; y += 3)
        for (int x = 4; x < 556; x += 3)
        {
            const uint32_t was = before.Row(photo.top + y)[photo.left + x] & 0xFFFFFF;
            const uint32_t now = after.Row(photo.top + y)[photo.left + x] & 0xFFFFFF;
            // Stays at least 4 pixels inside the selection. Together with the test for outside,
            // this leaves out a band around the edge where the outline is drawn: x = 100 falls in
            // neither group, x = 106 with y = 85 counts as inside.
            if (x > 103 && x < 297 && y > 83 && y < 237)
            {
                ++inside;
                // Inverting turns each channel c into 255 - c, so 0x102030 becomes 0xEFDFCF. The
                // mask clears the top byte, which the complement has set.
                inverted += scenario::NearColour(now, ~was & 0xFFFFFF, 2);
            }
            else if (x < 96 || x > 304 || y < 76 || y > 244)
            {
                ++outside;
                // No tolerance here: the plug-in must leave pixels outside the selection exactly
                // as they were.
                kept += now == was;
            }
        }
    // The points inside number 64 x 51 = 3264, and each one must match.
    EXPECT_EQ(inverted, inside);
    EXPECT_EQ(kept, outside);

    // Undo gives the photo back.
    S().Key(XK_z, XK_Control_L);
    // One undo step must take back the whole run. The selection may still be shown afterwards, so
    // the comparison keeps to the inner points, away from the outline.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const raster::OwnedSurface undone = S().Screen();
    EXPECT_TRUE(S().Keep(undone, "plugin-run-undone"));
    int back = 0, compared = 0;
    for (int y = 4; y < 364; y += 3)
        for (int x = 4; x < 556; x += 3)
            if (x > 103 && x < 297 && y > 83 && y < 237)
            {
                ++compared;
                // Compared exactly, since undo must restore the stored pixels and not invert them
                // a second time with rounding.
                back += (undone.Row(photo.top + y)[photo.left + x] & 0xFFFFFF) ==
                        (before.Row(photo.top + y)[photo.left + x] & 0xFFFFFF);
            }
    EXPECT_EQ(back, compared);
    // The picture holds a selection: the program would ask about saving it.
    S().Kill(pid);
}

} // namespace
