// Mirrors the picture ("Mirror image").
#pragma once
#include "CompoundPictureAction.h"

class ActnFlipPicture : public CompoundPictureAction
{
  public:
    // horizontal 1: left to right; 0: top to bottom.
    ActnFlipPicture(BV::Picture* picture, unsigned char horizontal)
        : CompoundPictureAction(picture), m_horizontal(horizontal)
    {
    }
    ~ActnFlipPicture() override;

    // String 49308.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    unsigned char m_horizontal;
};
