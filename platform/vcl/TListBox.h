// A list box.
#pragma once
#include "TCustomListBox.h"

// Adds nothing to the base but its own class name.
class TListBox : public TCustomListBox
{
  public:
    using TCustomListBox::TCustomListBox;
    AnsiString ClassName() const override { return "TListBox"; }
};
