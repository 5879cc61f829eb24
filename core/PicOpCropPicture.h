// Crops the whole picture to a rectangle.
#pragma once
#include "BackupAllPicOp.h"
#include "GRect.h"

class PicOpCropPicture : public BackupAllPicOp
{
  public:
    PicOpCropPicture(BV::Picture* picture, const GRect& rect) : BackupAllPicOp(picture), m_rect(rect) {}

    bool Execute() override;

  private:
    GRect m_rect;
};
