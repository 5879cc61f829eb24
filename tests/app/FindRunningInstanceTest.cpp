// Two instances of the program as two processes: the second finds the running one through the
// single-instance record and hands its command line over; it waits for a first instance that is
// still starting, however long, and starts on its own once the first is closing or has died. The
// other process is this test program started again with a role (HandOverPeer.Run); it reports on
// fd 3.
#include "FindRunningInstance.h"
#include "ForwardCommandLine.h"
#include "HandOverReceiver.h"
#include "HandOverToRunningInstance.h"
#include "PeerProcess.h"
#include "SplitCommandLine.h"

#include "Headless.h"
#include "ipc.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr const char* kRoleVar = "BROVISTA_HANDOVER_TEST_ROLE";
constexpr const char* kNameVar = "BROVISTA_HANDOVER_TEST_NAME";
constexpr const char* kClass = "HandOverTestMain";
// How long the "slow" peer takes to show its window.
constexpr int kSlowStartMs = 3500;

long Ms(Clock::duration d)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

std::string CurrentFolder()
{
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "";
}

class Target : public HandOverTarget
{
  public:
    std::vector<std::string> handled;
    bool IsHandOverBlocked() override { return false; }
    void HandleHandOverRequest(const HandOverRequest& r) override
    {
        handled.push_back(std::to_string(r.code) + " " + r.file.GetData() + (r.last ? " last" : ""));
    }
};

HandOverReceiver* g_receiver = nullptr;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (g_receiver && msg == WM_COPYDATA)
        return g_receiver->OnCopyData(hwnd, lParam);
    if (g_receiver && msg == HandOverReceiver::DrainMessage())
    {
        g_receiver->Drain();
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND MakeMainWindow()
{
    display::UseHeadless();
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        registered = RegisterClassA(&wc) != 0;
    }
    return CreateWindowExA(0, kClass, "main", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

void PumpFor(int ms, const std::function<bool()>& done)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done() && Clock::now() < end)
    {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
}

// "second": finds the running instance and hands "other.jpg" over, then sends a forged record.
// "first" / "starting": takes the lock and opens the record; "first" also shows its window.
// "slow": takes the lock, and shows its window only after a start longer than the 3 s a second
// instance once waited. "closing": shows its window, and after a second starts closing as the
// program does (the record says so and the lock goes) and lives on.
[[noreturn]] void RunPeer(const std::string& role, const GString& name)
{
    if (role == "second")
    {
        const Clock::time_point start = Clock::now();
        GStringVector args;
        SplitCommandLine("other.jpg", args);
        MakeFileArgumentsAbsolute(args, CurrentFolder().c_str());
        InstanceLock lock(name);
        IPCInfo record(name);
        const InstanceDecision d = FindRunningInstance(lock, record);
        if (d.role != InstanceRole::Second)
        {
            testenv::PeerReport("role " + std::to_string(static_cast<int>(d.role)));
            _exit(1);
        }
        const HandOverResult r = HandOverToRunningInstance(d.window, args);
        const long us = static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
        testenv::PeerReport("handed " + std::to_string(r.sent) + " " + std::to_string(r.failed) + " " +
                            std::to_string(us) + " " + std::to_string(r.unanswered.size()));
        std::vector<unsigned char> forged(100, 'x');
        COPYDATASTRUCT cds{kHandOverOpen, static_cast<DWORD>(forged.size()), forged.data()};
        DWORD_PTR result = 7;
        const LRESULT sent = SendMessageTimeoutA(d.window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds),
                                                 SMTO_NORMAL, 3000, &result);
        testenv::PeerReport("forged " + std::to_string(sent != 0) + " " + std::to_string(result));
        _exit(0);
    }
    InstanceLock lock(name);
    if (!lock.TryTake())
        _exit(2);
    IPCInfo record(name);
    testenv::PeerReport("locked");
    if (role == "slow")
        std::this_thread::sleep_for(std::chrono::milliseconds(kSlowStartMs));
    HWND window = MakeMainWindow();
    if (role != "starting")
    {
        record.SetMainWindow(window);
        record.SetState(IPCInfo::kRunning);
    }
    testenv::PeerReport("hwnd " + std::to_string(reinterpret_cast<uintptr_t>(window)));
    if (role == "closing")
    {
        PumpFor(1000, [] { return false; });
        record.SetState(IPCInfo::kClosing);
        lock.Release();
        testenv::PeerReport("closing");
    }
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0)
        DispatchMessageA(&m);
    _exit(0);
}

// A record name of this test only, and the peer's environment that meets our named objects and
// windows (its own sandbox would give it another namespace).
GString RecordName(const char* test)
{
    return GString((std::string("BrovistaTest ") + test + " " + std::to_string(getpid())).c_str());
}

