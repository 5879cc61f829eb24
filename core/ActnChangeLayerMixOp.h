// Changes the mix operation with which a layer is merged onto the layers below.
#pragma once
#include "LayerAction.h"

class ActnChangeLayerMixOp : public LayerAction
{
  public:
    ActnChangeLayerMixOp(BV::Picture* picture, int layerIndex, signed char oldMixOp, signed char newMixOp)
        : LayerAction(picture, layerIndex), m_old(oldMixOp), m_new(newMixOp)
    {
    }
    ~ActnChangeLayerMixOp() override;

    // String 50354.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    signed char m_old;
    signed char m_new;
};
