// The platform clock and the timers of a thread's message queue, on a clock the tests move.
#include "windows.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace
{

// Checks the tick counts and the timers of a thread with a clock that stands still until a test
// advances it, so due times are exact and need no waiting. Timers made by Start() call RecordTick,
// which adds to g_ticks; Pump() empties that list, dispatches what is due and returns the timer
// ids in order. A test that dispatches a message itself has to empty g_ticks first. TearDown()
// kills the timers listed in m_timers, so that none is left over for the next test.
struct Tick
{
    HWND hwnd;
    UINT_PTR id;
    DWORD time;
};
// Global because a timer procedure is a plain function and gets no pointer to the test.
std::vector<Tick> g_ticks;

void CALLBACK RecordTick(HWND hwnd, UINT message, UINT_PTR id, DWORD time)
{
    EXPECT_EQ(message, static_cast<UINT>(WM_TIMER));
    g_ticks.push_back({hwnd, id, time});
}

// Runs the timer part of the message loop until nothing is due; the ids in dispatch order.
std::vector<UINT_PTR> Pump()
{
    g_ticks.clear();
    MSG msg;
    // Taking each message out lets the loop end: the clock stands still here, and a timer has at
    // most one message pending.
    while (win32::PeekTimerMessage(msg, true))
        DispatchMessageA(&msg);
    std::vector<UINT_PTR> ids;
    for (const Tick& t : g_ticks)
        ids.push_back(t.id);
    return ids;
}

class TimerTest : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        // Some tests have killed their timers already; KillTimer then just fails, which does no
        // harm here.
        for (UINT_PTR id : m_timers)
            KillTimer(nullptr, id);
    }
    UINT_PTR Start(UINT ms)
    {
        UINT_PTR id = SetTimer(nullptr, 0, ms, RecordTick);
        m_timers.push_back(id);
        return id;
    }

    // As a member it replaces the clock before the test body runs and is still in place during
    // TearDown().
    win32::ManualClock m_clock{5000};
    std::vector<UINT_PTR> m_timers;
};

} // namespace

TEST(Clock, TickCountsFollowTheReplacedClock)
{
    {
        win32::ManualClock clock(0x1'0000'0005ull);
        EXPECT_EQ(GetTickCount64(), 0x1'0000'0005ull);
        EXPECT_EQ(GetTickCount(), 5u); // the 32-bit count wraps
        clock.Advance(250);
        EXPECT_EQ(GetTickCount(), 255u);
        EXPECT_EQ(timeGetTime(), 255u);
        {
            // Clocks nest: when the inner one ends, the outer one is back with its own time, 5 +
            // 250 = 255 (0xFF) in the low half.
            win32::ManualClock inner(7);
            EXPECT_EQ(GetTickCount64(), 7u);
        }
        EXPECT_EQ(GetTickCount64(), 0x1'0000'00FFull);
    }
    // The monotonic clock is back: it moves on its own and never goes back.
    ULONGLONG a = GetTickCount64();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ULONGLONG b = GetTickCount64();
    // The bounds are wide on purpose: a coarse clock may show less than the 20 ms slept, and a
    // busy machine much more.
    EXPECT_GE(b - a, 15u);
    EXPECT_LT(b - a, 5000u);
}

TEST_F(TimerTest, ThreadTimerIdsAreChosenNonZeroAndUnique)
{
    std::set<UINT_PTR> ids;
    // All twenty timers are alive together, so a repeated id would make the set smaller than 20.
    for (int i = 0; i < 20; ++i)
        ids.insert(Start(100));
    EXPECT_EQ(ids.size(), 20u);
    EXPECT_EQ(ids.count(0), 0u);
    // A requested id is ignored for a new thread timer.
    UINT_PTR chosen = SetTimer(nullptr, 777777, 100, RecordTick);
    m_timers.push_back(chosen);
    EXPECT_EQ(ids.count(chosen), 0u);
    EXPECT_NE(chosen, 0u);
}

