// Raised when a stream takes fewer bytes than a writer gave.
#pragma once
#include "EStreamError.h"

class EWriteError : public EStreamError
{
  public:
    using EStreamError::EStreamError;
};
