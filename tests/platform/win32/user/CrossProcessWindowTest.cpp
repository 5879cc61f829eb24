// Windows of two of our processes talking to each other through the window core: a send that
// the receiver answers by sending back to the waiting sender, and ShowWindow on the other
// process's window. The other process is this test program started again with a role
// (CrossProcessChild.Run); it reports its window's handle over a pipe on fd 3.
#include "PeerProcess.h"
#include "TestEnv.h"

#include "Headless.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr const char* kRoleVar = "BROVISTA_XPROC_TEST_ROLE";
constexpr const char* kClass = "CrossProcessTest";

// wParam: the sending window; lParam: how many more hops. The answer builds up one digit per
// hop, so a reply that skipped or repeated a hop does not match.
constexpr UINT kMsgPing = WM_APP + 1;
// Answers IsWindowVisible of the receiving window.
constexpr UINT kMsgIsVisible = WM_APP + 2;
constexpr LRESULT kLastHop = 7;

std::mutex g_lock;
std::vector<LPARAM> g_pings; // the hops handled by this process, in order

LRESULT ExpectedPing(int hops)
{
    LRESULT r = kLastHop;
    for (int i = 1; i <= hops; ++i)
        r = r * 10 + i;
    return r;
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kMsgPing)
    {
        {
            std::lock_guard<std::mutex> guard(g_lock);
            g_pings.push_back(lParam);
        }
        if (lParam <= 0)
            return kLastHop;
        // Without a time-out: only handling sends while waiting lets this come back.
        const LRESULT back = SendMessageA(reinterpret_cast<HWND>(wParam), kMsgPing,
                                          reinterpret_cast<WPARAM>(hwnd), lParam - 1);
        return back * 10 + lParam;
    }
    if (msg == kMsgIsVisible)
        return IsWindowVisible(hwnd) ? 1 : 0;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND MakeWindow()
{
    display::SetEventClock([] { return win32::ClockMs(); });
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
    return CreateWindowExA(0, kClass, "cross process", WS_POPUP | WS_VISIBLE, 10, 10, 100, 80, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

[[noreturn]] void RunChild()
{
    HWND hwnd = MakeWindow();
    if (!hwnd)
        _exit(3);
    testenv::PeerReport("hwnd " + std::to_string(reinterpret_cast<uintptr_t>(hwnd)));
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    _exit(0);
}

// The other process, with its window; killed when the test ends.
class Peer
{
  public:
    Peer()
        : m_process("CrossProcessChild.Run", kRoleVar, "window",
                    {{"BROVISTA_RUNTIME_DIR", win32::ipc::RuntimeFolder()}})
    {
    }

    // The peer's window, once it reported it (null when it did not within 10 s).
    HWND Window()
    {
        const std::optional<std::string> line = m_process.ReadLine(10000);
        if (!line || line->rfind("hwnd ", 0) != 0)
            return nullptr;
        return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(line->c_str() + 5, nullptr, 10)));
    }

  private:
    testenv::PeerProcess m_process;
};

TEST(CrossProcessChild, Run)
{
    if (!std::getenv(kRoleVar))
        GTEST_SKIP() << "a helper process of the other tests";
    RunChild();
}

// A sends to B's window; B's procedure sends back to A's window, whose thread is still waiting
// for B: it handles that send meanwhile, so both complete at once (and chains of such hops too).
TEST(CrossProcessWindow, SendAnsweredBySendBackCompletes)
{
    HWND mine = MakeWindow();
    ASSERT_NE(mine, nullptr);
    Peer peer;
    HWND other = peer.Window();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, mine);

    for (int hops : {1, 2, 5})
    {
        SCOPED_TRACE(hops);
        {
            std::lock_guard<std::mutex> guard(g_lock);
            g_pings.clear();
        }
        const auto start = std::chrono::steady_clock::now();
        DWORD_PTR result = 0;
        ASSERT_TRUE(SendMessageTimeoutA(other, kMsgPing, reinterpret_cast<WPARAM>(mine), hops, SMTO_NORMAL,
                                        5000, &result))
            << GetLastError();
        EXPECT_EQ(static_cast<LRESULT>(result), ExpectedPing(hops));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3))
            << "no time-out waited out";
        // Every other hop was ours, counting down.
        std::vector<LPARAM> want;
        for (int h = hops - 1; h >= 0; h -= 2)
            want.push_back(h);
        std::lock_guard<std::mutex> guard(g_lock);
        EXPECT_EQ(g_pings, want);
    }
    // The plain SendMessage, which waits without a limit, completes as well.
    EXPECT_EQ(SendMessageA(other, kMsgPing, reinterpret_cast<WPARAM>(mine), 3), ExpectedPing(3));
    DestroyWindow(mine);
}

// ShowWindow on the other process's window: that process shows or hides it and answers with the
// previous visibility; a number that is no show command changes nothing.
TEST(CrossProcessWindow, ShowWindowActsInTheOwningProcess)
{
    HWND mine = MakeWindow();
    ASSERT_NE(mine, nullptr);
    Peer peer;
    HWND other = peer.Window();
    ASSERT_NE(other, nullptr);
    auto visible = [&]
    {
        DWORD_PTR r = 99;
        EXPECT_TRUE(SendMessageTimeoutA(other, kMsgIsVisible, 0, 0, SMTO_NORMAL, 5000, &r));
        return r;
    };
    ASSERT_EQ(visible(), 1u);

    struct Step
    {
        int command;
        BOOL previous;
        DWORD_PTR after;
    } steps[] = {
        {SW_HIDE, TRUE, 0}, {SW_HIDE, FALSE, 0}, {SW_SHOWNA, FALSE, 1}, {1234, FALSE, 1}, // refused
        {-1, FALSE, 1},                                                                   // refused
        {SW_HIDE, TRUE, 0}, {SW_SHOW, FALSE, 1},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.command);
        EXPECT_EQ(ShowWindow(other, s.command), s.previous);
        EXPECT_EQ(visible(), s.after);
    }
    // The show request is the one private message number shared with the other process.
    bool ok = false;
    EXPECT_NE(win32::ipc::SendToForeignWindow(other, win32::ipc::kMsgShowWindow, SW_HIDE, 0, 5000, &ok), 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(visible(), 0u);
    DestroyWindow(mine);
}

} // namespace
