// Mutexes, semaphores and events, unnamed or named. A named object is shared by all of the user's
// processes of the session that use its name (see namedobject.h); every kind has names of its own.
// Access rights are not checked: all objects belong to the one user. Waits go through
// WaitForSingleObject (handle.h).
#pragma once
#include "handle.h"
#include "wintypes.h"

#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000u
#endif
#define MUTEX_MODIFY_STATE 0x0001u
#define MUTEX_ALL_ACCESS 0x001F0001u
#define SEMAPHORE_MODIFY_STATE 0x0002u
#define SEMAPHORE_ALL_ACCESS 0x001F0003u
#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x001F0003u

#ifndef ERROR_NOT_OWNER
#define ERROR_NOT_OWNER 288L
#endif
#ifndef ERROR_TOO_MANY_POSTS
#define ERROR_TOO_MANY_POSTS 298L
#endif

// A mutex belongs to the thread that took it; that thread may take it again and must release it
// as often. When the owning thread ends (or its process dies) without releasing it, the next wait
// takes it over with WAIT_ABANDONED. Creating a name that exists opens it (bInitialOwner is then
// ignored) and sets ERROR_ALREADY_EXISTS; a fresh object leaves the last error ERROR_SUCCESS.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
// ERROR_FILE_NOT_FOUND when no live process holds a mutex of that name.
HANDLE OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE hMutex);

// A counting semaphore: a wait takes one from the count and waits while it is 0. Fails with
// ERROR_INVALID_PARAMETER unless 0 <= lInitialCount <= lMaximumCount and lMaximumCount > 0.
HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount, LONG lMaximumCount,
                        LPCSTR lpName);
HANDLE OpenSemaphoreA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
// Adds lReleaseCount; FALSE with ERROR_TOO_MANY_POSTS (count unchanged) when that would pass the
// maximum. The count before the call goes to *lpPreviousCount when given.
BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, PLONG lpPreviousCount);

// A manual-reset event stays signalled until ResetEvent; an auto-reset event lets one wait through
// and resets itself.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                    LPCSTR lpName);
HANDLE OpenEventA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);

// Suspends the calling thread; 0 gives the rest of its time slice to other threads.
void Sleep(DWORD dwMilliseconds);

inline HANDLE CreateMutex(LPSECURITY_ATTRIBUTES a, BOOL initialOwner, LPCSTR name)
{
    return CreateMutexA(a, initialOwner, name);
}
inline HANDLE OpenMutex(DWORD access, BOOL inherit, LPCSTR name)
{
    return OpenMutexA(access, inherit, name);
}
inline HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES a, LONG initial, LONG maximum, LPCSTR name)
{
    return CreateSemaphoreA(a, initial, maximum, name);
}
inline HANDLE OpenSemaphore(DWORD access, BOOL inherit, LPCSTR name)
{
    return OpenSemaphoreA(access, inherit, name);
}
inline HANDLE CreateEvent(LPSECURITY_ATTRIBUTES a, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    return CreateEventA(a, manualReset, initialState, name);
}
inline HANDLE OpenEvent(DWORD access, BOOL inherit, LPCSTR name)
{
    return OpenEventA(access, inherit, name);
}
