// The worker pool that renders a view's blocks on several threads.
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{

// Run hands each index to one thread and returns once all are finished, so the results can be read
// afterwards without a lock. A count of 0 must return without calling the job.
TEST(WorkerPoolTest, EveryIndexRunsOnceOnTheCallerAndTheWorkers)
{
    WorkerPool pool(4);
    ASSERT_EQ(pool.GetThreadCount(), 4u);
    for (const size_t count : {size_t(0), size_t(1), size_t(3), size_t(200)})
    {
        // The counters are atomic because an index run twice could be run by two threads at once.
        // The other two vectors can be plain, since each index writes only its own element.
        std::vector<std::atomic<int>> runs(count);
        std::vector<std::thread::id> threads(count);
        std::vector<unsigned> workers(count);
        pool.Run(count,
                 [&](size_t index, unsigned worker)
                 {
                     runs[index]++;
                     threads[index] = std::this_thread::get_id();
                     workers[index] = worker;
                     // Keeps each job long enough for the other threads to wake and take a share.
                     std::this_thread::sleep_for(std::chrono::microseconds(200));
                 });
        std::set<std::thread::id> distinct;
        for (size_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(runs[i].load(), 1) << "index " << i << " of " << count;
            EXPECT_LT(workers[i], 4u);
            // Worker 0 is the calling thread and only it.
            EXPECT_EQ(workers[i] == 0, threads[i] == std::this_thread::get_id());
            distinct.insert(threads[i]);
        }
        // With only a few jobs one thread may finish them all, so sharing is required of the
        // largest count alone.
        if (count == 200)
        {
            EXPECT_GT(distinct.size(), 1u) << "the work was not shared";
        }
    }
}

TEST(WorkerPoolTest, OneThreadRunsEverythingOnTheCallerInOrder)
{
    WorkerPool pool(1);
    ASSERT_EQ(pool.GetThreadCount(), 1u);
    std::vector<size_t> order;
    pool.Run(5,
             [&](size_t index, unsigned worker)
             {
                 EXPECT_EQ(worker, 0u);
                 // The unguarded push_back works because a pool of one thread runs the jobs one
                 // after another on the caller.
                 order.push_back(index);
             });
    EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 4}));
    EXPECT_GE(WorkerPool::Shared().GetThreadCount(), 1u);
}

TEST(WorkerPoolTest, AJobsExceptionReachesTheCallerAndThePoolStaysUsable)
{
    WorkerPool pool(3);
    std::atomic<int> ran{0};
    EXPECT_THROW(pool.Run(50,
                          [&](size_t index, unsigned)
                          {
                              ++ran;
                              if (index == 7)
                                  throw std::runtime_error("block failed");
                          }),
                 std::runtime_error);
    // How many jobs still run after the failure is left open; only running more than were asked
    // for is wrong.
    EXPECT_LE(ran.load(), 50);
    std::atomic<int> second{0};
    pool.Run(50, [&](size_t, unsigned) { ++second; });
    EXPECT_EQ(second.load(), 50);
}

TEST(WorkerPoolTest, RunsFromTwoThreadsDoNotOverlap)
{
    WorkerPool pool(3);
    // Counts the jobs now running for each of the two callers.
    std::atomic<int> inside[2] = {0, 0};
    std::atomic<bool> overlapped{false};
    const auto caller = [&](int id)
    {
        for (int round = 0; round < 20; ++round)
            pool.Run(8,
                     [&](size_t, unsigned)
                     {
                         ++inside[id];
                         std::this_thread::sleep_for(std::chrono::microseconds(50));
                         // A job that sees the other caller's count above zero proves that two
                         // runs were active together. The sleep before it widens the window in
                         // which that would show.
                         if (inside[1 - id] > 0)
                             overlapped = true;
                         --inside[id];
                     });
    };
    std::thread other(caller, 1);
    caller(0);
    other.join();
    EXPECT_FALSE(overlapped.load());
}

} // namespace
