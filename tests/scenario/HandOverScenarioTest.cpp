// A second start of the program never loses the files of its command line: while the first
// instance is still starting (here held still in its start-up for longer than a user waits), the
// second waits for it and hands its file over as soon as it runs; while the first is closing, the
// second starts as the running instance and opens its file itself. File names with double quotes
// and blanks arrive whole, on the first instance's command line and through a second one.
// The program's headers come before X11's, whose macros would clash with them.
#include "IPCInfo.h"
#include "InstanceLock.h"
#include "PeerProcess.h"
#include "ProgramFolders.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
// clang-format off
#include "ScenarioSupport.h"
// clang-format on

namespace
{

constexpr uint32_t kPhotoColour = 0xD82020, kOtherColour = 0x2040D0;
constexpr int kTolerance = 24;

class HandOverScenario : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_scenario = std::make_unique<scenario::Scenario>(testenv::MakeScratchDir("handover"));
        if (!m_scenario->Ready())
        {
            if (std::getenv("CI"))
                FAIL() << "Xvfb is needed for the scenario tests";
            GTEST_SKIP() << "no Xvfb";
        }
        Solid(S().Home() + "photo.png", kPhotoColour, 360, 240);
        Solid(S().Home() + "other.png", kOtherColour, 300, 200);
    }
    void TearDown() override
    {
        for (pid_t pid : m_stopped)
            kill(pid, SIGCONT);
    }

    static void Solid(const std::string& path, uint32_t rgb, int w, int h)
    {
        ASSERT_TRUE(
            display::SavePng(raster::OwnedSurface(w, h, 0xFF000000u | rgb), path, display::PngAlpha::Opaque))
            << path;
    }

    scenario::Scenario& S() { return *m_scenario; }
    bool Shows(uint32_t rgb, int minimum, int milliseconds)
    {
        return scenario::WaitFor(
            [&] { return scenario::Scenario::CountColour(S().Screen(), rgb, kTolerance) >= minimum; },
            milliseconds);
    }
    scenario::TopWindow MainWindow(int milliseconds)
    {
        return S().WaitForWindow(
            [](const scenario::TopWindow& w) { return w.width >= 600 && w.height >= 400; }, milliseconds);
    }
    // Holds the process still; true once it is (the signal takes a moment).
    bool Stop(pid_t pid)
    {
        kill(pid, SIGSTOP);
        m_stopped.push_back(pid);
        return scenario::WaitFor([&] { return IsStopped(pid); }, 1000);
    }
    // The program's single-instance record is read by child processes: the platform settles on the
    // place of its named objects once per process, and other tests of this program read the records
    // of their own programs.
    void AsThePrograms()
    {
        setenv("XDG_RUNTIME_DIR", S().RuntimeDir().c_str(), 1);
        setenv("HOME", S().Home().c_str(), 1);
        unsetenv("BROVISTA_RUNTIME_DIR");
        unsetenv("BROVISTA_IPC_NAMESPACE");
    }
    int RecordState()
    {
        testenv::ForkedChild child(
            [this]
            {
                AsThePrograms();
                return static_cast<int>(IPCInfo().GetState());
            },
            false);
        return child.Started() ? child.Result() : -1;
    }
    // Does what makes the program close, then holds the process still once it has let go of the
    // instance lock and is taking down its services; false when it did not close or had ended
    // already. The watcher runs before the program is told to close: the closing is over within
    // a few milliseconds.
    bool StopWhenClosing(pid_t pid, const std::function<void()>& close)
    {
        testenv::ForkedChild child(
            [this, pid]
            {
                AsThePrograms();
                IPCInfo record;
                InstanceLock lock(GetInstanceName());
                const scenario::Clock::time_point end = scenario::Clock::now() + std::chrono::seconds(10);
                while (record.GetState() != IPCInfo::kClosing && scenario::Clock::now() < end)
                    sched_yield();
                // Closing; the lock goes next.
                while (!lock.TryTake() && scenario::Clock::now() < end)
                    sched_yield();
                if (!lock.IsHeld() || kill(pid, SIGSTOP) != 0)
                    return 1;
                lock.Release();
                return 0;
            },
            false);
        close();
        const bool closing = child.Started() && child.Result() == 0;
        m_stopped.push_back(pid);
        return closing && scenario::WaitFor([&] { return IsStopped(pid); }, 1000);
    }
    void Continue(pid_t pid)
    {
        kill(pid, SIGCONT);
        std::erase(m_stopped, pid);
    }
    // True when the process is stopped by a signal.
    static bool IsStopped(pid_t pid)
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(status, line);
        const size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
    }

    std::unique_ptr<scenario::Scenario> m_scenario;
    std::vector<pid_t> m_stopped;
};

