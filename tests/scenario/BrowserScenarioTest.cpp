// The picture browser as a user works with it: Ctrl+B opens it on the folder of the settings with
// its thumbnails and status bar, a rename typed in place renames the file, a double click opens a
// picture in the main window, three files copied in the browser are on the clipboard as addresses
// that another program (xclip) reads, and addresses another program placed there paste as files;
// the view and sort submenus of the tool bar switch to details sorted by name, and quitting keeps
// them in the settings file.
// The program's headers come before X11's, whose macros would clash with them.
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace
{

constexpr int kFileMenu = 16;
// Places in the browser window (from its top-left corner): the tool bar's Rename, View and Sort
// buttons, the first two thumbnails of the first row and the first of the second row.
constexpr int kToolBarY = 44, kRenameX = 303, kViewX = 334, kSortX = 365;
constexpr int kThumbY = 112, kFirstThumbX = 237, kSecondThumbX = 353, kThirdThumbX = 469;
constexpr int kSecondRowY = 237;
// Places in the popups: "Details" of the View submenu, "File name" of the Sort submenu, and "Copy"
// and "Paste" of the list's menu, below the point it opened at.
constexpr int kDetailsY = 86, kFileNameY = 29, kCopyY = 115, kEmptyPasteY = 39;

class BrowserScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("browser"));
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
    }
    scenario::Scenario& S() { return *m_scenario; }

    // The program's user data folder, made at its start (the one holding "albums").
    std::string DataFolder()
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(S().Home() + ".local/share"))
            if (entry.is_directory() && entry.path().filename() == "albums")
                return entry.path().parent_path().string() + "/";
        return {};
    }
    std::map<std::string, std::string> Settings(const std::string& file)
    {
        int status = -1;
        const std::string out =
            testenv::RunCommand(std::string("python3 ") + SETTINGS_KEYS_SCRIPT + " '" + file + "'", &status);
        EXPECT_EQ(status, 0) << out;
        std::map<std::string, std::string> keys;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos)
                keys[line.substr(0, eq)] = line.substr(eq + 1);
        return keys;
    }
    int Red(const scenario::TopWindow& w)
    {
        return scenario::Scenario::CountColour(S().Screen(), 0xFF0000, 40, w.x, w.y, w.x + w.width,
                                               w.y + w.height);
    }
    std::string Clipboard(const char* target)
    {
        return testenv::RunCommand("DISPLAY=" + S().DisplayName() +
                                   " timeout 5 xclip -selection clipboard -t " + target + " -o 2>/dev/null");
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
};

} // namespace

