// Puts a copy of the background into the picture as the lowest object, shifted and current
// ("Object from image").
#pragma once
#include "ActnCreateObjectFromLayer.h"

class ActnCreateObjectFromBackground : public ActnCreateObjectFromLayer
{
  public:
    explicit ActnCreateObjectFromBackground(BV::Picture* picture)
        : ActnCreateObjectFromLayer(picture, 0, 1, 1, 1)
    {
    }
    ~ActnCreateObjectFromBackground() override;

    // String 49820.
    GString GetName() const override;
};
