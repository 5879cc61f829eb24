// Changes the transparency with which a layer's attached effect is composed over its pixels.
#pragma once
#include "CalcReverseLayerPicOp.h"

class PicOpChangeFxMixTransp : public CalcReverseLayerPicOp
{
  public:
    PicOpChangeFxMixTransp(BV::Picture* picture, int index, int oldValue, int newValue)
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
