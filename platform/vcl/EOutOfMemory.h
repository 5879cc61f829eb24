// Raised when memory cannot be had.
#pragma once
#include "Exception.h"

class EOutOfMemory : public Exception
{
  public:
    using Exception::Exception;
};
