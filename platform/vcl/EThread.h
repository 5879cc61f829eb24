// Raised for a thread operation that its state does not allow, such as starting it twice.
#pragma once
#include "Exception.h"

class EThread : public Exception
{
  public:
    using Exception::Exception;
};
