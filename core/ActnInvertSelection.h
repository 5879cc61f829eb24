// Inverts the selection ("Inverse Selection ").
#pragma once
#include "CompoundPictureAction.h"

// Carries no settings beyond the picture; the work is a single PicOpInvertSelection added in
// CreateSubActions.
class ActnInvertSelection : public CompoundPictureAction
{
  public:
    explicit ActnInvertSelection(BV::Picture* picture) : CompoundPictureAction(picture) {}
    ~ActnInvertSelection() override;

    // String 49262.
    GString GetName() const override;
    bool CreateSubActions() override;
};
