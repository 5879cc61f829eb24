#include "CCriticalSection.h"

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
    return m_mutex.try_lock_for(std::chrono::milliseconds(dwTimeout)) ? TRUE : FALSE;
}

BOOL CCriticalSection::Unlock()
{
    m_mutex.unlock();
    return TRUE;
}
