// Selects the whole picture ("Select all").
#pragma once
#include "CompoundPictureAction.h"

class ActnAllSelection : public CompoundPictureAction
{
  public:
    explicit ActnAllSelection(BV::Picture* picture) : CompoundPictureAction(picture) {}
    ~ActnAllSelection() override;

    // String 50347.
    GString GetName() const override;
    bool CreateSubActions() override;
};
