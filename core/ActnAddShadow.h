// Puts a shadow layer into the picture at an index and makes it current ("Apply shadow").
#pragma once
#include "ActnAddLayer.h"

class ActnAddShadow : public ActnAddLayer
{
  public:
    // Takes the shadow over as ActnAddLayer does.
    ActnAddShadow(BV::Picture* picture, BV::Layer* shadow, int index)
        : ActnAddLayer(picture, shadow, index, index, 1)
    {
    }
    ~ActnAddShadow() override;

    // String 49984.
    GString GetName() const override;
};
