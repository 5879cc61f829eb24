// Raised by lists for a bad index or an operation the list does not allow.
#pragma once
#include "Exception.h"

class EListError : public Exception
{
  public:
    using Exception::Exception;
};
