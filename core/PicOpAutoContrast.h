// Applies to a layer's pixels the automatic contrast correction: the colour channels stretched together.
#pragma once
#include "BackupLayerPicOp.h"
#include "GRect.h"

class PicOpAutoContrast : public BackupLayerPicOp
{
  public:
    // The rectangle (layer coordinates) is what the backup keeps: the callers pass the whole layer.
    PicOpAutoContrast(BV::Picture* picture, int index, const GRect& rect)
        : BackupLayerPicOp(picture, index), m_rect(rect)
    {
    }

    bool ChangesPixels() const override { return true; }
    ClipRect GetChangedRect() const override { return ClipRect(m_rect); }
    // False without the layer.
    bool Execute() override;

  private:
    GRect m_rect;
};
