// The change record of one layer.
#pragma once
#include "ClipRect.h"

class LayerChanges
{
  public:
    LayerChanges() = default;
    LayerChanges(const ClipRect& area, bool pixelsChanged) : area(area), pixelsChanged(pixelsChanged) {}

    // The changed part of the layer, in picture coordinates.
    ClipRect area;
    // The layer's own pixel values changed, not only its position, deformation, mix or effect
    // settings: its deformation base must then be given up and backed up.
    bool pixelsChanged = false;
};
