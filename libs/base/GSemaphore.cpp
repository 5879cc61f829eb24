/*
 * Creates a Win32 semaphore, keeps its handle in m_handle and releases through it.
 */
#include "GSemaphore.h"

#include "sync.h"

GSemaphore::GSemaphore(int initialCount, int maximumCount)
{
    m_handle = CreateSemaphoreA(nullptr, initialCount, maximumCount, nullptr);
}

bool GSemaphore::Release()
{
    return m_handle && ReleaseSemaphore(m_handle, 1, nullptr) != FALSE;
}
