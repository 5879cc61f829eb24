// Raised when a file stream cannot open its file; the message names the file.
#pragma once
#include "EStreamError.h"

class EFOpenError : public EStreamError
{
  public:
    using EStreamError::EStreamError;
};
