// Puts a new text layer on top of the picture and makes it current ("new text object").
#pragma once
#include "ActnAddLayer.h"

class ActnAddTextLayer : public ActnAddLayer
{
  public:
    // Takes the layer over as ActnAddLayer does; undone, the layer current before becomes
    // current again.
    ActnAddTextLayer(BV::Picture* picture, BV::Layer* layer);
    ~ActnAddTextLayer() override;

    // String 49805.
    GString GetName() const override;
};
