// A computed-reverse operation on one layer.
#pragma once
#include "CalcReversePicOp.h"

#include <cstdint>

class CalcReverseLayerPicOp : public CalcReversePicOp
{
  public:
    CalcReverseLayerPicOp(BV::Picture* picture, int layerIndex)
        : CalcReversePicOp(picture), m_layerIndex(layerIndex)
    {
    }

    OperationTarget GetTarget() const override { return otLayer; }
    int GetLayerIndex() const override { return m_layerIndex; }
    // The changed rectangle moved by the layer's current position (unmoved without the layer).
    ClipRect GetTargetRect() const override;

    // In layer coordinates.
    virtual ClipRect GetChangedRect() const = 0;

  protected:
    int32_t m_layerIndex;
};
