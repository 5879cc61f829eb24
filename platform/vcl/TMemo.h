// A memo: a multi-line edit.
#pragma once
#include "TCustomMemo.h"

class TMemo : public TCustomMemo
{
  public:
    using TCustomMemo::TCustomMemo;
    AnsiString ClassName() const override { return "TMemo"; }
};
