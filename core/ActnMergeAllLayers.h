// Draws every object onto the background and removes them all ("Merge all objects").
#pragma once
#include "CompoundPictureAction.h"

class ActnMergeAllLayers : public CompoundPictureAction
{
  public:
    explicit ActnMergeAllLayers(BV::Picture* picture) : CompoundPictureAction(picture) {}
    ~ActnMergeAllLayers() override;

    // String 49213.
    GString GetName() const override;
    // The objects merged bottom to top, then removed top to bottom so that every index stays
    // valid; with the background alone there is nothing to do and the action still succeeds.
    bool CreateSubActions() override;
};
