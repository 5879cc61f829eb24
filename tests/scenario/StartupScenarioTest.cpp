// The program as a user starts it: `Brovista photo.png` under X shows the main window with the
// picture; a second `Brovista other.jpg` hands its file to the first and ends at once; a file sent
// by another user's process is refused; a menu shortcut works at once and after clicks into the
// window; a killed first instance does not stop the next start; a start-up that cannot find its
// skins says so once and ends with a failure code.
// The program's headers come before X11's, whose macros would clash with them.
#include "ForwardCommandLine.h"
#include "IPCInfo.h"
#include "PeerProcess.h"
#include "TestEnv.h"
#include "ipc.h"

#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on

#include <cstdio>
#include <fstream>
#include <jpeglib.h>
#include <pwd.h>
#include <sys/prctl.h>

namespace
{

constexpr uint32_t kPhotoColour = 0xD82020;  // photo.png
constexpr uint32_t kOtherColour = 0x2040D0;  // other.jpg
constexpr uint32_t kForgedColour = 0x20C040; // forged.png
constexpr int kTolerance = 24;

void WriteSolidPng(const std::string& path, uint32_t rgb, int w, int h)
{
    raster::OwnedSurface s(w, h, 0xFF000000u | rgb);
    ASSERT_TRUE(display::SavePng(s, path, display::PngAlpha::Opaque)) << path;
}

void WriteSolidJpeg(const std::string& path, uint32_t rgb, int w, int h)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(w) * 3);
    for (int x = 0; x < w; ++x)
    {
        row[x * 3] = (rgb >> 16) & 0xFF;
        row[x * 3 + 1] = (rgb >> 8) & 0xFF;
        row[x * 3 + 2] = rgb & 0xFF;
    }
    while (c.next_scanline < c.image_height)
    {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

class StartupScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("scenario"));
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        WriteSolidPng(S().Home() + "photo.png", kPhotoColour, 360, 240);
        WriteSolidJpeg(S().Home() + "other.jpg", kOtherColour, 300, 200);
    }

    scenario::Scenario& S() { return *m_scenario; }

    // Polls the screen until at least `minimum` pixels of the colour show.
    bool WaitForColour(uint32_t rgb, int minimum, int milliseconds)
    {
        return scenario::WaitFor(
            [&] { return scenario::Scenario::CountColour(S().Screen(), rgb, kTolerance) >= minimum; },
            milliseconds);
    }

    // The main window: the largest viewable top-level window.
    // Gives up early when the program has ended.
    bool WaitForMainWindow(pid_t pid, int milliseconds, scenario::TopWindow& out)
    {
        bool found = false;
        scenario::WaitFor(
            [&]
            {
                auto windows = S().TopWindows(600, 400);
                if (!windows.empty())
                {
                    out = windows.front();
                    found = true;
                }
                return found || !S().Running(pid);
            },
            milliseconds);
        return found;
    }

    // Clicks the menu bar x pixels into the main window and gives the popup that opens; none
    // (id 0) when none does.
    scenario::TopWindow OpenMenu(const scenario::TopWindow& main, int x)
    {
        S().Click(main.x + x, main.y + 34);
        scenario::TopWindow popup;
        scenario::WaitFor(
            [&]
            {
                for (const scenario::TopWindow& w : S().TopWindows(50, 50))
                    if (w.id != main.id)
                        popup = w;
                return popup.id != 0;
            },
            5000);
        return popup;
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
};

