// The worker-thread base: one run at a time, stop requests, and waiting on the creator while the
// worker's sent messages are still served.
#include "CMfcWorkerThread.h"
#include "StubTestSupport.h"

#include <atomic>
#include <gtest/gtest.h>

namespace
{
class BlockedWorker : public cptlib::CMfcWorkerThread
{
  public:
    // The stop has to happen here and not in the base: Run uses members of this class, which are
    // gone by the time a base destructor runs.
    ~BlockedWorker() override { Stop(true); }
    UINT Run() override
    {
        started = true;
        while (!IsStopRequested())
            Sleep(1);
        return 7;
    }
    std::atomic<bool> started{false};
};

class SendingWorker : public cptlib::CMfcWorkerThread
{
  public:
    ~SendingWorker() override { Stop(true); }
    UINT Run() override
    {
        // Blocks until the thread that owns the window has served the message, so a creator that
        // waited without serving messages would never see this run end.
        reply = SendMessage(target, WM_USER + 5, 0, 0);
        return 0;
    }
    HWND target = nullptr;
    std::atomic<LRESULT> reply{0};
};
} // namespace

TEST(WorkerThread, OneRunAtATimeAndAStopEndsIt)
{
    BlockedWorker worker;
    // Waiting before any run returns at once with 0, which is also the value of WAIT_OBJECT_0.
    EXPECT_EQ(worker.Wait(), 0u);
    EXPECT_FALSE(worker.IsStopRequested());
    ASSERT_TRUE(worker.Start());
    // Makes sure Run has been entered, so that the second Start meets a run in progress.
    ASSERT_TRUE(stubtest::PumpUntil([&] { return worker.started.load(); }));
    EXPECT_FALSE(worker.Start());
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_FALSE(worker.IsStopRequested());
    worker.Stop(true);
    EXPECT_FALSE(worker.IsRunning());
    // The request stays set after the run has ended, until the next Start.
    EXPECT_TRUE(worker.IsStopRequested());
    // Ended: a new run may start, and the stop request is cleared for it.
    worker.started = false;
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(stubtest::PumpUntil([&] { return worker.started.load(); }));
    EXPECT_FALSE(worker.IsStopRequested());
    worker.Stop(false);
    EXPECT_EQ(worker.Wait(), WAIT_OBJECT_0);
    EXPECT_EQ(worker.Wait(), WAIT_OBJECT_0);
}

TEST(WorkerThread, StopWithWaitServesTheMessageTheWorkerSendsToTheCreator)
{
    int served = 0;
    stubtest::SinkWindow sink(
        [&](UINT msg, WPARAM, LPARAM) -> LRESULT
        {
            if (msg == WM_USER + 5)
                ++served;
            return 42;
        });
    for (int round = 0; round < 20; ++round)
    {
        SendingWorker worker;
        worker.target = sink.hwnd();
        ASSERT_TRUE(worker.Start());
        // Nothing else in this test pumps messages, so a reply of 42 proves that the waiting Stop
        // served the worker's message.
        worker.Stop(true);
        EXPECT_FALSE(worker.IsRunning());
        EXPECT_EQ(worker.reply.load(), 42);
    }
    EXPECT_EQ(served, 20);
}
