// Scales the whole picture to a new size with a resampling mode.
#pragma once
#include "BackupAllPicOp.h"
#include "GPoint.h"

class PicOpScalePicture : public BackupAllPicOp
{
  public:
    PicOpScalePicture(BV::Picture* picture, const GPoint& size, unsigned char mode)
        : BackupAllPicOp(picture), m_size(size), m_mode(mode)
    {
    }

    bool Execute() override;

  private:
    GPoint m_size;
    unsigned char m_mode;
};
