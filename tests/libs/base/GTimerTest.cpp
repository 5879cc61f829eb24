// GTimer on the platform's thread timers, driven by the timer part of the message loop on a
// clock the test moves.
#include "GTimer.h"

#include "windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Keeps the timers in firing order, so a test can check both how often a callback ran and which
// timer it was given.
struct Owner
{
    std::vector<GTimer*> fired;
    void OnTimer(GTimer* timer) { fired.push_back(timer); }
};

// A callback that counts its own destruction.
struct CountedCallback : GFunctor1_void<Owner, GTimer*>
{
    CountedCallback(Owner* owner, int* destroyed)
        : GFunctor1_void(owner, &Owner::OnTimer), destroyed(destroyed)
    {
    }
    // The counter belongs to the test and must outlive the callback, which is why it is declared
    // outside the timer's block.
    ~CountedCallback() override { ++*destroyed; }
    int* destroyed;
};

// The caller gets a raw pointer and hands it to a GTimer, which deletes it on destruction.
GFunctorBase1_void<GTimer*>* Callback(Owner& owner)
{
    return new GFunctor1_void<Owner, GTimer*>(&owner, &Owner::OnTimer);
}

// Takes due timer messages off the queue until none is left, so the clock has to be advanced first
// for anything to fire.
void Pump()
{
    MSG msg;
    while (win32::PeekTimerMessage(msg, true))
        DispatchMessageA(&msg);
}

class GTimerTest : public ::testing::Test
{
  protected:
    // Moves the clock in steps of 10 ms, running the loop after each step.
    void Run(int ms)
    {
        // The time is rounded up to whole steps: Run(5) would advance 10 ms. Pumping after each
        // small step lets a timer fire once per interval instead of meeting one big jump.
        for (int t = 0; t < ms; t += 10)
        {
            m_clock.Advance(10);
            Pump();
        }
    }

    win32::ManualClock m_clock{100000};
    Owner m_owner;
};

} // namespace

TEST_F(GTimerTest, FiresEveryIntervalWhileRunning)
{
    GTimer timer(Callback(m_owner), 100);
    EXPECT_FALSE(timer.IsRunning());
    Run(300);
    EXPECT_TRUE(m_owner.fired.empty());
    ASSERT_TRUE(timer.Start());
    EXPECT_NE(timer.GetId(), 0u);
    // At 90 ms the timer is one step short of its interval, and the next 10 ms reach it exactly.
    // The 400 ms after that add four more calls, which makes five.
    Run(90);
    EXPECT_TRUE(m_owner.fired.empty());
    Run(10);
    ASSERT_EQ(m_owner.fired.size(), 1u);
    EXPECT_EQ(m_owner.fired[0], &timer);
    Run(400);
    EXPECT_EQ(m_owner.fired.size(), 5u);
    EXPECT_TRUE(timer.Stop());
    Run(500);
    EXPECT_EQ(m_owner.fired.size(), 5u);
}

TEST_F(GTimerTest, StartAndStopReportTheirState)
{
    GTimer timer(Callback(m_owner), 50);
    EXPECT_FALSE(timer.Stop());
    EXPECT_TRUE(timer.Start());
    const unsigned int id = timer.GetId();
    // A second Start is refused and the id stays, so the timer already running is not replaced.
    EXPECT_FALSE(timer.Start());
    EXPECT_EQ(timer.GetId(), id);
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_TRUE(timer.SetRunning(false));
    EXPECT_FALSE(timer.IsRunning());
    // The result tells whether the state changed, so stopping a stopped timer gives false, just as
    // Stop does.
    EXPECT_FALSE(timer.SetRunning(false));
    EXPECT_TRUE(timer.SetRunning(true));
    EXPECT_TRUE(timer.IsRunning());
}

TEST_F(GTimerTest, SetIntervalStopsAndAppliesFromTheNextStart)
{
    GTimer timer(Callback(m_owner), 100);
    ASSERT_TRUE(timer.Start());
    timer.SetInterval(250);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetInterval(), 250);
    // At either interval a timer still running would have fired by now, so the silence shows that
    // SetInterval does not restart it.
    Run(500);
    EXPECT_TRUE(m_owner.fired.empty());
    ASSERT_TRUE(timer.Start());
    Run(240);
    EXPECT_TRUE(m_owner.fired.empty());
    Run(10);
    EXPECT_EQ(m_owner.fired.size(), 1u);
    timer.SetInterval(100); // also on a stopped timer
    EXPECT_FALSE(timer.IsRunning());
}

TEST_F(GTimerTest, TwoTimersFireIndependently)
{
    Owner second;
    GTimer a(Callback(m_owner), 100);
    GTimer b(Callback(second), 30);
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    EXPECT_NE(a.GetId(), b.GetId());
    Run(300);
    // 300 ms hold three intervals of 100 and ten of 30.
    EXPECT_EQ(m_owner.fired, std::vector<GTimer*>(3, &a));
    EXPECT_EQ(second.fired, std::vector<GTimer*>(10, &b));
    b.Stop();
    Run(100);
    EXPECT_EQ(m_owner.fired.size(), 4u);
    EXPECT_EQ(second.fired.size(), 10u);
}

TEST_F(GTimerTest, DestructionStopsTheTimerAndDeletesTheCallback)
{
    int destroyed = 0;
    // Lives outside the block so that the message can be dispatched after the timer is gone.
    MSG pending;
    {
        GTimer timer(new CountedCallback(&m_owner, &destroyed), 100);
        ASSERT_TRUE(timer.Start());
        m_clock.Advance(100);
        // The loop has taken the message but not dispatched it yet when the timer goes.
        ASSERT_TRUE(win32::PeekTimerMessage(pending, true));
    }
    EXPECT_EQ(destroyed, 1);
    // The message still carries the id of the destroyed timer. Dispatching it must find no entry,
    // or it would call a deleted callback.
    DispatchMessageA(&pending);
    EXPECT_TRUE(m_owner.fired.empty());
    Run(500);
    EXPECT_TRUE(m_owner.fired.empty());
}

TEST_F(GTimerTest, AnEntryNeverOutlivesItsTimer)
{
    MSG pending;
    unsigned int id = 0;
    {
        GTimer timer(Callback(m_owner), 100);
        ASSERT_TRUE(timer.Start());
        id = timer.GetId();
        m_clock.Advance(100);
        ASSERT_TRUE(win32::PeekTimerMessage(pending, true));
        // Someone else kills the system timer: Stop fails and the timer counts as running.
        ASSERT_TRUE(KillTimer(nullptr, id));
        // There is no system timer left to kill, so Stop reports failure and keeps the running
        // state. The destructor must therefore drop the entry whatever Stop returns.
        EXPECT_FALSE(timer.Stop());
        EXPECT_TRUE(timer.IsRunning());
    }
    DispatchMessageA(&pending);
    // Calls the procedure directly with the old id, so the check does not hang on the message
    // alone.
    GTimer::TimerProc(nullptr, WM_TIMER, id, 0);
    EXPECT_TRUE(m_owner.fired.empty());
}

TEST_F(GTimerTest, FireCallsTheCallbackWithTheTimer)
{
    GTimer timer(Callback(m_owner), 100);
    // Fire needs neither Start nor the clock, and the timer was never started here.
    timer.Fire();
    timer.Fire();
    EXPECT_EQ(m_owner.fired, std::vector<GTimer*>(2, &timer));
    GTimer::TimerProc(nullptr, WM_TIMER, 0xDEAD, 0); // an id no timer started
    EXPECT_EQ(m_owner.fired.size(), 2u);
}
