// Layers held together and deleted with the holder, unless they were handed on by swapping them
// out: layers read or copied aside until they replace a picture's own, and a picture's layers as
// it goes.
#pragma once
#include "Layer.h"
#include "Picture.h"

namespace BV
{

class OwnedLayers
{
  public:
    OwnedLayers() = default;
    OwnedLayers(const OwnedLayers&) = delete;
    OwnedLayers& operator=(const OwnedLayers&) = delete;
    ~OwnedLayers() { Clear(); }

    void Clear()
    {
        for (Layer*& layer : layers)
        {
            delete layer;
            layer = nullptr;
        }
        layers.clear();
    }

    LayerVector layers;
};

} // namespace BV
