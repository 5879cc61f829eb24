// Moves an object to another place in the layer stack ("Object arrangement").
#pragma once
#include "LayerAction.h"

#include <cstdint>

class ActnChangeLayerOrder : public LayerAction
{
  public:
    ActnChangeLayerOrder(BV::Picture* picture, int layerIndex, int targetIndex)
        : LayerAction(picture, layerIndex), m_targetIndex(targetIndex)
    {
    }
    ~ActnChangeLayerOrder() override;

    // String 49847.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    int32_t m_targetIndex;
};
