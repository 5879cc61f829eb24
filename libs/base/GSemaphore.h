// An unnamed counting semaphore for the threads of this process.
#pragma once
#include "GSyncObject.h"

class GSemaphore : public GSyncObject
{
  public:
    // A semaphore that cannot be made (counts out of range, no memory) has no handle: its waits
    // fail and Release gives false.
    GSemaphore(int initialCount, int maximumCount);

    // Raises the count by one; false when it is at its maximum already.
    bool Release();
};
