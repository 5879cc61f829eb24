// The window hooks of a thread: the CBT hook hears of each window made (before its first message,
// and may stop it) and of each window destroyed.
#include "InputTestSupport.h"
#include "windows.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{

struct Heard
{
    int code;
    HWND hwnd;
    UINT firstMessage; // what the window had received when the hook was called (0: nothing)
};

// Hook calls in the order they came. SetUp empties it, and a test may empty it again to look at
// one phase alone.
std::vector<Heard> g_heard;
// Messages seen by Logging for its windows, in order of arrival, so the first entry with a given
// handle is that window's first message.
std::vector<std::pair<HWND, UINT>> g_messages;
// Cbt passes this handle on to CallNextHookEx and TearDown unhooks it, so a test that installs Cbt
// must store the handle here.
HHOOK g_hook = nullptr;
bool g_refuse = false;

LRESULT CALLBACK Logging(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Recorded before the default handling, so messages that DefWindowProcA sends in turn come
    // later in the list.
    g_messages.emplace_back(h, m);
    return DefWindowProcA(h, m, w, l);
}

// Scans from the oldest entry. A result of 0 means that nothing was recorded for the window.
UINT FirstMessageOf(HWND h)
{
    for (auto& [w, m] : g_messages)
        if (w == h)
            return m;
    return 0;
}

LRESULT CALLBACK Cbt(int code, WPARAM wParam, LPARAM lParam)
{
    HWND h = reinterpret_cast<HWND>(wParam);
    // The lookup is made now, while the hook runs. Done after the creation, it would find messages
    // and say nothing about the order.
    g_heard.push_back({code, h, FirstMessageOf(h)});
    if (code == HCBT_CREATEWND)
    {
        // Only with HCBT_CREATEWND does lParam point to this structure, so the cast has to stay
        // behind the check of the code.
        auto* cbt = reinterpret_cast<CBT_CREATEWNDA*>(lParam);
        EXPECT_NE(cbt->lpcs, nullptr);
        // Answers without calling the next hook, after the call has been recorded, so the test
        // still learns the refused handle.
        if (g_refuse)
            return 1;
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

int g_innerCalls = 0;
LRESULT CALLBACK Inner(int code, WPARAM wParam, LPARAM lParam)
{
    ++g_innerCalls;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class Hooks : public inputtest::InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = &Logging;
        wc.lpszClassName = "HookTestLogging";
        // The result is not checked: if the class is still registered from an earlier test, the
        // call fails and the test uses that class.
        RegisterClassA(&wc);
        g_heard.clear();
        g_messages.clear();
        g_refuse = false;
    }
    void TearDown() override
    {
        // Tests that install no Cbt hook leave the handle null. Clearing it afterwards keeps the
        // next TearDown from unhooking it twice.
        if (g_hook)
            UnhookWindowsHookEx(g_hook);
        g_hook = nullptr;
        InputFixture::TearDown();
    }
};

} // namespace

TEST_F(Hooks, CreateIsHeardBeforeTheFirstMessageAndDestroyForEachWindow)
{
    g_hook = SetWindowsHookExA(WH_CBT, &Cbt, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_hook, nullptr);
    HWND parent = CreateWindowExA(0, "HookTestLogging", "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND child =
        CreateWindowExA(0, "HookTestLogging", "c", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent && child);
    ASSERT_GE(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[0].code, HCBT_CREATEWND);
    EXPECT_EQ(g_heard[0].hwnd, parent);
    EXPECT_EQ(g_heard[0].firstMessage, 0u) << "the hook runs before the window's first message";
    EXPECT_EQ(g_heard[1].hwnd, child);
    g_heard.clear();
    // Destroying the parent takes the child with it, and the hook is expected to hear of the
    // parent first.
    DestroyWindow(parent);
    std::vector<HWND> destroyed;
    for (const Heard& h : g_heard)
        if (h.code == HCBT_DESTROYWND)
            destroyed.push_back(h.hwnd);
    EXPECT_EQ(destroyed, (std::vector<HWND>{parent, child}));
}

TEST_F(Hooks, ANonZeroAnswerStopsTheCreation)
{
    g_hook = SetWindowsHookExA(WH_CBT, &Cbt, nullptr, 0);
    g_refuse = true;
    HWND w = CreateWindowExA(0, "HookTestLogging", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    EXPECT_EQ(w, nullptr);
    ASSERT_FALSE(g_heard.empty());
    // The window had a handle while the hook ran, but after the refusal that handle must no longer
    // name a window.
    EXPECT_FALSE(IsWindow(g_heard[0].hwnd));
}

TEST_F(Hooks, NewestHookFirstAndUnhookedHooksAreSilent)
{
    g_hook = SetWindowsHookExA(WH_CBT, &Cbt, nullptr, 0);
    // SetUp does not reset this counter, so the test does it itself.
    g_innerCalls = 0;
    HHOOK inner = SetWindowsHookExA(WH_CBT, &Inner, nullptr, 0);
    ASSERT_NE(inner, nullptr);
    HWND w = CreateWindowExA(0, "HookTestLogging", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(g_innerCalls, 1);
    // The inner hook passed nullptr as its handle: the chain then ends with it.
    EXPECT_TRUE(g_heard.empty());
    EXPECT_TRUE(UnhookWindowsHookEx(inner));
    // The handle died with the first call, so a second unhook must report failure.
    EXPECT_FALSE(UnhookWindowsHookEx(inner));
    DestroyWindow(w);
    EXPECT_EQ(g_innerCalls, 1);
    EXPECT_FALSE(g_heard.empty());
}

TEST_F(Hooks, OnlyCbtHooksOfTheCallingThreadAreOffered)
{
    EXPECT_EQ(SetWindowsHookExA(2 /* WH_KEYBOARD */, &Cbt, nullptr, 0), nullptr);
    EXPECT_EQ(SetWindowsHookExA(WH_CBT, &Cbt, nullptr, GetCurrentThreadId() + 1), nullptr);
    EXPECT_EQ(SetWindowsHookExA(WH_CBT, nullptr, nullptr, 0), nullptr);
}

namespace
{

// Made before the thread's first hook, so it goes after the hook chain when the thread ends,
// and unhooks then (as a class library's per-thread state does).
struct LateUnhooker
{
    HHOOK hook = nullptr;
    BOOL* unhooked = nullptr;
    // Writes through a pointer to the starting thread's variable, which must therefore live until
    // this thread has ended.
    ~LateUnhooker()
    {
        if (hook)
            *unhooked = UnhookWindowsHookEx(hook);
    }
};

LRESULT CALLBACK Silent(int, WPARAM, LPARAM)
{
    return 0;
}

} // namespace

TEST(HookChain, AHookRemovedByAnObjectOutlivingTheChainAtThreadEndIsGone)
{
    BOOL unhooked = FALSE;
    std::thread worker(
        [&]
        {
            // Thread-local objects are destroyed in reverse order of construction. Moving this
            // line below the first SetWindowsHookExA would undo the order the test is about.
            thread_local LateUnhooker late;
            late.unhooked = &unhooked;
            late.hook = SetWindowsHookExA(WH_CBT, &Silent, nullptr, 0);
            EXPECT_NE(late.hook, nullptr);
        });
    // Thread-local destructors have finished when join returns, so the flag is set and can be read
    // without a lock.
    worker.join();
    EXPECT_TRUE(unhooked);
}
