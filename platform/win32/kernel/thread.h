// Threads by their Windows names: a thread is a kernel object whose handle is signalled when the
// thread ends and then holds its exit code. A thread made suspended waits before its procedure
// until ResumeThread has brought its suspend count to 0. The performance counter reads the
// platform's one clock (clock.h), so a test that replaces the clock moves it as well.
#pragma once
#include "handle.h"
#include "wintypes.h"

#define CREATE_SUSPENDED 0x00000004u
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000u

#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);

union LARGE_INTEGER
{
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
typedef LARGE_INTEGER* PLARGE_INTEGER;

// Starts the procedure on a new thread (dwStackSize 0: the default stack). The thread's id, the
// one GetCurrentThreadId gives on it, goes to *lpThreadId. Null with the last error set when no
// thread can be made.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId);
// Lowers the suspend count by one and returns the count before the call; at 0 a suspended thread
// starts. (DWORD)-1 for a handle that is no thread.
DWORD ResumeThread(HANDLE hThread);
// Raises the suspend count of a thread that has not started yet and returns the count before the
// call. A running thread cannot be stopped from outside here: (DWORD)-1 with ERROR_ACCESS_DENIED.
DWORD SuspendThread(HANDLE hThread);
// STILL_ACTIVE while the thread runs (or waits to start), then the value its procedure returned
// or gave to ExitThread.
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
// Ends the calling thread with the code; the destructors of its stack run. On a thread that
// CreateThread did not make it only ends that thread's procedure if it is one of ours.
[[noreturn]] void ExitThread(DWORD dwExitCode);
// The priority is kept and reported; the scheduler is not asked.
BOOL SetThreadPriority(HANDLE hThread, int nPriority);
int GetThreadPriority(HANDLE hThread);
// The id of the thread behind a handle, 0 for a handle that is no thread.
DWORD GetThreadId(HANDLE hThread);

// A pseudo handle that stands for the calling thread in the calls above that take one.
HANDLE GetCurrentThread();

// Ticks of the platform clock: microseconds (frequency 1,000,000). With the monotonic clock the
// counter has its full resolution; a replaced clock gives its milliseconds times 1000.
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
