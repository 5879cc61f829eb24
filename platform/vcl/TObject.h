// The root of the class library. Class tests ("a TGroupBox or one derived from it") are
// dynamic_cast; ClassName gives the most derived class's name for messages and debugging.
#pragma once
#include "AnsiString.h"

#include <functional>

class TObject
{
  public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    // The class's own name, "TObject" here; classes that are looked up by name override it.
    virtual AnsiString ClassName() const { return "TObject"; }
};

// Events are plain callables the owner sets, empty when unset; the sender comes first.
using TNotifyEvent = std::function<void(TObject* sender)>;
