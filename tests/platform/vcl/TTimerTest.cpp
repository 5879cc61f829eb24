// Timers tick from the message loop of their thread, on the platform clock the tests move.
#include "TTimer.h"

#include "clock.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Dispatches everything the queue has now; the number of messages.
int Pump()
{
    int n = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        DispatchMessageA(&msg);
        ++n;
    }
    return n;
}

class TTimerTest : public ::testing::Test
{
  protected:
    TTimerTest()
    {
        timer.OnTimer = [this](TObject* sender)
        {
            EXPECT_EQ(sender, &timer);
            ++ticks;
        };
    }
    // Moves the clock and returns the ticks the loop delivered.
    int Advance(uint64_t ms)
    {
        clock.Advance(ms);
        int before = ticks;
        Pump();
        return ticks - before;
    }

    win32::ManualClock clock{50000};
    TTimer timer{nullptr};
    int ticks = 0;
};

} // namespace

TEST_F(TTimerTest, TicksEveryIntervalWhileEnabled)
{
    EXPECT_TRUE(timer.GetEnabled());
    EXPECT_EQ(timer.GetInterval(), 1000u);
    timer.SetInterval(100); // restarts from now
    struct Step
    {
        uint64_t advance;
        int ticks;
    };
    // Missed expiries collapse into one tick.
    const Step steps[] = {{99, 0}, {1, 1}, {50, 0}, {50, 1}, {350, 1}, {100, 1}, {0, 0}};
    for (const Step& s : steps)
        EXPECT_EQ(Advance(s.advance), s.ticks) << s.advance;
}

TEST_F(TTimerTest, DisablingStopsAndEnablingStartsAFullInterval)
{
    timer.SetInterval(100);
    EXPECT_EQ(Advance(60), 0);
    timer.SetEnabled(false);
    EXPECT_EQ(Advance(500), 0);
    timer.SetEnabled(true);
    EXPECT_EQ(Advance(99), 0);
    EXPECT_EQ(Advance(1), 1);
    // A new interval restarts the count; 0 stops the timer.
    EXPECT_EQ(Advance(50), 0);
    timer.SetInterval(200);
    EXPECT_EQ(Advance(150), 0);
    EXPECT_EQ(Advance(50), 1);
    timer.SetInterval(0);
    EXPECT_EQ(Advance(1000), 0);
    timer.SetInterval(10);
    EXPECT_EQ(Advance(10), 1);
}

TEST_F(TTimerTest, NothingArrivesAfterStoppingOrDestruction)
{
    timer.SetInterval(100);
    clock.Advance(100);
    // A tick taken from the queue before the timer stops is not delivered.
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    timer.SetEnabled(false);
    DispatchMessageA(&msg);
    EXPECT_EQ(ticks, 0);

    int fired = 0;
    auto* owner = new TComponent(nullptr);
    auto* owned = new TTimer(owner);
    owned->SetInterval(20);
    owned->OnTimer = [&](TObject*) { ++fired; };
    clock.Advance(20);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    delete owner; // destroys the timer it owns
    DispatchMessageA(&msg);
    clock.Advance(100);
    Pump();
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(ticks, 0);
}

TEST_F(TTimerTest, ATimerMayStopItselfFromItsHandler)
{
    timer.SetInterval(30);
    timer.OnTimer = [this](TObject*)
    {
        ++ticks;
        timer.SetEnabled(false);
    };
    EXPECT_EQ(Advance(30), 1);
    EXPECT_EQ(Advance(300), 0);
    EXPECT_FALSE(timer.GetEnabled());
}

TEST_F(TTimerTest, ATimerMayBeFreedFromItsHandler)
{
    timer.SetEnabled(false);
    auto* owner = new TComponent(nullptr);
    auto* once = new TTimer(owner);
    once->SetInterval(40);
    int fired = 0;
    once->OnTimer = [&](TObject* sender)
    {
        ++fired;
        delete sender; // leaves its owner's list too
    };
    EXPECT_EQ(owner->GetComponentCount(), 1);
    clock.Advance(40);
    Pump();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(owner->GetComponentCount(), 0);
    clock.Advance(400);
    Pump();
    EXPECT_EQ(fired, 1);
    delete owner;
}
