/*
 * Runs Win32-style threads on detached pthreads, with a shared ThreadObject as the meeting point
 * of a thread and its handles. CreateThread registers the object, starts ThreadMain and waits
 * until the new thread has published its id. ThreadMain holds the procedure back while the suspend
 * count is above 0, runs it, then records the exit code and wakes the waiters. The object's mutex
 * guards this changing state, and one condition variable announces its changes. The performance
 * counter at the end is independent of all this.
 */
#include "thread.h"

#include "clock.h"
#include "error.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cxxabi.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace
{

#define PSEUDO_CURRENT_THREAD ((HANDLE)(intptr_t)-2)

// One condition variable serves three events: id known, resumed and ended. Waiters therefore test
// their own condition, and changes are announced with notify_all. The start routine and parameter
// are set before the thread exists and read by it without the lock.
class ThreadObject : public win32::KernelObject
{
  public:
    win32::HandleKind Kind() const override { return win32::HandleKind::Thread; }
    bool IsWaitable() const override { return true; }

    // Waiting consumes nothing: once ended is true it stays so, and later waits return at once. A
    // timeout of 0 just polls.
    DWORD Wait(DWORD ms) override
    {
        std::unique_lock<std::mutex> guard(lock);
        if (ms == INFINITE)
            changed.wait(guard, [this] { return ended; });
        else if (!changed.wait_for(guard, std::chrono::milliseconds(ms), [this] { return ended; }))
            return WAIT_TIMEOUT;
        return WAIT_OBJECT_0;
    }

    std::mutex lock;
    std::condition_variable changed;
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    DWORD suspendCount = 0;
    DWORD tid = 0;
    bool tidKnown = false;
    bool started = false;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    int priority = THREAD_PRIORITY_NORMAL;
};

// Set by ThreadMain; empty on threads that CreateThread didn't start, which is how other functions
// recognise them.
thread_local std::shared_ptr<ThreadObject> t_self;
// Priority of a thread that no thread object of ours stands for (the main thread).
thread_local int t_plainPriority = THREAD_PRIORITY_NORMAL;

// ExitThread unwinds the thread's stack to its procedure's frame with this.
struct ThreadExit
{
    DWORD code;
};

// Code and flag change under one lock, so a waiter that sees the end also finds the final exit
// code.
void Finish(ThreadObject& t, DWORD code)
{
    std::lock_guard<std::mutex> guard(t.lock);
    t.exitCode = code;
    t.ended = true;
    t.changed.notify_all();
}

void* ThreadMain(void* arg)
{
    // The thread keeps its object alive while it runs, whatever happens to the handles.
    std::shared_ptr<ThreadObject> self(*static_cast<std::shared_ptr<ThreadObject>*>(arg));
    delete static_cast<std::shared_ptr<ThreadObject>*>(arg);
    // Must be set before the procedure runs, since ExitThread and the pseudo handle depend on it.
    t_self = self;
    {
        std::unique_lock<std::mutex> guard(self->lock);
        self->tid = static_cast<DWORD>(::syscall(SYS_gettid));
        self->tidKnown = true;
        // Wakes CreateThread, which waits for the id. The wait below releases the lock, so
        // CreateThread can return and ResumeThread can lower the count.
        self->changed.notify_all();
        self->changed.wait(guard, [&] { return self->suspendCount == 0; });
        // Set under the same lock hold that saw the count at 0, so SuspendThread can't slip in
        // between.
        self->started = true;
    }
    DWORD code = 0;
    try
    {
        code = self->start(self->parameter);
    }
    catch (const ThreadExit& e)
    {
        code = e.code;
    }
    catch (abi::__forced_unwind&)
    {
        // Thread cancellation and pthread_exit arrive here. Waiters are released with code 0, and
        // the exception must be rethrown because the C++ runtime aborts the process if it is
        // swallowed.
        Finish(*self, code);
        throw;
    }
    Finish(*self, code);
    t_self.reset();
    return nullptr;
}

// The pseudo handle gives the caller's own object, which is null on a thread not started here. The
// static cast relies on the lookup asking for the Thread kind.
std::shared_ptr<ThreadObject> Lookup(HANDLE h)
{
    if (h == PSEUDO_CURRENT_THREAD)
        return t_self;
    return std::static_pointer_cast<ThreadObject>(win32::LookupHandle(h, win32::HandleKind::Thread));
}

} // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId)
{
    if (!lpStartAddress)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto t = std::make_shared<ThreadObject>();
    t->start = lpStartAddress;
    t->parameter = lpParameter;
    t->suspendCount = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
    // Registered before the thread starts, so a failure here leaves no running thread to undo.
    HANDLE handle = win32::AddHandle(t);
    if (!handle)
        return nullptr;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Nobody joins these threads; their end is observed through the object's ended flag instead.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (dwStackSize)
    {
        const long page = ::sysconf(_SC_PAGESIZE);
        SIZE_T size = std::max<SIZE_T>(dwStackSize, PTHREAD_STACK_MIN);
        // Rounds up to whole pages: 20000 bytes with 4096-byte pages become 5 pages, 20480 bytes.
        size = (size + page - 1) / page * page;
        pthread_attr_setstacksize(&attr, size);
    }
    // The new thread gets its own counted reference through the void pointer. ThreadMain deletes
    // this copy; if no thread starts, the failure branch below does.
    auto* arg = new std::shared_ptr<ThreadObject>(t);
    pthread_t thread;
    const int r = pthread_create(&thread, &attr, &ThreadMain, arg);
    pthread_attr_destroy(&attr);
    if (r != 0)
    {
        delete arg;
        win32::RemoveHandle(handle);
        SetLastError(r == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ErrnoToWin32(r));
        return nullptr;
    }
    std::unique_lock<std::mutex> guard(t->lock);
    // A thread created suspended gets past this too, as it publishes its id before waiting to be
    // resumed.
    t->changed.wait(guard, [&] { return t->tidKnown; });
    if (lpThreadId)
        *lpThreadId = t->tid;
    return handle;
}

