// Raised when a graphic cannot be read: a file or resource that is not a picture the class
// takes, or one cut short. Also raised when the file cannot be opened or written.
#pragma once
#include "Exception.h"

#include <stdexcept>
#include <string>

class EInvalidGraphic : public Exception
{
  public:
    explicit EInvalidGraphic(const std::string& message) : Exception(message) {}
};