TEST_F(TimerTest, TimersFireInDueOrder)
{
    UINT_PTR a = Start(100);
    UINT_PTR b = Start(150);
    EXPECT_TRUE(Pump().empty());
    EXPECT_EQ(win32::TimeUntilNextTimer(), 100);
    m_clock.Advance(99);
    EXPECT_TRUE(Pump().empty());
    EXPECT_EQ(win32::TimeUntilNextTimer(), 1);
    m_clock.Advance(1); // 100
    EXPECT_EQ(Pump(), std::vector<UINT_PTR>({a}));
    EXPECT_EQ(g_ticks[0].hwnd, nullptr);
    EXPECT_EQ(g_ticks[0].time, static_cast<DWORD>(m_clock.Now()));
    m_clock.Advance(50); // 150
    EXPECT_EQ(Pump(), std::vector<UINT_PTR>({b}));
    m_clock.Advance(150); // 300: a was due at 200 (first) and 300, b at 300
    EXPECT_EQ(Pump(), std::vector<UINT_PTR>({a, b}));
    // At 300 the next expiry of a is at 400 and that of b at 450, so 100 remain.
    EXPECT_EQ(win32::TimeUntilNextTimer(), 100);
}

TEST_F(TimerTest, OnlyOneMessagePendingPerTimer)
{
    UINT_PTR a = Start(100);
    m_clock.Advance(1050); // ten expiries missed
    EXPECT_EQ(Pump(), std::vector<UINT_PTR>({a}));
    // The phase is kept: the next expiry is at 1100, not 1150.
    EXPECT_EQ(win32::TimeUntilNextTimer(), 50);
    MSG msg;
    m_clock.Advance(50);
    ASSERT_TRUE(win32::PeekTimerMessage(msg, false));
    ASSERT_TRUE(win32::PeekTimerMessage(msg, false)); // peeking leaves it pending
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.wParam, a);
    // The message carries the procedure in lParam, which is how DispatchMessageA finds it.
    EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(&RecordTick));
    ASSERT_TRUE(win32::PeekTimerMessage(msg, true));
    EXPECT_FALSE(win32::PeekTimerMessage(msg, true));
}

TEST_F(TimerTest, KillTimerStopsItAndTakenMessagesStillDispatch)
{
    UINT_PTR a = Start(100);
    UINT_PTR b = Start(100);
    m_clock.Advance(100);
    MSG taken;
    // Both timers are due at the same moment; the one started first comes out first.
    ASSERT_TRUE(win32::PeekTimerMessage(taken, true));
    EXPECT_EQ(taken.wParam, a);
    EXPECT_TRUE(KillTimer(nullptr, a));
    EXPECT_FALSE(KillTimer(nullptr, a));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    g_ticks.clear();
    // The message taken earlier still reaches RecordTick although its timer is gone.
    DispatchMessageA(&taken);
    ASSERT_EQ(g_ticks.size(), 1u);
    EXPECT_EQ(Pump(), std::vector<UINT_PTR>({b}));
    m_clock.Advance(500);
    EXPECT_EQ(Pump(), std::vector<UINT_PTR>({b}));
    EXPECT_TRUE(KillTimer(nullptr, b));
    m_clock.Advance(500);
    EXPECT_TRUE(Pump().empty());
    // -1 means that no timer is left, as opposed to 0 or more milliseconds to wait.
    EXPECT_EQ(win32::TimeUntilNextTimer(), -1);
}

TEST_F(TimerTest, SettingAnExistingThreadTimerResetsIt)
{
    UINT_PTR a = Start(100);
    m_clock.Advance(90);
    // Naming a live thread timer keeps its id and counts the new interval from now, 90, so it is
    // due at 390.
    EXPECT_EQ(SetTimer(nullptr, a, 300, RecordTick), a);
    m_clock.Advance(200); // 290 after the first start, 200 after the reset
    EXPECT_TRUE(Pump().empty());
    // Now 300 after the reset, exactly when the new interval ends.
    m_clock.Advance(100);
    EXPECT_EQ(Pump(), std::vector<UINT_PTR>({a}));
}

