// Changes the transparency of a layer's attached effect.
#pragma once
#include "LayerAction.h"

// Carries both transparencies from construction until CreateSubActions passes them on; the old
// value comes from the caller and is not read from the layer here.
class ActnChangeFxMixTransp : public LayerAction
{
  public:
    ActnChangeFxMixTransp(BV::Picture* picture, int layerIndex, int oldTransparency, int newTransparency)
        : LayerAction(picture, layerIndex), m_old(oldTransparency), m_new(newTransparency)
    {
    }
    ~ActnChangeFxMixTransp() override;

    // String 50357.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    int m_old;
    int m_new;
};
