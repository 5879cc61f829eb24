// Raised when a value cannot be converted: a text that is no number, an object assigned to a
// kind that cannot take it.
#pragma once
#include "Exception.h"

class EConvertError : public Exception
{
  public:
    using Exception::Exception;
};
