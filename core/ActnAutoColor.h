// The automatic colour correction of a layer ("Auto color").
#pragma once
#include "GRect.h"
#include "LayerAction.h"

class ActnAutoColor : public LayerAction
{
  public:
    ActnAutoColor(BV::Picture* picture, int layerIndex, const GRect& rect)
        : LayerAction(picture, layerIndex), m_rect(rect)
    {
    }
    ~ActnAutoColor() override;

    // String 50295.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    GRect m_rect;
};
