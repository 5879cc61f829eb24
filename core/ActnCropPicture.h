// Crops the picture to a rectangle ("Crop tool").
#pragma once
#include "CompoundPictureAction.h"
#include "GRect.h"

class ActnCropPicture : public CompoundPictureAction
{
  public:
    ActnCropPicture(BV::Picture* picture, const GRect& rect) : CompoundPictureAction(picture), m_rect(rect) {}
    ~ActnCropPicture() override;

    // String 49300.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    GRect m_rect;
};
