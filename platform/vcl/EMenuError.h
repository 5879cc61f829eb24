// Raised by menu items for an item put in two places or an index outside the list.
#pragma once
#include "Exception.h"

class EMenuError : public Exception
{
  public:
    using Exception::Exception;
};
