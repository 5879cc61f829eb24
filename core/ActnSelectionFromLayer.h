// Makes the selection from the alpha of an object ("Create mask from object").
#pragma once
#include "LayerAction.h"

class ActnSelectionFromLayer : public LayerAction
{
  public:
    ActnSelectionFromLayer(BV::Picture* picture, int layerIndex) : LayerAction(picture, layerIndex) {}
    ~ActnSelectionFromLayer() override;

    // String 49724.
    GString GetName() const override;
    bool CreateSubActions() override;
};