TEST_F(BrowserScenario, BrowsingRenamingOpeningAndCopyingFiles)
{
    REQUIRE_TOOLS("convert-im6.q16", "xclip", "python3");
    const std::string pics = S().Home() + "pics/";
    const std::string other = S().Home() + "other/";
    std::filesystem::create_directories(pics);
    std::filesystem::create_directories(other);
    for (const char* colour : {"blue", "green", "orange", "purple", "red"})
        ASSERT_EQ(std::system(("convert-im6.q16 -size 320x240 xc:" + std::string(colour) + " '" + pics +
                               colour + ".jpg'")
                                  .c_str()),
                  0);

    const pid_t pid = S().Start({});
    ASSERT_GT(pid, 0);
    const scenario::TopWindow main = S().WaitForWindow(
        [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
    ASSERT_NE(main.id, 0u) << "no main window";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The browser reads its settings when it is made: the start folder is put in before.
    const std::string data = DataFolder();
    ASSERT_FALSE(data.empty());
    const std::string ini = data + "Brovista.ini";
    {
        std::ofstream out(ini, std::ios::app);
        out << "\n[RecentFiles]\nImgBrowserDir=" << pics << "\n";
    }

    std::set<Window> known = S().TopWindowIds();
    S().Click(main.x + main.width / 2, main.y + main.height / 2);
    S().Key(XK_b, XK_Control_L);
    std::string folder = pics;
    folder.pop_back();
    const scenario::TopWindow browser = S().WaitForTitle("Browser -- Folder: " + folder, 10000);
    if (!browser.id)
    {
        S().Keep(S().Screen(), "browser-missing");
        for (const scenario::TopWindow& w : S().TopWindows())
            ADD_FAILURE() << "window: " << S().Title(w.id) << " " << w.width << "x" << w.height;
        ADD_FAILURE() << testenv::ReadFile(ini);
    }
    ASSERT_NE(browser.id, 0u) << "no browser on the folder";
    // The thumbnails come one per tick: the red one among them.
    EXPECT_TRUE(scenario::WaitFor([&] { return Red(browser) > 2000; }, 10000));
    EXPECT_TRUE(S().Keep(S().Screen(), "browser-thumbnails"));

    // A rename typed in place.
    S().Click(browser.x + kSecondThumbX, browser.y + kThumbY);
    S().Click(browser.x + kRenameX, browser.y + kToolBarY);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    S().Key(XK_a, XK_Control_L);
    EXPECT_TRUE(S().Type("emerald.jpg\n"));
    EXPECT_TRUE(scenario::WaitFor([&] { return std::filesystem::exists(pics + "emerald.jpg"); }, 5000));
    EXPECT_FALSE(std::filesystem::exists(pics + "green.jpg"));

    // A double click opens the picture in the main window.
    S().Click(browser.x + kFirstThumbX, browser.y + kSecondRowY);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    S().Click(browser.x + kFirstThumbX, browser.y + kSecondRowY);
    S().Click(browser.x + kFirstThumbX, browser.y + kSecondRowY);
    EXPECT_TRUE(
        scenario::WaitFor([&] { return S().Title(main.id).find("red.jpg") != std::string::npos; }, 10000))
        << S().Title(main.id);

    // Three files copied: another program reads their addresses.
    S().Click(browser.x + kFirstThumbX, browser.y + kThumbY);
    S().Key(XK_Right, XK_Shift_L);
    S().Key(XK_Right, XK_Shift_L);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    known = S().TopWindowIds();
    const int mx = browser.x + kFirstThumbX, my = browser.y + kThumbY;
    S().MoveTo(mx, my);
    S().Button(3, true);
    S().Button(3, false);
    const scenario::TopWindow menu = S().WaitForNewWindow(known, 50, 50, 5000);
    ASSERT_NE(menu.id, 0u) << "no menu";
    EXPECT_TRUE(S().Keep(S().Screen(), "browser-menu"));
    S().Click(menu.x + 40, menu.y + kCopyY);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string uris = Clipboard("text/uri-list");
    EXPECT_NE(uris.find("file://" + pics + "blue.jpg\r\n"), std::string::npos) << uris;
    EXPECT_NE(uris.find("file://" + pics + "emerald.jpg\r\n"), std::string::npos) << uris;
    EXPECT_NE(uris.find("file://" + pics + "orange.jpg\r\n"), std::string::npos) << uris;

    // Addresses another program placed: pasted as files into the folder shown. xclip stays to
    // serve them (until the display goes) with its output let go.
    const std::string extra = S().Home() + "extra.png";
    ASSERT_EQ(std::system(("convert-im6.q16 -size 10x10 xc:white '" + extra + "'").c_str()), 0);
    testenv::RunCommand("printf 'file://%s\\r\\n' '" + extra + "' | DISPLAY=" + S().DisplayName() +
                        " xclip -selection clipboard -t text/uri-list -i >/dev/null 2>&1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // On the empty space beside the second row, with nothing selected.
    S().Click(browser.x + kThirdThumbX + 120, browser.y + kSecondRowY + 120);
    known = S().TopWindowIds();
    S().MoveTo(browser.x + kThirdThumbX + 120, browser.y + kSecondRowY + 120);
    S().Button(3, true);
    S().Button(3, false);
    const scenario::TopWindow empty = S().WaitForNewWindow(known, 50, 50, 5000);
    ASSERT_NE(empty.id, 0u) << "no menu on the empty list";
    // With nothing selected the menu begins with Slideshow, a line, Paste.
    S().Click(empty.x + 40, empty.y + kEmptyPasteY);
    EXPECT_TRUE(scenario::WaitFor([&] { return std::filesystem::exists(pics + "extra.png"); }, 5000));

    // Details, sorted by name, from the tool bar's submenus.
    known = S().TopWindowIds();
    S().Click(browser.x + kViewX, browser.y + kToolBarY);
    const scenario::TopWindow view = S().WaitForNewWindow(known, 50, 50, 5000);
    ASSERT_NE(view.id, 0u);
    S().Click(view.x + 40, view.y + kDetailsY);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    known = S().TopWindowIds();
    S().Click(browser.x + kSortX, browser.y + kToolBarY);
    const scenario::TopWindow sort = S().WaitForNewWindow(known, 50, 50, 5000);
    ASSERT_NE(sort.id, 0u);
    EXPECT_TRUE(S().Keep(S().Screen(), "browser-sort-menu"));
    S().Click(sort.x + 40, sort.y + kFileNameY);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LT(Red(browser), 500) << "no thumbnails in the details view";
    EXPECT_TRUE(S().Keep(S().Screen(), "browser-details"));

    // Quit: the browser's settings are written.
    const scenario::TopWindow file = S().OpenMenu(main, kFileMenu);
    ASSERT_NE(file.id, 0u);
    S().Click(file.x + 40, file.y + file.height - 12);
    // A picture is open and unchanged: nothing to ask.
    EXPECT_EQ(S().WaitExit(pid, 15000), 0);
    std::map<std::string, std::string> keys = Settings(ini);
    EXPECT_EQ(keys["ImageBrowser/ViewStyle"], "0");
    EXPECT_EQ(keys["ImageBrowser/SortBy"], "1");
    EXPECT_EQ(keys["ImageBrowser/InitMax"], "0");
    EXPECT_EQ(keys["RecentFiles/ImgBrowserDir"], pics);
}
