// The toolkit's own class of VCL combo box, so that its combo boxes can be told apart.
#pragma once
#include "TComboBox.h"

class XComboBox : public TComboBox
{
  public:
    using TComboBox::TComboBox;
    AnsiString ClassName() const override { return "XComboBox"; }
};
