// Gives a layer a new deformation record; backwards the old one. Nothing is rendered: the
// operations beside it in the same action move and render the layer.
#pragma once
#include "CalcReverseLayerPicOp.h"
#include "LayerDeformation.h"

class PicOpChangeLayerDeformation : public CalcReverseLayerPicOp
{
  public:
    PicOpChangeLayerDeformation(BV::Picture* picture, int index, const LayerDeformation& oldDeformation,
                                const LayerDeformation& newDeformation)
        : CalcReverseLayerPicOp(picture, index), m_old(oldDeformation), m_new(newDeformation)
    {
    }

    // Empty: the repaint comes from the sibling operations.
    ClipRect GetChangedRect() const override { return ClipRect(); }
    // False without the layer.
    bool Execute(bool reverse) override;

  private:
    LayerDeformation m_old;
    LayerDeformation m_new;
};
