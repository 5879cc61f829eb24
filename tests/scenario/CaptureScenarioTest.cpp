// Screen capture and scanning as a user meets them. File > Screenshot with a delay: the program
// gets out of the way, takes the screen with another program's window on it and opens it as a
// picture. The capture's hot key: one another X client holds is said at once; Ctrl+F9 pressed
// by another client (xdotool) captures. Ctrl+Q on SANE's test device: the source's window, Scan,
// and a picture window with the device's page.
// The program's headers come before X11's, whose macros would clash with them.
#include "SaneTestSupport.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on

#include <map>
#include <string>

namespace
{

constexpr int kFileMenu = 16;
// The middle of File > Screenshot below the top of the File menu.
constexpr int kScreenshotItemY = 191;
// Places in the capture dialog's window (frame included): the Hot key and Timer choices, the
// list of hot keys and the seconds of the timer.
constexpr int kHotkeyX = 34, kHotkeyY = 176;
constexpr int kTimerX = 34, kTimerY = 256;
constexpr int kHotkeyListX = 182, kHotkeyListY = 175;
constexpr int kSecondsX = 123, kSecondsY = 255;
// The other program's window the captures must show.
constexpr uint32_t kPatternColour = 0xE020C0;
constexpr int kTolerance = 10;

class CaptureScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("capture"));
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
    }
    void TearDown() override
    {
        if (m_other && S().X())
        {
            XDestroyWindow(S().X(), m_other);
            XSync(S().X(), False);
        }
    }
    scenario::Scenario& S() { return *m_scenario; }
    void Keep(const std::string& step) { EXPECT_TRUE(S().Keep(S().Screen(), "capture-" + step)); }
    scenario::TopWindow NewWindowAfter(const std::function<void()>& action, int w, int h, int ms = 10000)
    {
        const std::set<Window> known = S().TopWindowIds();
        action();
        const scenario::TopWindow window = S().WaitForNewWindow(known, w, h, ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return window;
    }
    scenario::TopWindow StartProgram()
    {
        m_pid = S().Start({});
        EXPECT_GT(m_pid, 0);
        const scenario::TopWindow main = S().WaitForWindow(
            [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 15000);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return main;
    }
    // Another program's window in one colour, over everything (no window manager places it).
    void ShowOtherProgramsWindow(int x, int y, int w, int h)
    {
        XSetWindowAttributes attrs{};
        attrs.background_pixel = kPatternColour;
        attrs.override_redirect = True;
        m_other = XCreateWindow(S().X(), DefaultRootWindow(S().X()), x, y, static_cast<unsigned>(w),
                                static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWBackPixel | CWOverrideRedirect, &attrs);
        XMapRaised(S().X(), m_other);
        XSync(S().X(), False);
    }
    void HideOtherProgramsWindow()
    {
        XUnmapWindow(S().X(), m_other);
        XSync(S().X(), False);
    }
    int PatternPixels() { return scenario::Scenario::CountColour(S().Screen(), kPatternColour, kTolerance); }
    scenario::TopWindow OpenCaptureDialog(const scenario::TopWindow& main)
    {
        const scenario::TopWindow menu = S().OpenMenu(main, kFileMenu);
        EXPECT_NE(menu.id, 0u);
        return NewWindowAfter([&] { S().Click(menu.x + 40, menu.y + kScreenshotItemY); }, 300, 350);
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
    Window m_other = 0;
    pid_t m_pid = 0;
};

TEST_F(CaptureScenario, AScreenshotByTimerOpensThePictureOfTheScreen)
{
    const scenario::TopWindow main = StartProgram();
    ASSERT_NE(main.id, 0u);
    const scenario::TopWindow dialog = OpenCaptureDialog(main);
    ASSERT_NE(dialog.id, 0u) << "no capture dialog";
    Keep("dialog");
    S().Click(dialog.x + kTimerX, dialog.y + kTimerY);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    S().Click(dialog.x + kSecondsX, dialog.y + kSecondsY);
    S().Key(XK_Home);
    S().Key(XK_End, XK_Shift_L);
    EXPECT_TRUE(S().Type("2"));
    Keep("dialog-timer");
    // Another program's window beside the dialog; the dialog's Start is its default button.
    ShowOtherProgramsWindow(850, 100, 400, 300);
    ASSERT_TRUE(scenario::WaitFor([&] { return PatternPixels() >= 400 * 300; }, 3000));
    const scenario::Clock::time_point started = scenario::Clock::now();
    S().Key(XK_Return);
    ASSERT_TRUE(S().WaitGone(dialog.id, 5000));
    EXPECT_TRUE(scenario::WaitFor([&] { return S().TopWindows(600, 400).empty(); }, 1500))
        << "the program gets out of the way";
    // The capture comes after the delay, then the program shows it.
    const scenario::TopWindow picture = S().WaitForWindow(
        [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 20000);
    ASSERT_NE(picture.id, 0u) << "the program came back";
    EXPECT_GE(scenario::MillisecondsSince(started), 1900) << "after two seconds";
    HideOtherProgramsWindow();
    EXPECT_TRUE(scenario::WaitFor([&] { return PatternPixels() >= 5000; }, 10000))
        << "the picture window shows the other program's window";
    Keep("timer-result");
}

TEST_F(CaptureScenario, HotKeysAnotherClientHoldsOrPresses)
{
    REQUIRE_TOOLS("xdotool");
    // Another program holds F9, the dialog's first hot key.
    const KeyCode f9 = XKeysymToKeycode(S().X(), XK_F9);
    for (unsigned lock : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)})
        XGrabKey(S().X(), f9, lock, DefaultRootWindow(S().X()), True, GrabModeAsync, GrabModeAsync);
    XSync(S().X(), False);

    const scenario::TopWindow main = StartProgram();
    ASSERT_NE(main.id, 0u);
    scenario::TopWindow dialog = OpenCaptureDialog(main);
    ASSERT_NE(dialog.id, 0u) << "no capture dialog";
    S().Click(dialog.x + kHotkeyX, dialog.y + kHotkeyY);
    const scenario::TopWindow box = NewWindowAfter([&] { S().Key(XK_Return); }, 150, 60);
    ASSERT_NE(box.id, 0u) << "no message that the key is taken";
    Keep("hotkey-taken");
    EXPECT_TRUE(S().Running(m_pid));
    S().Key(XK_Return);
    ASSERT_TRUE(S().WaitGone(box.id, 5000));
    EXPECT_FALSE(S().TopWindows(600, 400).empty()) << "the program stays on the screen";

    // Ctrl+F9 (the 28th key of the list) pressed by another client.
    dialog = OpenCaptureDialog(main);
    ASSERT_NE(dialog.id, 0u);
    S().Click(dialog.x + kHotkeyListX, dialog.y + kHotkeyListY);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    S().Key(XK_Escape);
    S().Key(XK_Home);
    for (int i = 0; i < 27; ++i)
        S().Key(XK_Down);
    Keep("hotkey-ctrl-f9");
    S().Key(XK_Return);
    ASSERT_TRUE(S().WaitGone(dialog.id, 5000));
    // The key is armed once the program has got out of the way; the other program's window is on
    // the screen before the key comes.
    ASSERT_TRUE(scenario::WaitFor([&] { return S().TopWindows(600, 400).empty(); }, 5000))
        << "the program gets out of the way";
    ShowOtherProgramsWindow(100, 100, 600, 400);
    ASSERT_TRUE(scenario::WaitFor([&] { return PatternPixels() >= 600 * 400; }, 3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = -1;
    testenv::RunCommand("DISPLAY=" + S().DisplayName() + " xdotool key ctrl+F9", &status);
    ASSERT_EQ(status, 0);
    const scenario::TopWindow picture = S().WaitForWindow(
        [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, 20000);
    ASSERT_NE(picture.id, 0u) << "the program came back with the capture";
    HideOtherProgramsWindow();
    EXPECT_TRUE(scenario::WaitFor([&] { return PatternPixels() >= 5000; }, 10000));
    Keep("hotkey-result");
}

TEST_F(CaptureScenario, CtrlQScansAPageOfTheTestDevice)
{
    if (!sanetest::SaneInstalled())
    {
        if (testenv::OraclesRequired())
            GTEST_FAIL() << "libsane1 is not installed; CI needs it (make deps)";
        GTEST_SKIP() << "libsane1 is not installed";
    }
    REQUIRE_TOOLS("scanimage");
    sanetest::TestBackend backend("mode Color\nresolution 75\ntest-picture \"Color pattern\"\n");
    sanetest::Pnm oracle;
    ASSERT_TRUE(
        sanetest::Scanimage("test:0", "--mode Color --resolution 75 --test-picture 'Color pattern'", oracle));
    // The page's most frequent colours.
    std::map<uint32_t, int> counts;
    for (int y = 0; y < oracle.height; ++y)
        for (int x = 0; x < oracle.width; ++x)
            ++counts[uint32_t(oracle.Sample8(x, y, 0)) << 16 | uint32_t(oracle.Sample8(x, y, 1)) << 8 |
                     oracle.Sample8(x, y, 2)];
    std::vector<std::pair<int, uint32_t>> colours;
    for (const auto& [colour, n] : counts)
        colours.push_back({n, colour});
    std::sort(colours.rbegin(), colours.rend());
    ASSERT_GE(colours.size(), 4u);

    const scenario::TopWindow main = StartProgram();
    ASSERT_NE(main.id, 0u);
    const auto shown = [&](uint32_t colour)
    {
        return scenario::Scenario::CountColour(S().Screen(), colour, 4, main.x, main.y, main.x + main.width,
                                               main.y + main.height);
    };
    std::vector<int> before;
    for (size_t i = 0; i < 4; ++i)
        before.push_back(shown(colours[i].second));
    // The scan items wait for the question whether there is a scanner.
    scenario::TopWindow source;
    for (int attempt = 0; attempt < 10 && !source.id; ++attempt)
        source = NewWindowAfter([&] { S().Key(XK_q, XK_Control_L); }, 100, 60, 1500);
    ASSERT_NE(source.id, 0u) << "no window of the source";
    Keep("scan-source");
    S().Key(XK_Return);
    EXPECT_TRUE(S().WaitGone(source.id, 20000)) << "the source's window goes with the page";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Keep("scan-result");
    for (size_t i = 0; i < 4; ++i)
        EXPECT_GT(shown(colours[i].second), before[i] + 200)
            << "the page's colour " << std::hex << colours[i].second << " shows";
}

} // namespace
