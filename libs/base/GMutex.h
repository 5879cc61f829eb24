// A binary lock: a semaphore of maximum count 1. Unlike a system mutex it is neither recursive nor
// bound to a thread: a second Wait by the same thread blocks, and any thread may Release it.
#pragma once
#include "GSemaphore.h"

class GMutex : public GSemaphore
{
  public:
    // Free (count 1) when initiallyFree, else taken (count 0). Taken with Wait(-1), given back
    // with Release.
    explicit GMutex(bool initiallyFree);
};
