/*
 * Checks the wait and release rules of GMutex, GSemaphore and their base GSyncObject through the
 * four wait results: signalled, timeout, failed and abandoned. Wait takes milliseconds, where 0
 * only polls and -1 waits without limit. Small local subclasses reach the protected handle, so
 * that the base class can also be tested with a system mutex and with no object at all.
 */
#include "GMutex.h"
#include "GSemaphore.h"
#include "GSyncObject.h"

#include "windows.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{

// Lets a test see the handle, and wraps a system mutex, which can be abandoned.
class ProbeMutex : public GMutex
{
  public:
    using GMutex::GMutex;
    HANDLE Handle() const { return m_handle; }
};

// Storing the handle in the base's member is enough for the inherited Wait to work on it.
class SystemMutex : public GSyncObject
{
  public:
    SystemMutex() { m_handle = CreateMutexA(nullptr, FALSE, nullptr); }
    void Release() { ReleaseMutex(m_handle); }
};

class NoObject : public GSyncObject
{
};

TEST(GMutex, TakenMutexBlocksTheFirstWaitUntilAnotherThreadReleases)
{
    // Passing false creates the mutex already taken; true creates it free.
    GMutex mutex(false);
    EXPECT_EQ(mutex.Wait(0), GSyncObject::kTimeout);

    // 0 means not started, 1 about to wait, 2 signalled and 3 any other result.
    std::atomic<int> state{0};
    std::thread waiter(
        [&]
        {
            state = 1;
            state = mutex.Wait(-1) == GSyncObject::kSignalled ? 2 : 3;
        });
    // Gives the waiter time to start and block; a Wait that returned early would have moved the
    // state past 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(state.load(), 1);
    EXPECT_TRUE(mutex.Release());
    waiter.join();
    EXPECT_EQ(state.load(), 2);
}

TEST(GMutex, IsNeitherRecursiveNorBoundToAThread)
{
    GMutex mutex(true);
    EXPECT_EQ(mutex.Wait(-1), GSyncObject::kSignalled);
    EXPECT_EQ(mutex.Wait(0), GSyncObject::kTimeout); // the same thread is blocked too
    bool released = false;
    std::thread([&] { released = mutex.Release(); }).join();
    EXPECT_TRUE(released);
    EXPECT_FALSE(mutex.Release()); // free already
    EXPECT_EQ(mutex.Wait(0), GSyncObject::kSignalled);
}

TEST(GMutex, TimedWaitGivesUpAfterItsTime)
{
    GMutex mutex(false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(mutex.Wait(50), GSyncObject::kTimeout);
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                  .count(),
              50);
}

TEST(GSemaphore, CountsBetweenZeroAndItsMaximum)
{
    GSemaphore semaphore(2, 3);
    EXPECT_EQ(semaphore.Wait(0), GSyncObject::kSignalled);
    EXPECT_EQ(semaphore.Wait(0), GSyncObject::kSignalled);
    EXPECT_EQ(semaphore.Wait(0), GSyncObject::kTimeout);
    EXPECT_TRUE(semaphore.Release());
    EXPECT_TRUE(semaphore.Release());
    EXPECT_TRUE(semaphore.Release());
    // The count is already at its maximum of 3, so this release is refused and adds nothing:
    // exactly three waits succeed below.
    EXPECT_FALSE(semaphore.Release());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(semaphore.Wait(0), GSyncObject::kSignalled);
    EXPECT_EQ(semaphore.Wait(0), GSyncObject::kTimeout);
}

TEST(GSemaphore, ImpossibleCountsGiveAnObjectThatOnlyFails)
{
    // A starting count of 5 exceeds the maximum of 3, so no semaphore comes into being.
    GSemaphore semaphore(5, 3);
    EXPECT_EQ(semaphore.Wait(0), GSyncObject::kFailed);
    EXPECT_FALSE(semaphore.Release());
    NoObject none;
    EXPECT_EQ(none.Wait(-1), GSyncObject::kFailed);
}

TEST(GSyncObject, DestroyingClosesTheHandle)
{
    HANDLE handle;
    {
        ProbeMutex mutex(true);
        // The raw handle is copied out so that it can be tried again once its owner is gone.
        handle = mutex.Handle();
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_OBJECT_0);
    }
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(GSyncObject, WaitReportsAnAbandonedObject)
{
    SystemMutex mutex;
    std::thread([&] { mutex.Wait(-1); }).join(); // that thread ends holding it
    // The abandoned result still makes this thread the owner, hence the Release that follows.
    EXPECT_EQ(mutex.Wait(1000), GSyncObject::kAbandoned);
    mutex.Release();
    EXPECT_EQ(mutex.Wait(0), GSyncObject::kSignalled);
    mutex.Release();
}

} // namespace