TEST_F(StartupScenario, OpensItsPictureAndTakesOverTheFileOfASecondInstance)
{
    const scenario::Clock::time_point start = scenario::Clock::now();
    const pid_t first = S().Start({"photo.png"}); // relative to the working folder
    ASSERT_GT(first, 0);
    scenario::TopWindow main;
    ASSERT_TRUE(WaitForMainWindow(first, 15000, main)) << "no main window";
    ASSERT_TRUE(WaitForColour(kPhotoColour, 20000, 15000)) << "photo.png does not show";
    const long shown = scenario::MillisecondsSince(start);
    const raster::OwnedSurface screen = S().Screen();
    EXPECT_TRUE(S().Keep(screen, "startup-main-window"));
    RecordProperty("StartToPictureMs", std::to_string(shown));
    // The picture lies inside the main window.
    EXPECT_GE(scenario::Scenario::CountColour(screen, kPhotoColour, kTolerance, main.x, main.y,
                                              main.x + main.width, main.y + main.height),
              20000);

    const scenario::Clock::time_point handOver = scenario::Clock::now();
    const pid_t second = S().Start({"other.jpg"});
    ASSERT_GT(second, 0);
    EXPECT_EQ(S().WaitExit(second, 3000), 0) << "the second instance did not end with 0";
    const long secondMs = scenario::MillisecondsSince(handOver);
    EXPECT_LT(secondMs, 1000) << "the second instance took " << secondMs << " ms";
    EXPECT_TRUE(WaitForColour(kOtherColour, 15000, 10000)) << "other.jpg did not open in the first instance";
    EXPECT_TRUE(S().Keep(S().Screen(), "second-instance-file"));
    EXPECT_TRUE(S().Running(first));
    // Still one main window: the second instance made none of its own.
    EXPECT_EQ(S().TopWindows(600, 400).size(), 1u);
}

TEST_F(StartupScenario, TheHistogramAndExitThroughTheMenus)
{
    const pid_t first = S().Start({"photo.png"});
    ASSERT_GT(first, 0);
    scenario::TopWindow main;
    ASSERT_TRUE(WaitForMainWindow(first, 15000, main));
    ASSERT_TRUE(WaitForColour(kPhotoColour, 20000, 15000));
    // Ctrl+H opens the histogram of the picture in a window of its own.
    // Image, then its Histogram item: the histogram of the picture opens in the middle of the
    // main window.
    const int cx = main.x + main.width / 2, cy = main.y + main.height / 2;
    const raster::OwnedSurface before = S().Screen();
    const uint32_t background = before.Row(cy)[cx] & 0xFFFFFF;
    const auto plainAroundCentre = [&](const raster::Surface& screen)
    { return scenario::Scenario::CountColour(screen, background, 2, cx - 100, cy - 50, cx + 100, cy + 50); };
    ASSERT_EQ(plainAroundCentre(before), 200 * 100);
    const scenario::TopWindow imageMenu = OpenMenu(main, 88);
    ASSERT_NE(imageMenu.id, 0u) << "the Image menu did not open";
    EXPECT_TRUE(S().Keep(S().Screen(), "image-menu"));
    S().Click(imageMenu.x + 40, imageMenu.y + imageMenu.height - 30);
    ASSERT_TRUE(scenario::WaitFor([&] { return plainAroundCentre(S().Screen()) < 200 * 100 / 2; }, 5000))
        << "no histogram";
    EXPECT_TRUE(S().Keep(S().Screen(), "histogram"));
    // Its one button, at the middle of its bottom edge, closes it.
    S().Click(cx, cy + 77);
    ASSERT_TRUE(scenario::WaitFor([&] { return plainAroundCentre(S().Screen()) == 200 * 100; }, 5000))
        << "the histogram did not close";

    // File, then its last item, Exit: the program ends with 0.
    const scenario::TopWindow fileMenu = OpenMenu(main, 16);
    ASSERT_NE(fileMenu.id, 0u) << "the File menu did not open";
    EXPECT_TRUE(S().Keep(S().Screen(), "file-menu"));
    S().Click(fileMenu.x + 40, fileMenu.y + fileMenu.height - 12);
    EXPECT_EQ(S().WaitExit(first, 10000), 0) << "Exit did not end the program";
}