std::map<std::string, std::string> PeerEnv(const GString& name)
{
    const char* ns = std::getenv("BROVISTA_IPC_NAMESPACE");
    if (!ns || !*ns)
        ns = std::getenv("XDG_RUNTIME_DIR");
    return {{"BROVISTA_RUNTIME_DIR", win32::ipc::RuntimeFolder()},
            {"BROVISTA_IPC_NAMESPACE", ns ? ns : ""},
            {kNameVar, name.GetData()}};
}

class Peer : public testenv::PeerProcess
{
  public:
    Peer(const std::string& role, const GString& name)
        : PeerProcess("HandOverPeer.Run", kRoleVar, role, PeerEnv(name), {"BROVISTA_HANDOVER_TEST_"})
    {
    }
    // The window the peer reported, passing over the lines before it.
    HWND Window()
    {
        for (;;)
        {
            const std::optional<std::string> line = ReadLine(10000);
            if (!line)
            {
                ADD_FAILURE() << "the peer reported no window";
                return nullptr;
            }
            if (line->rfind("hwnd ", 0) == 0)
                return reinterpret_cast<HWND>(
                    static_cast<uintptr_t>(std::strtoull(line->c_str() + 5, nullptr, 10)));
        }
    }
};

TEST(HandOverPeer, Run)
{
    const char* role = std::getenv(kRoleVar);
    if (!role)
        GTEST_SKIP() << "a helper process of the other tests";
    RunPeer(role, std::getenv(kNameVar));
}

TEST(FindRunningInstance, SecondInstanceHandsItsFileToTheFirst)
{
    const GString name = RecordName("handover");
    InstanceLock lock(name);
    IPCInfo record(name);
    ASSERT_EQ(FindRunningInstance(lock, record).role, InstanceRole::First);
    EXPECT_EQ(record.GetState(), IPCInfo::kStarting);
    Target target;
    HandOverReceiver receiver(target);
    g_receiver = &receiver;
    HWND window = MakeMainWindow();
    ASSERT_NE(window, nullptr);
    record.SetMainWindow(window);
    record.SetState(IPCInfo::kRunning);
    ASSERT_FALSE(IsWindowVisible(window));

    const Clock::time_point start = Clock::now();
    Peer second("second", name);
    PumpFor(10000, [&] { return !target.handled.empty(); });
    const long total = Ms(Clock::now() - start);
    EXPECT_EQ(target.handled, (std::vector<std::string>{"1 " + CurrentFolder() + "/other.jpg last"}));
    EXPECT_LT(total, 1000) << "from the start of the second process to the file in the first";
    EXPECT_TRUE(IsWindowVisible(window)) << "the second instance shows the running one's window";

    std::string handed;
    PumpFor(5000,
            [&]
            {
                if (std::optional<std::string> line = second.ReadLine(10))
                    handed = *line;
                return !handed.empty();
            });
    long sent = 0, failed = 0, us = 0;
    ASSERT_EQ(std::sscanf(handed.c_str(), "handed %ld %ld %ld", &sent, &failed, &us), 3) << handed;
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(failed, 0);
    // The figure of the hand-over benchmark: lock, record, poll and the send, in the second process.
    std::printf("[ bench    ] second instance hand-over: %.2f ms (goal under 100 ms); process start to "
                "file received: %ld ms\n",
                us / 1000.0, total);
    RecordProperty("handover_us", std::to_string(us));
    EXPECT_LT(us, 1000000);

    std::string forged;
    PumpFor(5000,
            [&]
            {
                if (std::optional<std::string> line = second.ReadLine(10))
                    forged = *line;
                return !forged.empty();
            });
    EXPECT_EQ(forged, "forged 1 0") << "a record of the wrong size is answered FALSE";
    PumpFor(50, [] { return false; });
    EXPECT_EQ(target.handled.size(), 1u);
    g_receiver = nullptr;
    DestroyWindow(window);
}

