// Gives the picture a new canvas size, the old content placed by an anchor and the new area filled
// with a colour.
#pragma once
#include "BackupAllPicOp.h"
#include "GColor.h"
#include "GPoint.h"

class PicOpResizePicture : public BackupAllPicOp
{
  public:
    PicOpResizePicture(BV::Picture* picture, const GPoint& size, unsigned char anchor, const GColor& fill)
        : BackupAllPicOp(picture), m_size(size), m_anchor(anchor), m_fill(fill)
    {
    }

    bool Execute() override;

  private:
    GPoint m_size;
    unsigned char m_anchor;
    GColor m_fill;
};
