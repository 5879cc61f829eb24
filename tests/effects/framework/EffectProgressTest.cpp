// Progress of effects: which steps reach the status bar, reports from other threads, and Esc
// cancelling a render without leaving half-written rows.
#include "TestEffect.h"

#include "Headless.h"
#include "PixelMemory.h"
#include "ReportProgress.h"
#include "TForm.h"
#include "TThread.h"
#include "focus.h"
#include "keyboard.h"
#include "message.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

// Drives a TestEffect through ProgressBegin, ProgressStep, ProgressEnd and Apply while Record
// stands in for the status bar and appends what it is told to g_reports. The fixture sets up the
// headless display, pixel memory and an active window before a test, and removes the display
// function and releases Esc after it. Tests read the list through Reports, which copies it under
// g_lock. Esc is simulated by injecting the key into the headless display, whose key state Apply
// sees while it renders.
struct Report
{
    int value;
    int maximum;
    std::thread::id thread;
};

std::mutex g_lock;
std::vector<Report> g_reports;

void Record(int value, int maximum)
{
    std::lock_guard<std::mutex> hold(g_lock);
    // The thread id is taken here, where the display function runs, so a test can tell on which
    // thread a report was shown, not where it was made.
    g_reports.push_back({value, maximum, std::this_thread::get_id()});
}

class EffectProgress : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        display::UseHeadless();
        testenv::UsePixelMemory();
        // The program's window, which takes the keys as the user presses them.
        m_window = std::make_unique<TForm>(nullptr, 0);
        m_window->SetBounds(0, 0, 100, 100);
        m_window->Show();
        SetActiveWindow(m_window->GetHandle());
        // Runs calls still queued for this thread until none is left. This comes before Record is
        // installed, so a leftover from an earlier test cannot be counted in this one.
        while (TThread::CheckSynchronize(0))
        {
        }
        g_reports.clear();
        SetProgressDisplay(&Record);
        effect.InitParams(false);
    }
    void TearDown() override
    {
        // The key state belongs to the shared headless display and outlives the test; Esc left
        // down would cancel the next test's render.
        display::UseHeadless().InjectKey(VK_ESCAPE, false);
        SetProgressDisplay(nullptr);
        GetInputState();
        m_window.reset();
    }
    std::vector<Report> Reports()
    {
        std::lock_guard<std::mutex> hold(g_lock);
        return g_reports;
    }

    TestEffect effect;
    std::unique_ptr<TForm> m_window;
};

// The percentage is cut to a whole number: of 1000, step 9 gives 0, step 10 gives 1 and step 20
// gives 2. A step that is not shown still returns true.
TEST_F(EffectProgress, OnlyStepsOfEvenPercentagesAreShown)
{
    effect.ProgressBegin(1000);
    for (unsigned step = 0; step < 30; ++step)
        EXPECT_TRUE(effect.ProgressStep(step));
    std::vector<int> shown;
    for (const Report& r : Reports())
    {
        // The display gets the raw step and the total, not a percentage.
        EXPECT_EQ(r.maximum, 1000);
        shown.push_back(r.value);
    }
    // The begin's (0, total), then steps 0-9 (0 %) and 20-29 (2 %), not 10-19 (1 %).
    const std::vector<int> expected = {0,  0,  1,  2,  3,  4,  5,  6,  7,  8, 9,
                                       20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    EXPECT_EQ(shown, expected);
}

// With no total set there is no percentage to work out, so a step only answers that the work may
// go on.
TEST_F(EffectProgress, StepsWithoutBeginGoOnAndShowNothing)
{
    EXPECT_TRUE(effect.ProgressStep(0));
    EXPECT_TRUE(effect.ProgressStep(5));
    EXPECT_TRUE(Reports().empty());
}

TEST_F(EffectProgress, EndClearsTheDisplay)
{
    effect.ProgressBegin(10);
    effect.ProgressEnd();
    // The begin reported (0, 10) and the end (0, 1), which leaves an empty bar.
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_EQ(Reports().back().value, 0);
    EXPECT_EQ(Reports().back().maximum, 1);
    // The total is gone with the end.
    EXPECT_TRUE(effect.ProgressStep(0));
    EXPECT_EQ(Reports().size(), 2u);
}

TEST_F(EffectProgress, AfterClearNothingIsShownEvenForANewTotal)
{
    // A total of zero switches the display off for this effect; the begin, step and end that
    // follow stay silent although their total is 100.
    effect.ProgressBegin(0);
    effect.ProgressBegin(100);
    effect.ProgressStep(0);
    effect.ProgressEnd();
    EXPECT_TRUE(Reports().empty());
}

// The area of the rectangle decides, not the size of the picture: 400 x 400 is exactly 160000 and
// silent, 401 x 400 is 160400 and reports, both on the same pixel maps.
TEST_F(EffectProgress, ARenderOfAtMost160000PixelsReportsNothing)
{
    PixMapARGB32 source(GPoint(401, 400));
    PixMapARGB32 destination(GPoint(401, 400));
    ASSERT_EQ(effect.Apply(GRect(0, 0, 400, 400), destination, source, nullptr), kEffectDone);
    EXPECT_TRUE(Reports().empty());
    ASSERT_EQ(effect.Apply(GRect(0, 0, 401, 400), destination, source, nullptr), kEffectDone);
    const std::vector<Report> reports = Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().value, 0);
    // The maximum is the index of the last of the 400 rows, not their number.
    EXPECT_EQ(reports.front().maximum, 399);
}

