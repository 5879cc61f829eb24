// Gives a layer's attached effect new parameters and renders it again; backwards the old ones.
#pragma once
#include "CalcReverseLayerPicOp.h"
#include "GParamSet.h"

class PicOpChangeFxParams : public CalcReverseLayerPicOp
{
  public:
    PicOpChangeFxParams(BV::Picture* picture, int index, const GParamSet& oldParams,
                        const GParamSet& newParams)
        : CalcReverseLayerPicOp(picture, index), m_old(oldParams), m_new(newParams)
    {
    }

    // The layer's effect rectangle; empty without the layer.
    ClipRect GetChangedRect() const override;
    // False without the layer, without an effect, or when the effect already has that set.
    bool Execute(bool reverse) override;

  private:
    GParamSet m_old;
    GParamSet m_new;
};
