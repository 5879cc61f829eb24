// Raised when a control is asked for something its state does not allow, such as a window
// handle while it has no parent window to put the window in.
#pragma once
#include "Exception.h"

class EInvalidOperation : public Exception
{
  public:
    using Exception::Exception;
};
