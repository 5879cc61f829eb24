// Threads: starting, terminating, waiting, destruction while running, and the calls they make
// into the main thread, served by its message loop.
#include "TThread.h"

#include "EConvertError.h"
#include "EThread.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{

// Ends a message loop that would otherwise wait for ever: the test then fails instead of hanging.
class Watchdog
{
  public:
    // Takes the id of the thread that constructs it, so a Watchdog must be made on the thread
    // whose loop it is to end. The watching starts at once, in the initialiser list.
    explicit Watchdog(std::chrono::seconds limit)
        : m_mainThread(GetCurrentThreadId()), m_thread([this, limit] { Watch(limit); })
    {
    }
    // Returns without waiting for the limit: the flag and the notify wake Watch, and the join
    // makes sure it no longer uses the members when they go. A std::thread destroyed while still
    // joinable would end the program.
    ~Watchdog()
    {
        {
            // Held while the flag changes, so that Watch cannot test the flag, find it false and
            // then miss the notify just before it sleeps.
            std::lock_guard<std::mutex> lock(m_lock);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }
    bool Fired() const { return m_fired; }

  private:
    void Watch(std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // With a predicate, wait_for gives false only when the limit has passed and m_done is
        // still false. A spurious wake-up just waits on.
        if (!m_cv.wait_for(lock, limit, [this] { return m_done; }))
        {
            // Set before the post, so a loop ended by this WM_QUIT already finds Fired() true.
            m_fired = true;
            PostThreadMessageA(m_mainThread, WM_QUIT, 0, 0);
        }
    }

    DWORD m_mainThread;
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_done = false;
    // Atomic because the main thread reads it without taking the lock.
    std::atomic<bool> m_fired{false};
    // Must stay the last member: members are built in the order of declaration, and Watch uses the
    // lock, the condition variable and both flags as soon as the thread runs.
    std::thread m_thread;
};

// The main thread's ordinary message loop, until WM_QUIT.
void RunMessageLoop()
{
    MSG msg;
    // GetMessageA gives 0 for WM_QUIT and -1 for an error; comparing with > 0 ends the loop on
    // both.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A thread whose work is a function of the test.
class Worker : public TThread
{
  public:
    Worker(bool suspended, std::function<int(Worker&)> work) : TThread(suspended), m_work(std::move(work)) {}
    // Stops the thread before the work function goes.
    ~Worker() override
    {
        if (stopInDestructor)
        {
            // This has to happen here and not in the base class, because m_work is destroyed
            // between the two destructors. Work that loops must poll GetTerminated, or WaitFor
            // does not come back.
            Terminate();
            WaitFor();
        }
    }
    using TThread::GetTerminated;
    using TThread::Queue;
    using TThread::Synchronize;
    bool stopInDestructor = true;

  protected:
    // The work's result becomes what WaitFor returns. An exception from the work skips
    // SetReturnValue and leaves Execute; FailuresAndPriority looks for it in GetFatalException.
    void Execute() override { SetReturnValue(m_work(*this)); }

  private:
    std::function<int(Worker&)> m_work;
};

// Waits, without serving the main thread's calls, until the flag is set.
bool WaitUntil(const std::atomic<bool>& flag)
{
    // At least five seconds in steps of 1 ms. The flag is read once more for the result, so false
    // means that it was still not set at the end.
    for (int i = 0; i < 5000 && !flag; ++i)
        std::this_thread::sleep_for(1ms);
    return flag;
}

} // namespace

TEST(TThreadTest, SuspendedThreadRunsOnlyWhenStartedAndEndsWhenTerminated)
{
    // Declared before the worker, as is everything a work function captures by reference, so that
    // it outlives the thread using it.
    std::atomic<int> rounds{0};
    Worker worker(true,
                  [&](Worker& self)
                  {
                      while (!self.GetTerminated())
                      {
                          ++rounds;
                          std::this_thread::sleep_for(1ms);
                      }
                      return 42;
                  });
    // Gives a thread that wrongly started time to count a round before the check for 0.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(rounds, 0);
    EXPECT_TRUE(worker.GetSuspended());
    EXPECT_FALSE(worker.GetFinished());
    worker.Start();
    EXPECT_FALSE(worker.GetSuspended());
    // A second Start is an error, while the Resume below is accepted on the same running thread.
    EXPECT_THROW(worker.Start(), EThread);
    worker.Resume(); // nothing for a running thread
    while (rounds < 3)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(worker.GetFinished());
    worker.Terminate();
    EXPECT_EQ(worker.WaitFor(), 42);
    EXPECT_TRUE(worker.GetFinished());
    // Waiting again on a finished thread returns the kept result instead of blocking.
    EXPECT_EQ(worker.WaitFor(), 42);
    EXPECT_NE(worker.GetThreadID(), std::this_thread::get_id());
}

TEST(TThreadTest, AThreadNotSuspendedStartsOnceMadeAndANeverStartedOneNeverRuns)
{
    std::atomic<bool> ran{false};
    {
        // Taken here because the work function runs on another thread, where GetCurrentThreadId
        // would give that thread's id.
        DWORD mainThread = GetCurrentThreadId();
        Worker worker(false,
                      [&](Worker&)
                      {
                          ran = true;
                          PostThreadMessageA(mainThread, WM_NULL, 0, 0); // wakes the loop below
                          return 7;
                      });
        EXPECT_FALSE(worker.GetSuspended());
        // The main thread's loop starts it.
        Watchdog dog(10s);
        // Setting ran does not wake a blocked GetMessageA; the posted WM_NULL does. If the thread
        // never runs, the watchdog's WM_QUIT makes GetMessageA return 0 and the loop ends.
        while (!ran && !dog.Fired())
        {
            MSG msg;
            if (GetMessageA(&msg, nullptr, 0, 0) <= 0)
                break;
            DispatchMessageA(&msg);
        }
        EXPECT_TRUE(ran);
        EXPECT_FALSE(dog.Fired());
        EXPECT_EQ(worker.WaitFor(), 7);
    }
    ran = false;
    {
        // WaitFor starts it when nothing did before.
        Worker worker(false,
                      [&](Worker&)
                      {
                          ran = true;
                          return 8;
                      });
        EXPECT_EQ(worker.WaitFor(), 8);
        EXPECT_TRUE(ran);
    }
    ran = false;
    {
        Worker never(true,
                     [&](Worker&)
                     {
                         ran = true;
                         return 0;
                     });
        // A thread made suspended is not started by WaitFor, unlike the one above: the call
        // returns 0 without blocking.
        EXPECT_EQ(never.WaitFor(), 0);
    }
    {
        // Destroyed at the end of this block, before a message loop or a WaitFor could start it.
        Worker dropped(false,
                       [&](Worker&)
                       {
                           ran = true;
                           return 0;
                       });
    }
    // The start of the destroyed one was dropped from the queue.
    TThread::CheckSynchronize();
    std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(ran);
}

TEST(TThreadTest, SynchronizeIsServedByTheMainMessageLoop)
{
    // Needs no atomic: it is written by the synchronized call on the main thread and read there
    // after the loop.
    std::thread::id ranOn;
    std::atomic<int> step{0};
    std::atomic<bool> errorReachedThread{false};
    Worker worker(true,
                  [&](Worker& self)
                  {
                      self.Synchronize(
                          [&]
                          {
                              ranOn = std::this_thread::get_id();
                              step = 1;
                          });
                      // The call has run when Synchronize returns.
                      if (step != 1)
                          return -1;
                      try
                      {
                          // The exception is thrown on the main thread but comes out of
                          // Synchronize on the worker, with its type and text kept.
                          self.Synchronize([] { throw EConvertError("bad value"); });
                      }
                      catch (const EConvertError& e)
                      {
                          errorReachedThread = std::string(e.what()) == "bad value";
                      }
                      // PostQuitMessage acts on the queue of the calling thread, so it has to run
                      // on the main thread. Called directly by the worker, it would leave
                      // RunMessageLoop waiting for the watchdog.
                      self.Synchronize([] { PostQuitMessage(0); });
                      return 5;
                  });
    Watchdog dog(10s);
    worker.Start();
    RunMessageLoop();
    EXPECT_FALSE(dog.Fired());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(ranOn, TThread::MainThreadID());
    EXPECT_TRUE(errorReachedThread);
    EXPECT_EQ(worker.WaitFor(), 5);
}

TEST(TThreadTest, QueuedCallsRunInOrderAndDieWithTheirThread)
{
    // Only the main thread touches this vector, since the queued calls run there; the worker
    // merely hands over lambdas that refer to it.
    std::vector<int> order;
    std::atomic<bool> queued{false};
    {
        Worker worker(true,
                      [&](Worker& self)
                      {
                          // Each lambda copies i. A reference would be dead by the time the call
                          // runs, after the loop and perhaps the whole work function have ended.
                          for (int i = 1; i <= 3; ++i)
                              self.Queue([&order, i] { order.push_back(i); });
                          queued = true;
                          return 0;
                      });
        worker.Start();
        // WaitUntil serves no calls, so the three are still pending afterwards and order is empty
        // until CheckSynchronize runs them.
        ASSERT_TRUE(WaitUntil(queued));
        EXPECT_TRUE(order.empty());
        EXPECT_TRUE(TThread::CheckSynchronize(1000));
        EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    }
    order.clear();
    queued = false;
    {
        Worker worker(true,
                      [&](Worker& self)
                      {
                          self.Queue([&order] { order.push_back(9); });
                          queued = true;
                          return 0;
                      });
        worker.Start();
        ASSERT_TRUE(WaitUntil(queued));
    }
    // False says that there was nothing to run: the call that would have added 9 went with its
    // thread.
    EXPECT_FALSE(TThread::CheckSynchronize());
    EXPECT_TRUE(order.empty());
    // A call queued on the main thread runs at once.
    TThread::Queue(nullptr, [&order] { order.push_back(1); });
    EXPECT_EQ(order, (std::vector<int>{1}));
}

TEST(TThreadTest, DestroyingARunningThreadStopsAndWaitsWithoutDeadlock)
{
    // The thread keeps asking the main thread for calls while the main thread destroys it.
    static std::atomic<bool> executeEnded{false};
    // Static because a local class cannot use the automatic variables of the function around it.
    // They are reset by hand since they keep their values if the test is run again.
    static std::atomic<int> calls{0};
    executeEnded = false;
    class Busy : public TThread
    {
      public:
        Busy() : TThread(true) {}
        std::atomic<bool> started{false};

      protected:
        void Execute() override
        {
            started = true;
            // While the main thread is inside delete, this call may be waiting for that same
            // thread. A destructor that only joined would leave both waiting for each other.
            while (!GetTerminated())
                Synchronize([] { ++calls; });
            executeEnded = true;
        }
    };
    auto* busy = new Busy;
    busy->Start();
    ASSERT_TRUE(WaitUntil(busy->started));
    auto begun = std::chrono::steady_clock::now();
    delete busy;
    EXPECT_TRUE(executeEnded);
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 5s);

