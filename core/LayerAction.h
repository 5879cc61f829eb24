// A compound action on one layer of the picture.
#pragma once
#include "CompoundPictureAction.h"

class LayerAction : public CompoundPictureAction
{
  public:
    LayerAction(BV::Picture* picture, int layerIndex)
        : CompoundPictureAction(picture), m_layerIndex(layerIndex)
    {
    }
    ~LayerAction() override;

    // 0 for the background.
    int GetLayerIndex() const { return m_layerIndex; }

  protected:
    int m_layerIndex;
};
