// Raised by streams: the base of the read, write and file errors.
#pragma once
#include "Exception.h"

class EStreamError : public Exception
{
  public:
    using Exception::Exception;
};