// The running instance takes requests only from processes of its own user (the platform checks
// the peer); the refused hand-over is reported to the sender, not lost without a word.
TEST(FindRunningInstance, HandOverFromAnotherUserIsRefusedAndReported)
{
    const GString name = RecordName("otheruser");
    InstanceLock lock(name);
    IPCInfo record(name);
    ASSERT_EQ(FindRunningInstance(lock, record).role, InstanceRole::First);
    Target target;
    HandOverReceiver receiver(target);
    g_receiver = &receiver;
    HWND window = MakeMainWindow();
    ASSERT_NE(window, nullptr);
    record.SetMainWindow(window);
    record.SetState(IPCInfo::kRunning);
    // Every process that connects counts as another user from now on.
    win32::ipc::test::SetPeerUidOverride(static_cast<long>(getuid()) + 1);

    Peer second("second", name);
    std::string handed;
    PumpFor(10000,
            [&]
            {
                if (std::optional<std::string> line = second.ReadLine(10))
                    handed = *line;
                return !handed.empty();
            });
    long sent = -1, failed = -1, us = 0, unanswered = -1;
    EXPECT_EQ(std::sscanf(handed.c_str(), "handed %ld %ld %ld %ld", &sent, &failed, &us, &unanswered), 4)
        << handed;
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(unanswered, 0) << "a refusal is final: sending it again would change nothing";
    PumpFor(100, [] { return false; });
    EXPECT_TRUE(target.handled.empty());
    win32::ipc::test::SetPeerUidOverride(-1);
    g_receiver = nullptr;
    DestroyWindow(window);
}

TEST(FindRunningInstance, KilledFirstInstanceDoesNotBlock)
{
    const GString name = RecordName("killed");
    Peer first("first", name);
    HWND window = first.Window();
    InstanceLock lock(name);
    IPCInfo record(name); // kept open, so the dead instance's record stays as it left it
    InstanceDecision d = FindRunningInstance(lock, record);
    EXPECT_EQ(d.role, InstanceRole::Second);
    EXPECT_EQ(d.window, window);

    first.Kill();
    EXPECT_EQ(record.GetState(), IPCInfo::kRunning) << "the stale record";
    const Clock::time_point start = Clock::now();
    d = FindRunningInstance(lock, record);
    EXPECT_EQ(d.role, InstanceRole::First);
    EXPECT_LT(Ms(Clock::now() - start), 500);
    EXPECT_EQ(record.GetState(), IPCInfo::kStarting);
    EXPECT_EQ(record.GetMainWindow(), nullptr);
}

// An instance that takes longer to start than a user would wait: the next start waits for it and
// finds its window once it shows.
TEST(FindRunningInstance, ASlowStartIsWaitedFor)
{
    const GString name = RecordName("slow");
    Peer first("slow", name);
    first.Expect("locked");
    InstanceLock lock(name);
    IPCInfo record(name);
    const Clock::time_point start = Clock::now();
    const InstanceDecision d = FindRunningInstance(lock, record);
    const long waited = Ms(Clock::now() - start);
    EXPECT_EQ(d.role, InstanceRole::Second);
    EXPECT_EQ(d.window, first.Window());
    EXPECT_GE(waited, kSlowStartMs - 500);
    EXPECT_LT(waited, kSlowStartMs + 2000);
}

// An instance that holds the lock and never shows its window is waited for as long as it lives;
// once it is gone, the next start goes ahead.
TEST(FindRunningInstance, AnInstanceThatNeverShowsItsWindowIsWaitedForWhileItLives)
{
    const GString name = RecordName("starting");
    Peer first("starting", name);
    first.Window();
    std::atomic<bool> done{false};
    InstanceDecision d;
    std::thread waiting(
        [&]
        {
            InstanceLock lock(name);
            IPCInfo record(name);
            d = FindRunningInstance(lock, record);
            done = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    EXPECT_FALSE(done) << "the wait ended while the instance lived";
    const Clock::time_point killed = Clock::now();
    first.Kill();
    while (!done && Clock::now() - killed < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(done);
    EXPECT_LT(Ms(Clock::now() - killed), 500);
    waiting.join();
    EXPECT_EQ(d.role, InstanceRole::First);
}

// An instance that starts closing lets go at once: the next start runs on its own while the old
// one still takes down what it had.
TEST(FindRunningInstance, AStartWhileTheInstanceIsClosingRunsOnItsOwn)
{
    const GString name = RecordName("closing");
    Peer first("closing", name);
    const HWND window = first.Window();
    InstanceLock lock(name);
    IPCInfo record(name);
    InstanceDecision d = FindRunningInstance(lock, record);
    EXPECT_EQ(d.role, InstanceRole::Second);
    EXPECT_EQ(d.window, window);

    first.Expect("closing");
    const Clock::time_point start = Clock::now();
    d = FindRunningInstance(lock, record);
    EXPECT_EQ(d.role, InstanceRole::First);
    EXPECT_LT(Ms(Clock::now() - start), 500);
    EXPECT_EQ(kill(first.Pid(), 0), 0) << "the closing instance still lives";
    EXPECT_EQ(record.GetState(), IPCInfo::kStarting);
    EXPECT_EQ(record.GetMainWindow(), nullptr);
}

} // namespace
