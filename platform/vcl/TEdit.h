// The single-line edit control.
#pragma once
#include "TCustomEdit.h"

class TEdit : public TCustomEdit
{
  public:
    using TCustomEdit::TCustomEdit;
    AnsiString ClassName() const override { return "TEdit"; }
};
