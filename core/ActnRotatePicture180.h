// Turns the picture by half a turn ("Rotate image").
#pragma once
#include "CompoundPictureAction.h"

class ActnRotatePicture180 : public CompoundPictureAction
{
  public:
    explicit ActnRotatePicture180(BV::Picture* picture) : CompoundPictureAction(picture) {}
    ~ActnRotatePicture180() override;

    // String 49301.
    GString GetName() const override;
    bool CreateSubActions() override;
};
