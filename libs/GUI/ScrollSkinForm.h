// A skinned window that scrolls its contents (the thumbnail browsers): fixed size, not movable by
// its title bar, with the skin service's picture-window form skin.
#pragma once
#include "SkinForm.h"

class ScrollSkinForm : public SkinForm
{
  public:
    explicit ScrollSkinForm(TComponent* owner);
    AnsiString ClassName() const override { return "ScrollSkinForm"; }
};
