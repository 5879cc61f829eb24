// Switches the paint mode of a layer's attached effect on (byte 1) or off (byte 0).
#pragma once
#include "LayerAction.h"

class ActnChangeFxPaintMode : public LayerAction
{
  public:
    ActnChangeFxPaintMode(BV::Picture* picture, int layerIndex, unsigned char paintMode)
        : LayerAction(picture, layerIndex), m_paintMode(paintMode)
    {
    }
    ~ActnChangeFxPaintMode() override;

    // String 50359.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    unsigned char m_paintMode;
};
