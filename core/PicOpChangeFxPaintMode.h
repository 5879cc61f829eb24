// Switches the paint mode of a layer's attached effect (rendered through the paint mask instead
// of the selection) to the byte's value; backwards to its opposite.
#pragma once
#include "CalcReverseLayerPicOp.h"

class PicOpChangeFxPaintMode : public CalcReverseLayerPicOp
{
  public:
    PicOpChangeFxPaintMode(BV::Picture* picture, int index, unsigned char paintMode)
        : CalcReverseLayerPicOp(picture, index), m_paintMode(paintMode)
    {
    }

    // What either mask covers: the whole object; on the background the painted and the selected
    // area (the whole picture without a selection). Empty without the layer.
    ClipRect GetChangedRect() const override;
    // False without the layer.
    bool Execute(bool reverse) override;

  private:
    unsigned char m_paintMode;
};
