// Raised when the window system cannot give a handle, a timer or another resource.
#pragma once
#include "EOutOfMemory.h"

class EOutOfResources : public EOutOfMemory
{
  public:
    using EOutOfMemory::EOutOfMemory;
};
