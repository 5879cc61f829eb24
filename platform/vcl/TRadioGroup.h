// The radio group as forms use it.
#pragma once
#include "TCustomRadioGroup.h"

class TRadioGroup : public TCustomRadioGroup
{
  public:
    explicit TRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}
    AnsiString ClassName() const override { return "TRadioGroup"; }
};
