// Changes the transparency with which a layer is merged onto the layers below.
#pragma once
#include "LayerAction.h"

class ActnChangeLayerMixTransp : public LayerAction
{
  public:
    ActnChangeLayerMixTransp(BV::Picture* picture, int layerIndex, int oldTransparency, int newTransparency)
        : LayerAction(picture, layerIndex), m_old(oldTransparency), m_new(newTransparency)
    {
    }
    ~ActnChangeLayerMixTransp() override;

    // String 50355.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    int m_old;
    int m_new;
};
