// Raised when a graphic cannot be read: a file or resource that is not a picture the class
// takes, or one cut short. Also raised when the file cannot be opened or written.
#pragma once
#include <stdexcept>
#include <string>

class EInvalidGraphic : public std::runtime_error
{
  public:
    explicit EInvalidGraphic(const std::string& message) : std::runtime_error(message) {}
};
