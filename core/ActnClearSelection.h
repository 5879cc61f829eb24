// Removes the selection ("Remove Selection").
#pragma once
#include "CompoundPictureAction.h"

// Takes no layer index, as it concerns the picture's selection, and so derives from
// CompoundPictureAction and not from LayerAction.
class ActnClearSelection : public CompoundPictureAction
{
  public:
    explicit ActnClearSelection(BV::Picture* picture) : CompoundPictureAction(picture) {}
    ~ActnClearSelection() override;

    // String 49261.
    GString GetName() const override;
    bool CreateSubActions() override;
};
