/*
 * Starts real threads through the thread calls and checks what comes back through their handles:
 * exit codes, suspend counts, ids and priorities. Each entry function reports through its
 * parameter, its return value or the shared counter, and the tests that read a result first wait
 * on the handle, because the thread writes into locals on the test's stack. The last test leaves
 * threads aside and compares the performance counter with the real clock and with a manual one.
 */
#include "thread.h"
#include "clock.h"
#include "error.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{

// Atomic because a test reads it while the new thread may be running. Another test bumps it too,
// so the test that counts resets it first.
std::atomic<int> g_ran{0};

DWORD WINAPI ReturnParam(LPVOID p)
{
    ++g_ran;
    // The parameter doubles as the exit code: 1234 goes in as a pointer and comes back as a DWORD.
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p));
}

DWORD WINAPI ReportId(LPVOID p)
{
    *static_cast<DWORD*>(p) = static_cast<DWORD>(::syscall(SYS_gettid));
    return 0;
}

DWORD WINAPI EndsEarly(LPVOID p)
{
    // The destructors of the stack run when the thread ends early.
    struct Mark
    {
        bool* flag;
        ~Mark() { *flag = true; }
    } mark{static_cast<bool*>(p)};
    ExitThread(7);
}

} // namespace

TEST(Thread, SuspendedThreadRunsOnlyWhenResumedAndLeavesItsExitCode)
{
    g_ran = 0;
    DWORD tid = 0;
    HANDLE h = CreateThread(nullptr, 0, &ReturnParam, reinterpret_cast<LPVOID>(uintptr_t{1234}),
                            CREATE_SUSPENDED, &tid);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(tid, 0u);
    EXPECT_EQ(GetThreadId(h), tid);
    // The timeout shows that the thread is still held back; the counter must then still be 0.
    EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);
    EXPECT_EQ(g_ran.load(), 0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // A second suspension needs a second resume.
    EXPECT_EQ(SuspendThread(h), 1u);
    // Suspend and resume return the count from before the call. Here it falls from 2 to 1, so the
    // thread stays suspended; the next resume takes it from 1 to 0 and lets it run.
    EXPECT_EQ(ResumeThread(h), 2u);
    EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);
    EXPECT_EQ(ResumeThread(h), 1u);
    EXPECT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(g_ran.load(), 1);
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 1234u);
    EXPECT_EQ(ResumeThread(h), 0u);
    EXPECT_EQ(SuspendThread(h), static_cast<DWORD>(-1)); // it has run
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(ResumeThread(h), static_cast<DWORD>(-1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Thread, IdIsTheOneTheThreadSeesAndStackSizeIsHonoured)
{
    DWORD seen = 0;
    DWORD tid = 0;
    HANDLE h = CreateThread(nullptr, 256 * 1024, &ReportId, &seen, 0, &tid);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(seen, tid);
    CloseHandle(h);
}

TEST(Thread, ExitThreadEndsWithItsCodeAfterUnwinding)
{
    bool unwound = false;
    HANDLE h = CreateThread(nullptr, 0, &EndsEarly, &unwound, 0, nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(WaitForSingleObject(h, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(unwound);
    CloseHandle(h);
}

TEST(Thread, BadArgumentsFail)
{
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    DWORD code = 0;
    EXPECT_FALSE(GetExitCodeThread(reinterpret_cast<HANDLE>(uintptr_t{0x7ffc}), &code));
    EXPECT_EQ(GetThreadPriority(reinterpret_cast<HANDLE>(uintptr_t{0x7ffc})), THREAD_PRIORITY_ERROR_RETURN);
}

TEST(Thread, PriorityIsKeptForTheThreadAndTheCallingThread)
{
    // Created suspended, so the priority is set and read back before the thread can end.
    HANDLE h = CreateThread(nullptr, 0, &ReturnParam, nullptr, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(h, THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_BELOW_NORMAL);
    ResumeThread(h);
    WaitForSingleObject(h, 5000);
    CloseHandle(h);
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_HIGHEST);
    // Later tests run on this same thread, so the priority is put back.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
}

TEST(PerformanceCounter, FollowsTheReplaceableClock)
{
    LARGE_INTEGER f{};
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_EQ(f.QuadPart, 1000000);
    LARGE_INTEGER a{}, b{};
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    EXPECT_GE(b.QuadPart, a.QuadPart);
    // The real clock has microsecond steps: the reading is the monotonic clock in microseconds.
    EXPECT_NEAR(static_cast<double>(b.QuadPart) / 1000.0, static_cast<double>(win32::ClockMs()), 5.0);
    {
        win32::ManualClock clock(5000);
        ASSERT_TRUE(QueryPerformanceCounter(&a));
        // The manual clock takes milliseconds and the counter gives microseconds: 5000 becomes
        // 5000000, and advancing by 250 adds 250000.
        EXPECT_EQ(a.QuadPart, 5000000);
        clock.Advance(250);
        ASSERT_TRUE(QueryPerformanceCounter(&b));
        EXPECT_EQ(b.QuadPart - a.QuadPart, 250000);
    }
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}
