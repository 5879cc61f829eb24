// Turns the picture by an angle in radians ("Rotate image").
#pragma once
#include "CompoundPictureAction.h"

// Keeps the three rotation settings for PicOpRotatePicture and lets callers read them back. Half
// and quarter turns have action classes of their own, which take no angle.
class ActnRotatePicture : public CompoundPictureAction
{
  public:
    ActnRotatePicture(BV::Picture* picture, unsigned char crop, unsigned char option, double angle)
        : CompoundPictureAction(picture), m_crop(crop), m_option(option), m_angle(angle)
    {
    }
    ~ActnRotatePicture() override;

    // String 49301.
    GString GetName() const override;
    bool CreateSubActions() override;

    unsigned char GetCrop() const { return m_crop; }
    unsigned char GetOption() const { return m_option; }
    double GetAngle() const { return m_angle; }

  private:
    unsigned char m_crop;
    unsigned char m_option;
    // In radians: a quarter turn is about 1.5708, not 90.
    double m_angle;
};
