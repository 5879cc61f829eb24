// A group box.
#pragma once
#include "TCustomGroupBox.h"

// Adds only the class name; construction and behaviour come from TCustomGroupBox.
class TGroupBox : public TCustomGroupBox
{
  public:
    using TCustomGroupBox::TCustomGroupBox;
    AnsiString ClassName() const override { return "TGroupBox"; }
};
