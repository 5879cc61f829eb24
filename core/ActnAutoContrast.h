// The automatic contrast correction of a layer ("Auto exposure").
#pragma once
#include "GRect.h"
#include "LayerAction.h"

class ActnAutoContrast : public LayerAction
{
  public:
    ActnAutoContrast(BV::Picture* picture, int layerIndex, const GRect& rect)
        : LayerAction(picture, layerIndex), m_rect(rect)
    {
    }
    ~ActnAutoContrast() override;

    // String 50294.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    GRect m_rect;
};