DWORD ResumeThread(HANDLE hThread)
{
    auto t = Lookup(hThread);
    if (!t)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    std::lock_guard<std::mutex> guard(t->lock);
    const DWORD before = t->suspendCount;
    // Only the step from 1 to 0 wakes the thread; a count of 0 stays 0. The result is the count
    // before the call.
    if (t->suspendCount > 0 && --t->suspendCount == 0)
        t->changed.notify_all();
    return before;
}

DWORD SuspendThread(HANDLE hThread)
{
    auto t = Lookup(hThread);
    if (!t)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    std::lock_guard<std::mutex> guard(t->lock);
    // Suspension works by holding back the start, so once the procedure has been let go the call
    // is refused.
    if (t->started)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return static_cast<DWORD>(-1);
    }
    // On a thread created suspended this returns 1 and leaves 2, so two ResumeThread calls are
    // then needed.
    return t->suspendCount++;
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    auto t = Lookup(hThread);
    if (!t || !lpExitCode)
    {
        SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(t->lock);
    *lpExitCode = t->exitCode;
    return TRUE;
}

void ExitThread(DWORD dwExitCode)
{
    // The exception unwinds to ThreadMain, running destructors on the way. A catch-all handler in
    // between has to rethrow it for the thread to end.
    if (t_self)
        throw ThreadExit{dwExitCode};
    pthread_exit(nullptr);
}

BOOL SetThreadPriority(HANDLE hThread, int nPriority)
{
    // A thread without an object keeps its priority in a thread-local variable, as Lookup would
    // find nothing. Either way the value is stored for GetThreadPriority and not passed to the
    // scheduler.
    if (hThread == PSEUDO_CURRENT_THREAD && !t_self)
    {
        t_plainPriority = nPriority;
        return TRUE;
    }
    auto t = Lookup(hThread);
    if (!t)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(t->lock);
    t->priority = nPriority;
    return TRUE;
}

int GetThreadPriority(HANDLE hThread)
{
    if (hThread == PSEUDO_CURRENT_THREAD && !t_self)
        return t_plainPriority;
    auto t = Lookup(hThread);
    if (!t)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    std::lock_guard<std::mutex> guard(t->lock);
    return t->priority;
}

DWORD GetThreadId(HANDLE hThread)
{
    // Asking the kernel directly also serves threads that have no object.
    if (hThread == PSEUDO_CURRENT_THREAD)
        return static_cast<DWORD>(::syscall(SYS_gettid));
    auto t = Lookup(hThread);
    if (!t)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    std::lock_guard<std::mutex> guard(t->lock);
    return t->tid;
}

HANDLE GetCurrentThread()
{
    return PSEUDO_CURRENT_THREAD;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    if (!lpPerformanceCount)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(win32::ClockMicroseconds());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    if (!lpFrequency)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Must match the microsecond unit of QueryPerformanceCounter: a difference of 2500 counts is
    // 2500 / 1000000 s, or 2.5 ms.
    lpFrequency->QuadPart = 1000000;
    return TRUE;
}
