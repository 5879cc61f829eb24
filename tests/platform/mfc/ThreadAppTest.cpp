// Worker threads and the application entry.
#include "MfcTestSupport.h"
#include "TestEnv.h"

#include <atomic>
#include <string>
#include <thread>

namespace
{

using mfctest::MfcFixture;

// Counts the runs of Worker. It is atomic because the worker's thread raises it while the test's
// thread reads it, and the test sets it back to 0 before it starts a thread.
std::atomic<int> g_started{0};

// Returns its parameter plus one as the exit code, so a parameter of 40 that really arrived comes
// back as 41.
UINT Worker(LPVOID p)
{
    ++g_started;
    return static_cast<UINT>(reinterpret_cast<uintptr_t>(p)) + 1;
}

struct SendJob
{
    HWND target;
    LRESULT answer = 0;
};

UINT SendingWorker(LPVOID p)
{
    // The job lives on the test's stack, so the test must not leave its wait before this thread
    // has ended.
    auto* job = static_cast<SendJob*>(p);
    // Sent, not posted: the worker waits until the creator's thread has answered.
    job->answer = ::SendMessageA(job->target, WM_APP + 5, 20, 22);
    return 9;
}

class CCounterWnd : public CWnd
{
  public:
    // Runs on the thread that owns the window, even though the worker sends the message, so the
    // plain int needs no lock. The sum of 20 and 22 travels back as the 42 that SendMessageA
    // returns.
    afx_msg LRESULT OnAsk(WPARAM w, LPARAM l)
    {
        ++asked;
        return static_cast<LRESULT>(w + l);
    }
    int asked = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCounterWnd, CWnd)
ON_MESSAGE(WM_APP + 5, OnAsk)
END_MESSAGE_MAP()

} // namespace

TEST_F(MfcFixture, SuspendedWorkerRunsWhenResumedAndLeavesItsExitCode)
{
    g_started = 0;
    CWinThread* t = AfxBeginThread(&Worker, reinterpret_cast<LPVOID>(uintptr_t{40}), THREAD_PRIORITY_NORMAL,
                                   0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    // Otherwise the thread object would delete itself when the worker ends, and the handle, the
    // exit code and the delete below would use a dead object.
    t->m_bAutoDelete = FALSE;
    EXPECT_EQ(::WaitForSingleObject(t->m_hThread, 30), WAIT_TIMEOUT);
    EXPECT_EQ(g_started.load(), 0);
    // ResumeThread gives the suspend count from before the call, which is 1 for a thread created
    // suspended.
    EXPECT_EQ(t->ResumeThread(), 1u);
    ASSERT_EQ(::WaitForSingleObject(t->m_hThread, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(::GetExitCodeThread(t->m_hThread, &code));
    EXPECT_EQ(code, 41u);
    EXPECT_EQ(g_started.load(), 1);
    delete t;
}

TEST_F(MfcFixture, WorkerSendingToTheCreatorWhileItWaitsFinishes)
{
    CCounterWnd w;
    ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), "creator", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    SendJob job{w.m_hWnd};
    CWinThread* t = AfxBeginThread(&SendingWorker, &job, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(t, nullptr);
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    // The creator waits for the worker and serves what is sent to it meanwhile.
    HANDLE h = t->m_hThread;
    // A plain wait on the handle would deadlock: the worker sits in SendMessageA until this thread
    // handles the message. WAIT_OBJECT_0 means the thread has ended, the next value means there
    // are messages to serve. PeekMessageA itself delivers sent messages, so the inner loop may
    // find nothing to dispatch.
    for (;;)
    {
        const DWORD r = ::MsgWaitForMultipleObjects(1, &h, FALSE, 5000, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0)
            break;
        ASSERT_EQ(r, WAIT_OBJECT_0 + 1) << "timed out";
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageA(&msg);
    }
    DWORD code = 0;
    ::GetExitCodeThread(h, &code);
    EXPECT_EQ(code, 9u);
    EXPECT_EQ(job.answer, 42);
    EXPECT_EQ(w.asked, 1);
    delete t;
    w.DestroyWindow();
}

TEST(MfcProgram, InitInstanceAnsweringFalseExitsWithTheExitInstanceCode)
{
    const std::string program = std::string(BROVISTA_MFC_TEST_PROGRAMS) + "/MfcQuitApp";
    for (int wanted : {0, 3, 87})
    {
        int status = -1;
        testenv::RunCommand("BROVISTA_DISPLAY=headless '" + program + "' " + std::to_string(wanted), &status);
        EXPECT_EQ(status, wanted);
    }
}

namespace
{

// Each result starts as the opposite of what the test expects, so a step that never ran fails the
// test. Storing tried after quickTry lets the test read quickTry once it sees tried set.
struct LockJob
{
    CCriticalSection* section;
    std::atomic<bool> tried{false};
    BOOL quickTry = TRUE;
    BOOL finalLock = FALSE;
};

UINT LockingWorker(LPVOID p)
{
    auto* job = static_cast<LockJob*>(p);
    // Gives up after 20 ms, while the test's thread still holds the section.
    job->quickTry = job->section->Lock(20);
    job->tried = true;
    // Blocks until the test's scope has given up its last hold. The destructor releases the
    // section when the worker returns.
    CSingleLock lock(job->section, TRUE);
    job->finalLock = lock.IsLocked();
    return 0;
}

} // namespace

TEST_F(MfcFixture, CriticalSectionIsRecursiveAndFreeOnlyAfterAsManyUnlocks)
{
    CCriticalSection section;
    LockJob job;
    job.section = &section;
    CWinThread* t = nullptr;
    {
        CSingleLock outer(&section, TRUE);
        ASSERT_TRUE(outer.IsLocked());
        // Without the second argument the lock object is only tied to the section and takes
        // nothing yet.
        CSingleLock inner(&section);
        EXPECT_FALSE(inner.IsLocked());
        EXPECT_TRUE(inner.Lock(0)) << "the holder takes it again";
        t = AfxBeginThread(&LockingWorker, &job, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        ASSERT_NE(t, nullptr);
        t->m_bAutoDelete = FALSE;
        t->ResumeThread();
        // Waits until the worker's short try is over, so that both holds are still in place during
        // it.
        while (!job.tried)
            std::this_thread::yield();
        EXPECT_FALSE(job.quickTry) << "another thread waits while it is held";
        EXPECT_TRUE(inner.Unlock());
        EXPECT_FALSE(inner.IsLocked());
        // Still held once: the worker keeps waiting.
        EXPECT_EQ(::WaitForSingleObject(t->m_hThread, 30), WAIT_TIMEOUT);
    }
    ASSERT_EQ(::WaitForSingleObject(t->m_hThread, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(job.finalLock);
    delete t;
    EXPECT_TRUE(section.Lock(0)) << "the worker's lock went with its scope";
    section.Unlock();
}
