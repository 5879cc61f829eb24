// Gives an object a vignette ("Vignette around object"): it grows by the border and its edge
// fades; its top-left corner stays.
#pragma once
#include "LayerAction.h"

class ActnVignetteObject : public LayerAction
{
  public:
    ActnVignetteObject(BV::Picture* picture, int layerIndex, int width)
        : LayerAction(picture, layerIndex), m_width(width)
    {
    }
    ~ActnVignetteObject() override;

    // String 50160.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    int m_width;
};
