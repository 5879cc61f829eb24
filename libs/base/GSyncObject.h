// The base of the synchronisation objects: owns one kernel handle and waits on it.
#pragma once
#include "wintypes.h"

class GSyncObject
{
  public:
    // Results of Wait.
    static constexpr int kSignalled = 0;
    static constexpr int kTimeout = 1;
    static constexpr int kAbandoned = 2;
    static constexpr int kFailed = 3;

    GSyncObject() = default;
    virtual ~GSyncObject();
    GSyncObject(const GSyncObject&) = delete;
    GSyncObject& operator=(const GSyncObject&) = delete;

    // Waits until the object is signalled; -1 (any negative value) waits without limit. Gives
    // kSignalled, kTimeout, kAbandoned (its owner ended without releasing it) or kFailed (also
    // when there is no object).
    int Wait(int milliseconds);

  protected:
    HANDLE m_handle = nullptr; // null until a subclass creates the object
};
