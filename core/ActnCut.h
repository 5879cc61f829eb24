// Cuts the current layer's content ("Cut"): an object is removed; on the background the
// selected part (or the whole picture without a selection) is filled with opaque black.
#pragma once
#include "CompoundPictureAction.h"

class ActnCut : public CompoundPictureAction
{
  public:
    explicit ActnCut(BV::Picture* picture) : CompoundPictureAction(picture) {}
    ~ActnCut() override;

    // String 49257.
    GString GetName() const override;
    bool CreateSubActions() override;
};
