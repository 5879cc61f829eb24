// Changes the mix operation of a layer's attached effect.
#pragma once
#include "LayerAction.h"

class ActnChangeFxMixOp : public LayerAction
{
  public:
    ActnChangeFxMixOp(BV::Picture* picture, int layerIndex, signed char oldMixOp, signed char newMixOp)
        : LayerAction(picture, layerIndex), m_old(oldMixOp), m_new(newMixOp)
    {
    }
    ~ActnChangeFxMixOp() override;

    // String 50356.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    signed char m_old;
    signed char m_new;
};
