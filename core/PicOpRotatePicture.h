// Turns the whole picture by an angle in radians (positive clockwise on the screen), cropped to
// the part without uncovered corners when the crop byte is set.
#pragma once
#include "BackupAllPicOp.h"

class PicOpRotatePicture : public BackupAllPicOp
{
  public:
    // The option byte is kept with the others; the rotation does not read it.
    PicOpRotatePicture(BV::Picture* picture, unsigned char crop, unsigned char option, double angle)
        : BackupAllPicOp(picture), m_crop(crop), m_option(option), m_angle(angle)
    {
    }

    bool Execute() override;

  private:
    unsigned char m_crop;
    unsigned char m_option;
    double m_angle;
};
