// The owning stack of layers, bottom to top: a picture's own layers, and layers read or copied
// aside until they replace a picture's own. Layers go with the holder from index 0 up; a layer
// taken out is the taker's.
#pragma once
#include "Layer.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace BV
{

class OwnedLayers
{
  public:
    OwnedLayers() = default;
    OwnedLayers(const OwnedLayers&) = delete;
    OwnedLayers& operator=(const OwnedLayers&) = delete;
    ~OwnedLayers() { Clear(); }

    size_t size() const { return m_layers.size(); }
    bool empty() const { return m_layers.empty(); }
    Layer* operator[](size_t index) const { return m_layers[index].get(); }
    // Walks the holders; each reads as the layer through ->.
    auto begin() const { return m_layers.begin(); }
    auto end() const { return m_layers.end(); }

    void reserve(size_t count) { m_layers.reserve(count); }
    void swap(OwnedLayers& other) { m_layers.swap(other.m_layers); }
    void PushBack(std::unique_ptr<Layer> layer) { m_layers.push_back(std::move(layer)); }
    void Insert(size_t index, std::unique_ptr<Layer> layer)
    {
        m_layers.insert(m_layers.begin() + static_cast<std::ptrdiff_t>(index), std::move(layer));
    }
    // Takes the layer at the index out of the stack; the caller owns it.
    std::unique_ptr<Layer> Take(size_t index)
    {
        std::unique_ptr<Layer> layer = std::move(m_layers[index]);
        m_layers.erase(m_layers.begin() + static_cast<std::ptrdiff_t>(index));
        return layer;
    }

    // Deletes the layers from index 0 up.
    void Clear()
    {
        for (std::unique_ptr<Layer>& layer : m_layers)
            layer.reset();
        m_layers.clear();
    }

  private:
    std::vector<std::unique_ptr<Layer>> m_layers;
};

} // namespace BV
