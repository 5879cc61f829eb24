// Held by the running instance until it starts closing. The platform's named mutex passes to the
// next taker when its owner ends or dies, so a record left behind by a crashed instance never keeps
// a new one from starting.
#pragma once
#include "GString.h"

#include "windows.h"

class InstanceLock
{
  public:
    // The lock of the single-instance record of that name; not taken yet.
    explicit InstanceLock(const GString& recordName);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock without waiting; true when this thread holds it now.
    bool TryTake();
    // Lets go of the lock, so that the next start need not wait for this process to end: the
    // running instance does so once it starts closing.
    void Release();
    bool IsHeld() const { return m_held; }

  private:
    HANDLE m_mutex = nullptr;
    bool m_held = false;
};