// The menu shortcuts work as soon as the main window shows, and after a click into the picture
// window (a form of its own inside the main window) or into the empty area around it.
TEST_F(StartupScenario, CtrlHOpensTheHistogramRightAfterTheStartAndAfterClicks)
{
    const pid_t first = S().Start({"photo.png"});
    ASSERT_GT(first, 0);
    scenario::TopWindow main;
    ASSERT_TRUE(WaitForMainWindow(first, 15000, main));
    ASSERT_TRUE(WaitForColour(kPhotoColour, 20000, 15000));
    const int cx = main.x + main.width / 2, cy = main.y + main.height / 2;
    const raster::OwnedSurface before = S().Screen();
    const uint32_t background = before.Row(cy)[cx] & 0xFFFFFF;
    const auto plainAroundCentre = [&](const raster::Surface& screen)
    { return scenario::Scenario::CountColour(screen, background, 2, cx - 100, cy - 50, cx + 100, cy + 50); };
    ASSERT_EQ(plainAroundCentre(before), 200 * 100);
    // The middle of the picture: the median of its pixels on the screen.
    std::vector<int> xs, ys;
    for (int y = main.y; y < main.y + main.height; ++y)
        for (int x = main.x; x < main.x + main.width; ++x)
            if (scenario::Scenario::CountColour(before, kPhotoColour, kTolerance, x, y, x + 1, y + 1))
            {
                xs.push_back(x);
                ys.push_back(y);
            }
    ASSERT_GE(xs.size(), 20000u);
    std::nth_element(xs.begin(), xs.begin() + xs.size() / 2, xs.end());
    std::nth_element(ys.begin(), ys.begin() + ys.size() / 2, ys.end());
    const int pictureX = xs[xs.size() / 2], pictureY = ys[ys.size() / 2];
    const auto histogramWithCtrlH = [&](const char* after)
    {
        S().Key(XK_h, XK_Control_L);
        const bool opened =
            scenario::WaitFor([&] { return plainAroundCentre(S().Screen()) < 200 * 100 / 2; }, 5000);
        EXPECT_TRUE(S().Keep(S().Screen(), std::string("ctrl-h-") + after));
        if (!opened)
            return false;
        // Its one button, at the middle of its bottom edge, closes it.
        S().Click(cx, cy + 77);
        return scenario::WaitFor([&] { return plainAroundCentre(S().Screen()) == 200 * 100; }, 5000);
    };
    EXPECT_TRUE(histogramWithCtrlH("start")) << "Ctrl+H right after the start";
    S().Click(pictureX, pictureY);
    EXPECT_TRUE(histogramWithCtrlH("picture-click")) << "Ctrl+H after a click into the picture";
    // The empty area around the picture window.
    S().Click(cx, cy);
    EXPECT_TRUE(histogramWithCtrlH("empty-click")) << "Ctrl+H after a click into the empty area";
    EXPECT_TRUE(S().Running(first));
}

TEST_F(StartupScenario, RefusesAFileSentByAnotherUsersProcess)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to send as another user";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    WriteSolidPng(S().Home() + "forged.png", kForgedColour, 300, 200);

    const pid_t first = S().Start({});
    ASSERT_GT(first, 0);
    scenario::TopWindow main;
    ASSERT_TRUE(WaitForMainWindow(first, 15000, main));
    // This process finds the running instance as the program does, through the record in the
    // program's runtime folder.
    setenv("XDG_RUNTIME_DIR", S().RuntimeDir().c_str(), 1);
    setenv("HOME", S().Home().c_str(), 1);
    ASSERT_EQ(win32::ipc::RuntimeFolder(), S().RuntimeDir() + "/brovista");
    IPCInfo record;
    ASSERT_EQ(record.GetState(), IPCInfo::kRunning);
    const HWND window = record.GetMainWindow();
    ASSERT_NE(window, nullptr);
    // Open the door of the runtime folder, so that only the check of the sender can stop the
    // request of the other user.
    ASSERT_EQ(system(("chmod -R a+rwX '" + S().RuntimeDir() + "'").c_str()), 0);
    const std::string forged = S().Home() + "forged.png";
    testenv::ForkedChild sender(
        [&]
        {
            // The runtime folder was opened while still root, as a sender of the same user would;
            // the process becomes the other user, keeping its own /proc entries reachable.
            if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
                return 2;
            prctl(PR_SET_DUMPABLE, 1);
            GStringVector args;
            args.push_back(GString(forged.c_str()));
            const HandOverResult result = ForwardCommandLine(window, args);
            return result.sent == 0 ? 0 : 1;
        },
        false);
    ASSERT_TRUE(sender.Started());
    EXPECT_EQ(sender.Result(), 0) << "the request of another user was taken";
    ASSERT_EQ(system(("chmod -R go-rwx '" + S().RuntimeDir() + "'").c_str()), 0);
    // Give a wrongly taken request time to open.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const raster::OwnedSurface screen = S().Screen();
    EXPECT_TRUE(S().Keep(screen, "forged-request"));
    EXPECT_EQ(scenario::Scenario::CountColour(screen, kForgedColour, kTolerance), 0)
        << "the running instance opened a file another user sent";
    EXPECT_TRUE(S().Running(first));
}

