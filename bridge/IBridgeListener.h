// What the codec bridge library calls back in the program that loaded it: every pixel block it
// holds for the codec comes from the program's heap through Allocate and goes back through Free.
#pragma once
#include <cstdint>

class IBridgeListener
{
  public:
    virtual ~IBridgeListener() = default;
    // A block of size bytes; null when the heap has no room.
    virtual void* Allocate(int32_t size) = 0;
    // Returns a block from Allocate; the size word is not used.
    virtual void Free(void* block, int32_t size) = 0;
};
