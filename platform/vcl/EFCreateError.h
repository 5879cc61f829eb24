// Raised when a file stream cannot create its file; the message names the file.
#pragma once
#include "EStreamError.h"

class EFCreateError : public EStreamError
{
  public:
    using EStreamError::EStreamError;
};
