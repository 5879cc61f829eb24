// The class library's exceptions: each carries its message; the library's own kinds derive from
// Exception so that a caller can catch them all at once.
#pragma once
#include "AnsiString.h"

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error
{
  public:
    explicit Exception(const AnsiString& message) : std::runtime_error(message.c_str()) {}
    AnsiString Message() const { return what(); }
};