TEST_F(TimerTest, IntervalsAreKeptWithinTheLimits)
{
    // An interval of 0 is raised to USER_TIMER_MINIMUM, so one millisecond less must still give
    // nothing.
    UINT_PTR a = Start(0);
    m_clock.Advance(USER_TIMER_MINIMUM - 1);
    EXPECT_TRUE(Pump().empty());
    m_clock.Advance(1);
    EXPECT_EQ(Pump(), std::vector<UINT_PTR>({a}));
    // Killed so that the long timer is the only one TimeUntilNextTimer() can report.
    KillTimer(nullptr, a);
    Start(0xFFFFFFFFu);
    EXPECT_EQ(win32::TimeUntilNextTimer(), static_cast<std::int64_t>(USER_TIMER_MAXIMUM));
}

TEST_F(TimerTest, WindowTimersAreNamedByWindowAndId)
{
    // The handles are just two different numbers; no window is created for them.
    HWND w1 = reinterpret_cast<HWND>(0x1004);
    HWND w2 = reinterpret_cast<HWND>(0x2008);
    EXPECT_EQ(SetTimer(w1, 666, 40, nullptr), 666u);
    EXPECT_EQ(SetTimer(w2, 666, 60, RecordTick), 666u);
    EXPECT_EQ(SetTimer(w1, 71478, 80, nullptr), 71478u);
    m_clock.Advance(60);
    MSG msg;
    // At 60 the timers of both windows are due, w1's since 40. The filter has to pass over the
    // earlier one to find w2's.
    auto onlyW2 = [w2](HWND h) { return h == w2; };
    ASSERT_TRUE(win32::PeekTimerMessage(msg, false, onlyW2));
    EXPECT_EQ(msg.hwnd, w2);
    ASSERT_TRUE(win32::PeekTimerMessage(msg, true));
    EXPECT_EQ(msg.hwnd, w1); // due first
    EXPECT_EQ(msg.wParam, 666u);
    // The timer was set without a procedure, so lParam is zero.
    EXPECT_EQ(msg.lParam, 0);
    EXPECT_TRUE(KillTimer(w2, 666));
    EXPECT_FALSE(KillTimer(w2, 666));
    // Removes the timers of w1 together, including 71478, which is not due until 80.
    win32::KillWindowTimers(w1);
    EXPECT_FALSE(KillTimer(w1, 71478));
    EXPECT_EQ(win32::TimeUntilNextTimer(), -1);
}

TEST_F(TimerTest, TimersBelongToTheirThread)
{
    UINT_PTR mine = Start(100);
    UINT_PTR theirs = 0;
    std::thread other(
        [&theirs]
        {
            theirs = SetTimer(nullptr, 0, 100, RecordTick);
            // The thread ends without killing its timer: it goes with the thread.
        });
    // The join comes before theirs is read, so the two threads never use it at the same time.
    other.join();
    EXPECT_NE(theirs, mine);
    m_clock.Advance(100);
    // The other thread's timer would be due now as well, but only this thread's own timer fires.
    EXPECT_EQ(Pump(), std::vector<UINT_PTR>({mine}));
    EXPECT_FALSE(KillTimer(nullptr, theirs));
}

TEST(Dispatch, OnlyTimerProceduresAreCalled)
{
    g_ticks.clear();
    // Pump is a real function, but no timer was ever set with it, so dispatching must return 0
    // without calling it.
    MSG forged{nullptr, WM_TIMER, 5, reinterpret_cast<LPARAM>(&Pump), 0, {0, 0}};
    EXPECT_EQ(DispatchMessageA(&forged), 0);
    // The procedure becomes known when a timer uses it.
    win32::ManualClock clock;
    UINT_PTR id = SetTimer(nullptr, 0, 100, RecordTick);
    // The timer is killed at once; its procedure stays known, so the handmade message below is
    // still delivered.
    KillTimer(nullptr, id);
    // The id 9 belongs to no timer here: RecordTick gets the id and the time straight from the
    // message.
    MSG real{nullptr, WM_TIMER, 9, reinterpret_cast<LPARAM>(&RecordTick), 1234, {0, 0}};
    DispatchMessageA(&real);
    ASSERT_EQ(g_ticks.size(), 1u);
    EXPECT_EQ(g_ticks[0].id, 9u);
    EXPECT_EQ(g_ticks[0].time, 1234u);
    EXPECT_EQ(DispatchMessageA(nullptr), 0);
}
