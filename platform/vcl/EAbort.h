// The silent exception: it unwinds the operation under way, and a message loop that catches it
// shows nothing. Abort() raises it.
#pragma once
#include "Exception.h"

class EAbort : public Exception
{
  public:
    using Exception::Exception;
};

[[noreturn]] inline void Abort()
{
    throw EAbort("Operation aborted");
}
