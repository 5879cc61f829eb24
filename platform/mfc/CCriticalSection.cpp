#include "CCriticalSection.h"

#include <chrono>
#include <thread>

IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)

BOOL CCriticalSection::Lock()
{
    m_mutex.lock();
    return TRUE;
}

BOOL CCriticalSection::Lock(DWORD dwTimeout)
{
    if (dwTimeout == INFINITE)
        return Lock();
    // Tries until the time is up rather than a timed lock, whose waits the thread checker cannot see.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwTimeout);
    while (!m_mutex.try_lock())
    {
        if (std::chrono::steady_clock::now() >= until)
            return FALSE;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return TRUE;
}

BOOL CCriticalSection::Unlock()
{
    m_mutex.unlock();
    return TRUE;
}
