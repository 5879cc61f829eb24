// Raised for an operation the object cannot do in its present state.
#pragma once
#include "Exception.h"

class EInvalidOperation : public Exception
{
  public:
    using Exception::Exception;
};
