// The browser panel below the picture windows and the slideshow as a user meets them: a picture
// opened shows its thumbnail in the panel; the effects tab switched to, the program quit and
// started again shows the effect samples, and the picture tab brought back is kept in the
// settings; the browser's slideshow button shows the folder's first picture full screen, shrunk by
// the slideshow's rule, Page Down the next one at its own size, Escape ends it.
// The program's headers come before X11's, whose macros would clash with them.
#include "OracleTools.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace
{

constexpr int kFileMenu = 16;
// The panel's tab buttons, from the main window's left and bottom edges.
constexpr int kTabX = 15, kPictureTabUp = 119, kEffectTabUp = 95;
// The band of the panel's thumbnails, from the main window's bottom edge.
constexpr int kBandTop = 110, kBandBottom = 22;
// The browser's tool bar: the slideshow button; the empty space of its list.
constexpr int kToolBarY = 44, kSlideshowX = 179;
constexpr int kEmptyX = 600, kEmptyY = 400;

class ThumbsScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("thumbs"), "1920x1080x24");
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
    }
    scenario::Scenario& S() { return *m_scenario; }

    scenario::TopWindow StartMain(pid_t& pid, const std::vector<std::string>& files)
    {
        pid = S().Start(files);
        EXPECT_GT(pid, 0);
        scenario::TopWindow main = S().WaitForWindow(
            [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        return main;
    }
    int Quit(const scenario::TopWindow& main, pid_t pid)
    {
        const scenario::TopWindow menu = S().OpenMenu(main, kFileMenu);
        EXPECT_NE(menu.id, 0u);
        S().Click(menu.x + 40, menu.y + menu.height - 12);
        return S().WaitExit(pid, 15000);
    }
    std::string SettingsFile()
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(S().Home() + ".local/share"))
            if (entry.path().extension() == ".ini" && entry.path().stem() == "Brovista")
                return entry.path();
        return {};
    }
    std::map<std::string, std::string> Settings()
    {
        const std::string file = SettingsFile();
        EXPECT_FALSE(file.empty()) << "no user settings file";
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
    // Pixels of the colour in the panel's band of thumbnails.
    int InBand(const scenario::TopWindow& main, uint32_t colour)
    {
        const int bottom = main.y + main.height;
        return scenario::Scenario::CountColour(S().Screen(), colour, 30, main.x + 40, bottom - kBandTop,
                                               main.x + main.width, bottom - kBandBottom);
    }
    void ClickTab(const scenario::TopWindow& main, int up)
    {
        S().Click(main.x + kTabX, main.y + main.height - up);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
};

} // namespace

TEST_F(ThumbsScenario, ThePanelShowsTheOpenPictureAndKeepsItsTabOverARestart)
{
    REQUIRE_TOOLS("convert-im6.q16", "python3");
    const std::string red = S().Home() + "red.png";
    ASSERT_EQ(std::system(("convert-im6.q16 -size 320x240 xc:red '" + red + "'").c_str()), 0);
    pid_t pid = 0;
    scenario::TopWindow main = StartMain(pid, {red});
    ASSERT_NE(main.id, 0u) << "no main window";
    // The picture's thumbnail in the panel, on the picture tab.
    EXPECT_TRUE(scenario::WaitFor([&] { return InBand(main, 0xFF0000) > 2000; }, 10000))
        << InBand(main, 0xFF0000);
    EXPECT_TRUE(S().Keep(S().Screen(), "thumbs-picture-panel"));

    ClickTab(main, kEffectTabUp);
    // (The samples' roofs are red too, a few pixels.)
    EXPECT_LT(InBand(main, 0xFF0000), 200) << "the effect samples replace the picture's thumbnail";
    // The samples: the original's sky and the threshold's white among them.
    EXPECT_GT(InBand(main, 0xFFFFFF), 500);
    EXPECT_TRUE(S().Keep(S().Screen(), "thumbs-effect-panel"));
    ASSERT_EQ(Quit(main, pid), 0);
    EXPECT_EQ(Settings()["UniBrowser/Tab"], "0");

    main = StartMain(pid, {red});
    ASSERT_NE(main.id, 0u) << "no main window after the restart";
    EXPECT_LT(InBand(main, 0xFF0000), 200) << "the effect tab again";
    EXPECT_GT(InBand(main, 0xFFFFFF), 500);
    ClickTab(main, kPictureTabUp);
    EXPECT_GT(InBand(main, 0xFF0000), 2000) << "the open picture on the picture tab";
    ASSERT_EQ(Quit(main, pid), 0);
    EXPECT_EQ(Settings()["UniBrowser/Tab"], "1");
}