TEST_F(StartupScenario, AKilledFirstInstanceDoesNotStopTheNextStart)
{
    const pid_t first = S().Start({});
    ASSERT_GT(first, 0);
    scenario::TopWindow main;
    ASSERT_TRUE(WaitForMainWindow(first, 15000, main));
    S().Kill(first);
    ASSERT_TRUE(scenario::WaitFor([&] { return S().TopWindows(600, 400).empty(); }, 5000));

    const scenario::Clock::time_point start = scenario::Clock::now();
    const pid_t next = S().Start({"photo.png"});
    ASSERT_GT(next, 0);
    EXPECT_TRUE(WaitForColour(kPhotoColour, 20000, 15000)) << "the next start did not show its picture";
    EXPECT_TRUE(S().Running(next));
    RecordProperty("RestartToPictureMs", std::to_string(scenario::MillisecondsSince(start)));
}

TEST_F(StartupScenario, AStartWithoutItsSkinsSaysSoOnceAndFails)
{
    // A program folder without skins: the program files, but an empty skins folder.
    const std::string folder = S().Home() + "program/";
    ASSERT_EQ(system(("mkdir -p '" + folder + "' && cp -r '" + std::string(BROVISTA_PROGRAM_DIR) + "/.' '" +
                      folder + "' && rm -rf '" + folder + "skins'")
                         .c_str()),
              0);
    setenv("BROVISTA_PROGRAM_DIR", folder.c_str(), 1);
    const pid_t failing = S().Start({});
    unsetenv("BROVISTA_PROGRAM_DIR");
    ASSERT_GT(failing, 0);
    // One message box, and nothing else.
    std::vector<scenario::TopWindow> boxes;
    scenario::WaitFor(
        [&]
        {
            boxes = S().TopWindows(100, 50);
            return !boxes.empty() || !S().Running(failing);
        },
        15000);
    ASSERT_FALSE(boxes.empty()) << "no message";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    boxes = S().TopWindows(100, 50);
    EXPECT_TRUE(S().Keep(S().Screen(), "startup-failure-message"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_LT(boxes.front().height, 300) << "a message, not a main window";
    S().Key(XK_Return);
    const int code = S().WaitExit(failing, 5000);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1) << "the program did not end after its message";
}

// Without an X display the program does not run unseen: it says why and ends with a failure code.
TEST(StartupWithoutDisplay, SaysWhyAndFails)
{
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const std::string home = testenv::MakeScratchDir("nodisplay");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        dup2(out[1], 2);
        close(out[0]);
        unsetenv("DISPLAY");
        unsetenv("BROVISTA_DISPLAY");
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
        // A program that ran on unseen would be stopped after ten seconds and fail the test.
        execl("/usr/bin/timeout", "timeout", "10", BROVISTA_PROGRAM, "photo.png",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(said.find("no X display"), std::string::npos) << said;
}

} // namespace
