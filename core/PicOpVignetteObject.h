// Gives an object a vignette: it grows by a border of three quarters of the width on every side
// and its edge fades out. The object keeps its position.
#pragma once
#include "BackupLayerPicOp.h"

class PicOpVignetteObject : public BackupLayerPicOp
{
  public:
    PicOpVignetteObject(BV::Picture* picture, int index, int width)
        : BackupLayerPicOp(picture, index), m_width(width)
    {
    }

    bool ChangesSize() const override { return true; }
    bool ChangesPixels() const override { return true; }
    // The object's current size grown by the border on every side, from (0, 0); empty without
    // the object.
    ClipRect GetChangedRect() const override;
    // Width 0 changes nothing; false without the object or without memory.
    bool Execute() override;

  private:
    int m_width;
};
