// One brush segment on a layer: painted into the layer's paint mask or effect pixels (kinds 0
// and 1) or into the picture's selection (2 adds, 3 takes away), and the attached effect shown
// again over the segment. Run on its own while the mouse drags; it has no backup.
#pragma once
#include "GPoint.h"
#include "NoBackupLayerPicOp.h"

class LayerBrush;

class PicOpDrawLine : public NoBackupLayerPicOp
{
  public:
    // The brush is not owned.
    PicOpDrawLine(BV::Picture* picture, int index, const GPoint& from, const GPoint& to, LayerBrush* brush,
                  unsigned char kind);

    // What the brush touches between the points, in layer coordinates; empty without the layer
    // or the brush.
    ClipRect GetChangedRect() const override;
    // False without the layer or when the brush paints nothing.
    bool Execute() override;

  private:
    GPoint m_from;
    GPoint m_to;
    LayerBrush* m_brush;
    unsigned char m_kind;
};
