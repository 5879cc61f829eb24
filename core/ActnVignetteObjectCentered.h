// Gives an object a vignette around its centre ("Vignette around object"): it is moved up and
// left by the border it grows by, so that it keeps its centre.
#pragma once
#include "LayerAction.h"

class ActnVignetteObjectCentered : public LayerAction
{
  public:
    ActnVignetteObjectCentered(BV::Picture* picture, int layerIndex, int width)
        : LayerAction(picture, layerIndex), m_width(width)
    {
    }
    ~ActnVignetteObjectCentered() override;

    // String 50160.
    GString GetName() const override;
    // False without an object at the index.
    bool CreateSubActions() override;

  private:
    int m_width;
};