    // Never started: destroyed at once, Execute never run.
    executeEnded = false;
    delete new Busy;
    EXPECT_FALSE(executeEnded);
}

TEST(TThreadTest, FreeOnTerminateRunsOnTerminateOnTheMainThreadThenFreesItself)
{
    static std::atomic<bool> freed{false};
    freed = false;
    class Self : public TThread
    {
      public:
        Self() : TThread(true) {}
        ~Self() override { freed = true; }

      protected:
        void Execute() override { SetReturnValue(3); }
    };
    auto* thread = new Self;
    thread->SetFreeOnTerminate(true);
    EXPECT_TRUE(thread->GetFreeOnTerminate());
    std::thread::id terminatedOn;
    int result = -1;
    thread->OnTerminate = [&](TObject* sender)
    {
        terminatedOn = std::this_thread::get_id();
        result = static_cast<TThread*>(sender)->GetReturnValue();
        // The handler must run before the destructor, otherwise sender would be a dead object
        // here.
        EXPECT_FALSE(freed);
        PostQuitMessage(0);
    };
    Watchdog dog(10s);
    // From here on the object frees itself, so the pointer must not be used again in this test.
    thread->Start();
    RunMessageLoop();
    EXPECT_FALSE(dog.Fired());
    EXPECT_EQ(terminatedOn, std::this_thread::get_id());
    EXPECT_EQ(result, 3);
    // The handler ends the message loop before the object is gone, so its destruction may still be
    // under way here and is polled for.
    for (int i = 0; i < 5000 && !freed; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(freed);
}

TEST(TThreadTest, FailuresAndPriority)
{
    Worker failing(true, [](Worker&) -> int { throw EConvertError("broken"); });
    failing.Start();
    failing.WaitFor();
    ASSERT_TRUE(failing.GetFatalException());
    EXPECT_THROW(std::rethrow_exception(failing.GetFatalException()), EConvertError);

    // Steps from the program's own niceness (the tests may run under `nice`).
    const int base = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
    // Outside the range -20 to 19 of real niceness, so work that never ran cannot pass for a
    // result.
    std::atomic<int> nice{-100};
    Worker low(true,
               [&](Worker&)
               {
                   errno = 0;
                   nice = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
                   return 0;
               });
    low.SetPriority(tpLower);
    EXPECT_EQ(low.GetPriority(), tpLower);
    low.Start();
    low.WaitFor();
    // tpLower is five steps above the base, held at the maximum of 19: a base of 0 gives 5, a base
    // of 16 gives 19.
    EXPECT_EQ(nice, std::min(base + 5, 19));
    // The main thread keeps its own priority.
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid))), base);
}
