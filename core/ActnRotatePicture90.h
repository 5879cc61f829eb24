// Turns the picture by a quarter turn ("Rotate image").
#pragma once
#include "CompoundPictureAction.h"

class ActnRotatePicture90 : public CompoundPictureAction
{
  public:
    // direction 0 turns right, 1 turns left.
    ActnRotatePicture90(BV::Picture* picture, unsigned char direction)
        : CompoundPictureAction(picture), m_direction(direction)
    {
    }
    ~ActnRotatePicture90() override;

    // String 49301.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    unsigned char m_direction;
};