TEST_F(EffectProgress, ReportsFromAnotherThreadReachTheDisplayOnlyOnTheUserInterfaceThread)
{
    std::thread worker(
        [this]
        {
            effect.ProgressBegin(1000);
            for (unsigned step = 0; step < 30; ++step)
                effect.ProgressStep(step);
        });
    // After the join nothing more can be queued, so the loop below collects the complete set of
    // reports.
    worker.join();
    // Queued, not shown from the worker.
    EXPECT_TRUE(Reports().empty());
    while (TThread::CheckSynchronize(0))
    {
    }
    const std::vector<Report> reports = Reports();
    ASSERT_EQ(reports.size(), 21u); // begin, then steps 0-9 and 20-29, in order
    for (const Report& r : reports)
        EXPECT_EQ(r.thread, std::this_thread::get_id());
    // Index 0 is the begin, 1 to 10 are steps 0-9 and 11 to 20 are steps 20-29, so the skipped
    // steps fall between indices 10 and 11.
    EXPECT_EQ(reports[10].value, 9);
    EXPECT_EQ(reports[11].value, 20);
    EXPECT_EQ(reports.back().value, 29);
}

TEST_F(EffectProgress, EscCancelsARenderAndLeavesThePictureAsItWas)
{
    PixMapARGB32 source(GPoint(500, 400));
    PixMapARGB32 destination(GPoint(500, 400));
    // Source and destination get different patterns, so that a row written and not put back shows
    // in the comparison. The 200000 pixels lie above the silent limit, which matters because Esc
    // takes effect through the reports.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 500; ++x)
        {
            *source.GetPixelPtr(x, y) = 0x80000000u | uint32_t(x * 7 + y);
            *destination.GetPixelPtr(x, y) = 0x40000000u | uint32_t(x + y * 500);
        }
    const PixMapARGB32 before(destination);
    display::UseHeadless().InjectKey(VK_ESCAPE, true);
    EXPECT_EQ(effect.Apply(GRect(0, 0, 500, 400), destination, source, nullptr), kEffectCancelled);
    // It stopped at the first reported row, and that row was put back.
    EXPECT_EQ(effect.rowsRendered, 0);
    display::UseHeadless().InjectKey(VK_ESCAPE, false);
    EXPECT_EQ(std::memcmp(destination.GetBits(), before.GetBits(), 500 * 400 * 4), 0);

    // Released, the same render runs to its end.
    EXPECT_EQ(effect.Apply(GRect(0, 0, 500, 400), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(effect.rowsRendered, 400);
}

TEST_F(EffectProgress, EscHalfWayPutsBackTheRowsAlreadyWritten)
{
    PixMapARGB32 source(GPoint(500, 400));
    PixMapARGB32 destination(GPoint(500, 400));
    // The pattern varies along both axes, so a row restored to the wrong place would be noticed
    // too.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 500; ++x)
            *destination.GetPixelPtr(x, y) = uint32_t(x ^ y * 3);
    const PixMapARGB32 before(destination);
    // The display presses Esc once the render is a quarter through.
    SetProgressDisplay(
        [](int value, int)
        {
            if (value >= 100)
                display::UseHeadless().InjectKey(VK_ESCAPE, true);
        });
    EXPECT_EQ(effect.Apply(GRect(0, 0, 500, 400), destination, source, nullptr), kEffectCancelled);
    // The bounds are loose because Esc goes down inside a report and not every row is reported:
    // row 100 of 400 stands at 25 %, an odd percentage, so a later row triggers it.
    EXPECT_GE(effect.rowsRendered, 100);
    EXPECT_LT(effect.rowsRendered, 400);
    EXPECT_EQ(std::memcmp(destination.GetBits(), before.GetBits(), 500 * 400 * 4), 0);
}

TEST_F(EffectProgress, EscDoesNotStopCallersOutsideApply)
{
    // A pixel-map operation reporting through the effect cannot put its rows back: never stopped.
    effect.ProgressBegin(100);
    display::UseHeadless().InjectKey(VK_ESCAPE, true);
    // Step 2 of 100 is an even percentage and therefore a reported step, yet Esc does not make it
    // return false.
    EXPECT_TRUE(effect.ProgressStep(2));
}

TEST_F(EffectProgress, EscIsIgnoredOnceTheDisplayIsOff)
{
    PixMapARGB32 source(GPoint(500, 400));
    PixMapARGB32 destination(GPoint(500, 400));
    // With the display off, the render runs through all 400 rows although Esc is down from the
    // start.
    effect.ProgressClear();
    display::UseHeadless().InjectKey(VK_ESCAPE, true);
    EXPECT_EQ(effect.Apply(GRect(0, 0, 500, 400), destination, source, nullptr), kEffectDone);
    EXPECT_EQ(effect.rowsRendered, 400);
}

} // namespace
