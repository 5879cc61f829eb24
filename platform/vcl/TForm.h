// The form applications derive their windows from.
#pragma once
#include "TCustomForm.h"

class TForm : public TCustomForm
{
  public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
    TForm(TComponent* owner, int dummy) : TCustomForm(owner, dummy) {}
    AnsiString ClassName() const override { return "TForm"; }
};
