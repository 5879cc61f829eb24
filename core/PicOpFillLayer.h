// Fills a rectangle of a layer with one colour through the paint effect, so that on the
// background only the selection is filled when there is one.
#pragma once
#include "BackupLayerPicOp.h"
#include "GColor.h"
#include "GRect.h"

class PicOpFillLayer : public BackupLayerPicOp
{
  public:
    // The rectangle is in the layer's coordinates.
    PicOpFillLayer(BV::Picture* picture, int layerIndex, const GRect& rect, const GColor& color)
        : BackupLayerPicOp(picture, layerIndex), m_rect(rect), m_color(color)
    {
    }

    bool ChangesPixels() const override { return true; }
    // The rectangle, cut to the layer.
    ClipRect GetChangedRect() const override;
    // False, nothing changed, without the layer or when the paint effect cannot be made or
    // attached (another effect is on the layer, or there is no effect service).
    bool Execute() override;

  private:
    GRect m_rect;
    GColor m_color;
};
