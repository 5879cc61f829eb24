// Changes the transparency with which a layer is merged onto the layers below.
#pragma once
#include "CalcReverseLayerPicOp.h"

class PicOpChangeLayerMixTransp : public CalcReverseLayerPicOp
{
  public:
    PicOpChangeLayerMixTransp(BV::Picture* picture, int index, int oldValue, int newValue)
        : CalcReverseLayerPicOp(picture, index), m_old(oldValue), m_new(newValue)
    {
    }

    // The layer's effect rectangle; empty without the layer.
    ClipRect GetChangedRect() const override;
    // False without the layer.
    bool Execute(bool reverse) override;

  private:
    int m_old;
    int m_new;
};
