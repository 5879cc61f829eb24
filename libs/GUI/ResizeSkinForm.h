// A resizable skinned window (browser, print layout, the warp and rotate dialogs), centred, with the
// skin service's picture-window form skin.
#pragma once
#include "SkinForm.h"

class ResizeSkinForm : public SkinForm
{
  public:
    explicit ResizeSkinForm(TComponent* owner);
    AnsiString ClassName() const override { return "ResizeSkinForm"; }
};
