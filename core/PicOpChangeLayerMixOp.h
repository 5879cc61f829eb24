// Changes the mix operation with which a layer is merged onto the layers below.
#pragma once
#include "CalcReverseLayerPicOp.h"

class PicOpChangeLayerMixOp : public CalcReverseLayerPicOp
{
  public:
    PicOpChangeLayerMixOp(BV::Picture* picture, int index, signed char oldValue, signed char newValue)
        : CalcReverseLayerPicOp(picture, index), m_old(oldValue), m_new(newValue)
    {
    }

    // The layer's effect rectangle; empty without the layer.
    ClipRect GetChangedRect() const override;
    // False without the layer.
    bool Execute(bool reverse) override;

  private:
    signed char m_old;
    signed char m_new;
};
