// Draws an object onto another layer and removes it ("Merge object").
#pragma once
#include "LayerAction.h"

#include <cstdint>

class ActnMergeLayer : public LayerAction
{
  public:
    // The layer index names the object merged; the target is the layer it goes into.
    ActnMergeLayer(BV::Picture* picture, int layerIndex, int targetIndex)
        : LayerAction(picture, layerIndex), m_targetIndex(targetIndex)
    {
    }
    ~ActnMergeLayer() override;

    // String 49828.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    int32_t m_targetIndex;
};
