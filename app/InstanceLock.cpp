/*
 * Wraps a named mutex for the single running instance; m_held keeps takes and releases paired.
 */
#include "InstanceLock.h"

InstanceLock::InstanceLock(const GString& recordName)
{
    m_mutex = CreateMutexA(nullptr, FALSE, (recordName + "-Instance").GetData());
}

InstanceLock::~InstanceLock()
{
    if (m_held)
        ReleaseMutex(m_mutex);
    if (m_mutex)
        CloseHandle(m_mutex);
}

bool InstanceLock::TryTake()
{
    // Waiting again would succeed for the owning thread, but then need a second release.
    if (m_held)
        return true;
    if (!m_mutex)
        return false;
    const DWORD r = WaitForSingleObject(m_mutex, 0);
    // Abandoned: the last running instance died without letting go.
    m_held = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    return m_held;
}

void InstanceLock::Release()
{
    if (m_held)
        ReleaseMutex(m_mutex);
    m_held = false;
}