TEST_F(ThumbsScenario, TheBrowsersSlideshowShowsThePicturesFullScreen)
{
    REQUIRE_TOOLS("convert-im6.q16", "python3");
    const std::string pics = S().Home() + "pics/";
    std::filesystem::create_directories(pics);
    // Larger than the screen: shrunk (the default display flags) to 1440 x 1080.
    const std::string first = pics + "a.png";
    ASSERT_EQ(std::system(("convert-im6.q16 -size 2400x1800 gradient:blue-yellow -fill red -draw "
                           "'circle 1200,900 1200,300' -fill white -draw 'rectangle 0,0 40,1799' -depth 8 '" +
                           first + "'")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("convert-im6.q16 -size 640x480 xc:'#00a000' '" + pics + "b.png'").c_str()), 0);
    const std::string ppm = S().Home() + "a.ppm";
    ASSERT_EQ(std::system(("convert-im6.q16 '" + first + "' -depth 8 '" + ppm + "'").c_str()), 0);
    const scenario::PpmPicture picture = scenario::ReadPpm(ppm);
    ASSERT_EQ(picture.width, 2400);

    // A first run writes the settings file; the browser's folder and the slideshow's longest
    // interval (no picture changes by itself while the test looks) go into it for the next.
    pid_t pid = 0;
    scenario::TopWindow main = StartMain(pid, {});
    ASSERT_NE(main.id, 0u) << "no main window";
    ASSERT_EQ(Quit(main, pid), 0);
    const std::string ini = SettingsFile();
    ASSERT_FALSE(ini.empty());
    {
        std::string text = testenv::ReadFile(ini);
        const size_t recent = text.find("[RecentFiles]\n");
        ASSERT_NE(recent, std::string::npos);
        text.insert(recent + 14, "ImgBrowserDir=" + pics + "\n");
        const size_t section = text.find("[Slideshow]\n");
        ASSERT_NE(section, std::string::npos);
        const size_t interval = text.find("Interval=", section);
        ASSERT_NE(interval, std::string::npos);
        text.replace(interval, text.find('\n', interval) - interval, "Interval=180");
        std::ofstream(ini, std::ios::trunc) << text;
    }
    main = StartMain(pid, {});
    ASSERT_NE(main.id, 0u) << "no main window after the restart";
    S().Click(main.x + main.width / 2, main.y + main.height / 2);
    S().Key(XK_b, XK_Control_L);
    std::string folder = pics;
    folder.pop_back();
    const scenario::TopWindow browser = S().WaitForTitle("Browser -- Folder: " + folder, 10000);
    ASSERT_NE(browser.id, 0u) << "no browser on the folder";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    // Nothing selected: every picture of the folder.
    S().Click(browser.x + kEmptyX, browser.y + kEmptyY);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::set<Window> known = S().TopWindowIds();
    S().Click(browser.x + kSlideshowX, browser.y + kToolBarY);
    const scenario::TopWindow show = S().WaitForNewWindow(known, 1920, 1080, 10000);
    ASSERT_NE(show.id, 0u) << "no full-screen slideshow";
    EXPECT_EQ(show.x, 0);
    EXPECT_EQ(show.y, 0);
    ASSERT_TRUE(scenario::WaitFor(
        [&]
        { return scenario::Scenario::CountColour(S().Screen(), 0xFF0000, 10, 700, 300, 1200, 800) > 100000; },
        5000))
        << "the first picture";
    const raster::OwnedSurface screen = S().Screen();
    EXPECT_TRUE(S().Keep(screen, "thumbs-slideshow-first"));

    // The picture scaled by the slideshow's rule: the display size is the picture's times the
    // smaller of the screen's ratios, centred, sampled at the pixel centres in 12-bit steps.
    const double scale = std::min(1920.0 / 2400, 1080.0 / 1800);
    const int dw = int(std::trunc(2400 * scale)), dh = int(std::trunc(1800 * scale));
    const int left = (1920 - dw) / 2, top = (1080 - dh) / 2;
    const int64_t stepX = int64_t(4096 / (double(dw) / 2400)), stepY = int64_t(4096 / (double(dh) / 1800));
    int different = 0, compared = 0;
    for (int y = 0; y < 1080; y += 3)
        for (int x = 0; x < 1920; x += 3)
        {
            uint32_t want = 0;
            if (x >= left && x < left + dw && y >= top && y < top + dh)
                want = picture.At(int(((x - left) * stepX + stepX / 2) >> 12),
                                  int(((y - top) * stepY + stepY / 2) >> 12));
            different += (screen.Row(y)[x] & 0xFFFFFF) != want;
            ++compared;
        }
    EXPECT_EQ(different, 0) << "of " << compared;

    // Page Down: the second at its own size, centred.
    S().Key(XK_Next);
    EXPECT_TRUE(scenario::WaitFor(
        [&] {
            return scenario::Scenario::CountColour(S().Screen(), 0x00A000, 4, 640, 300, 1280, 780) ==
                   640 * 480;
        },
        5000));
    const raster::OwnedSurface second = S().Screen();
    EXPECT_TRUE(S().Keep(second, "thumbs-slideshow-second"));
    EXPECT_EQ(second.Row(299)[960] & 0xFFFFFF, 0u);
    EXPECT_EQ(second.Row(540)[639] & 0xFFFFFF, 0u);

    S().Key(XK_Escape);
    EXPECT_TRUE(S().WaitGone(show.id, 5000)) << "Escape ends the slideshow";
    S().Kill(pid);
}
