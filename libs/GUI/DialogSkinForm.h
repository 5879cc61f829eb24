// A skinned dialog: fixed size, close button only, with the skin service's dialog form skin, placed
// over the main window.
#pragma once
#include "SkinForm.h"

class DialogSkinForm : public SkinForm
{
  public:
    explicit DialogSkinForm(TComponent* owner);
    AnsiString ClassName() const override { return "DialogSkinForm"; }
};
