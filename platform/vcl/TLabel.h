// A label.
#pragma once
#include "TCustomLabel.h"

// Takes over the base's constructors and behaviour, changing only the class name.
class TLabel : public TCustomLabel
{
  public:
    using TCustomLabel::TCustomLabel;
    AnsiString ClassName() const override { return "TLabel"; }
};
