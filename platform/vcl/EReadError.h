// Raised when a stream gives fewer bytes than a reader asked for.
#pragma once
#include "EStreamError.h"

class EReadError : public EStreamError
{
  public:
    using EStreamError::EStreamError;
};
