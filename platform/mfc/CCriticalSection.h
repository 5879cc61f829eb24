// A lock within one process. The thread that holds it may take it again; it is free once that
// thread has unlocked it as often.
#pragma once
#include "CSyncObject.h"

#include <chrono>
#include <mutex>

class CCriticalSection : public CSyncObject
{
    DECLARE_DYNAMIC(CCriticalSection)
  public:
    CCriticalSection() = default;

    BOOL Lock();
    // A timeout other than INFINITE gives up after that many milliseconds.
    BOOL Lock(DWORD dwTimeout) override;
    BOOL Unlock() override;

  private:
    std::recursive_mutex m_mutex;
};
