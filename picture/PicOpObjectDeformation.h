// Renders an object anew through a new deformation; backwards through the old one. The flag
// asks for the quick nearest-pixel rendering (while a tool drags).
#pragma once
#include "CalcReverseLayerPicOp.h"
#include "LayerDeformation.h"

class PicOpObjectDeformation : public CalcReverseLayerPicOp
{
  public:
    PicOpObjectDeformation(BV::Picture* picture, int index, unsigned char flag,
                           const LayerDeformation& oldDeformation, const LayerDeformation& newDeformation);

    // The sizes of both deformations' bounds from (0, 0).
    ClipRect GetChangedRect() const override;
    // False without the object or without memory for the new pixels.
    bool Execute(bool reverse) override;

  private:
    unsigned char m_flag;
    LayerDeformation m_old;
    LayerDeformation m_new;
};
