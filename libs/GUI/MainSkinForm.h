// The main window's kind of skinned form: border, title bar and menu bar, resizable, with minimize,
// maximize and close buttons; the main window applies its skin itself.
#pragma once
#include "SkinForm.h"

class MainSkinForm : public SkinForm
{
  public:
    explicit MainSkinForm(TComponent* owner);
    AnsiString ClassName() const override { return "MainSkinForm"; }
};
