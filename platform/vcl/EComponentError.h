// Raised when a component cannot be named or registered: a name that is no identifier or that
// another component of the same owner has.
#pragma once
#include "Exception.h"

class EComponentError : public Exception
{
  public:
    using Exception::Exception;
};