// The first instance is held still while its splash shows, before it publishes its main window,
// for longer than a second start once waited; the second waits, and once the first goes on, it
// hands its file over and ends with 0.
TEST_F(HandOverScenario, ASecondStartWaitsForASlowFirstAndHandsItsFileOver)
{
    pid_t first = 0;
    for (int attempt = 0; attempt < 5 && !first; ++attempt)
    {
        const pid_t started = S().Start({});
        ASSERT_GT(started, 0);
        // The splash: the first window that shows, while the services come up.
        const bool splash = scenario::WaitFor([&] { return !S().TopWindows(100, 100).empty(); }, 15000);
        ASSERT_TRUE(splash) << "the first instance showed no window";
        ASSERT_TRUE(Stop(started));
        if (RecordState() == IPCInfo::kStarting)
            first = started;
        else
        {
            // It was past its start-up already: once more.
            Continue(started);
            S().Kill(started);
            ASSERT_TRUE(scenario::WaitFor([&] { return S().TopWindows(100, 100).empty(); }, 5000));
        }
    }
    ASSERT_NE(first, 0) << "the first instance could not be caught in its start-up";
    EXPECT_TRUE(S().Keep(S().Screen(), "handover-first-starting"));

    const pid_t second = S().Start({"other.png"});
    ASSERT_GT(second, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
    EXPECT_TRUE(S().Running(second)) << "the second start gave up on the first";
    EXPECT_TRUE(S().TopWindows(600, 400).empty()) << "the second start made a main window of its own";

    Continue(first);
    EXPECT_EQ(S().WaitExit(second, 20000), 0) << "the second start did not hand its file over";
    EXPECT_TRUE(Shows(kOtherColour, 15000, 15000)) << "the second start's file did not open in the first";
    EXPECT_TRUE(S().Keep(S().Screen(), "handover-after-slow-start"));
    EXPECT_EQ(S().TopWindows(600, 400).size(), 1u);
    EXPECT_TRUE(S().Running(first));
}

// The first instance is held still while it closes; a start then becomes the running instance at
// once and shows its file.
TEST_F(HandOverScenario, AStartWhileTheFirstIsClosingRunsOnItsOwn)
{
    pid_t first = 0;
    for (int attempt = 0; attempt < 5 && !first; ++attempt)
    {
        const pid_t started = S().Start({"photo.png"});
        ASSERT_GT(started, 0);
        const scenario::TopWindow main = MainWindow(15000);
        ASSERT_NE(main.id, 0u) << "no main window";
        ASSERT_TRUE(Shows(kPhotoColour, 20000, 15000));
        ASSERT_EQ(RecordState(), IPCInfo::kRunning);
        // File > Exit, then held still as soon as the record says it is closing.
        const scenario::TopWindow fileMenu = S().OpenMenu(main, 16);
        ASSERT_NE(fileMenu.id, 0u) << "no File menu";
        if (StopWhenClosing(started, [&] { S().Click(fileMenu.x + 40, fileMenu.y + fileMenu.height - 12); }))
            first = started;
        else
            Continue(started); // it had ended already
    }
    ASSERT_NE(first, 0) << "the first instance could not be caught while closing";

    const pid_t next = S().Start({"other.png"});
    ASSERT_GT(next, 0);
    EXPECT_TRUE(Shows(kOtherColour, 15000, 15000)) << "the new start did not show its own file";
    EXPECT_TRUE(S().Keep(S().Screen(), "handover-start-while-closing"));
    EXPECT_TRUE(S().Running(next));
    EXPECT_EQ(RecordState(), IPCInfo::kRunning);

    Continue(first);
    EXPECT_EQ(S().WaitExit(first, 10000), 0) << "the closing instance did not end";
    EXPECT_TRUE(S().Running(next));
    // The record still names the new instance, which still takes files.
    const pid_t third = S().Start({"photo.png"});
    EXPECT_EQ(S().WaitExit(third, 10000), 0);
    EXPECT_TRUE(Shows(kPhotoColour, 20000, 15000)) << "the new instance did not take a later start's file";
}

// Names with double quotes and blanks, on the first instance's command line and handed over by a
// second start.
TEST_F(HandOverScenario, FileNamesWithQuotesAndBlanksArriveWhole)
{
    Solid(S().Home() + "my \"red\" photo.png", kPhotoColour, 360, 240);
    Solid(S().Home() + "a \"blue\" one.png", kOtherColour, 300, 200);
    const pid_t first = S().Start({"my \"red\" photo.png"});
    ASSERT_GT(first, 0);
    ASSERT_NE(MainWindow(15000).id, 0u);
    EXPECT_TRUE(Shows(kPhotoColour, 20000, 15000)) << "the first instance's file did not open";
    const pid_t second = S().Start({S().Home() + "a \"blue\" one.png"});
    EXPECT_EQ(S().WaitExit(second, 10000), 0);
    EXPECT_TRUE(Shows(kOtherColour, 15000, 15000)) << "the second start's file did not open";
    EXPECT_TRUE(S().Keep(S().Screen(), "handover-quoted-names"));
    EXPECT_EQ(S().TopWindows(100, 60).size(), 1u) << "a message showed";
}

} // namespace
