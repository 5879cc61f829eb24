// Holds one lock for a scope: takes it at construction when asked and gives it back when it goes.
#pragma once
#include "CSyncObject.h"

class CSingleLock
{
  public:
    explicit CSingleLock(CSyncObject* pObject, BOOL bInitialLock = FALSE);
    ~CSingleLock();
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    BOOL Lock(DWORD dwTimeOut = INFINITE);
    BOOL Unlock();
    BOOL IsLocked() const { return m_bAcquired; }

  private:
    CSyncObject* m_pObject;
    BOOL m_bAcquired = FALSE;
};
