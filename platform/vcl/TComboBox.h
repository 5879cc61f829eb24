// A combo box.
#pragma once
#include "TCustomComboBox.h"

// Adds only its class name; constructors and behaviour come from TCustomComboBox.
class TComboBox : public TCustomComboBox
{
  public:
    using TCustomComboBox::TCustomComboBox;
    AnsiString ClassName() const override { return "TComboBox"; }
};
