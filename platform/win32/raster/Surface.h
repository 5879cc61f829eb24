// A 32-bit pixel surface: the one thing the raster core, the window system and the display
// drivers share. Pixels are 0xAARRGGBB values, stored B, G, R, A in memory (little-endian),
// rows top-down, `stride` pixels apart.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace raster
{

struct Surface
{
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // in pixels, >= width

    uint32_t* Row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * stride; }
    bool IsEmpty() const { return !pixels || width <= 0 || height <= 0; }
};

// A surface that owns its pixels.
class OwnedSurface : public Surface
{
  public:
    OwnedSurface() = default;
    OwnedSurface(int w, int h, uint32_t fill = 0) { Resize(w, h, fill); }
    OwnedSurface(const OwnedSurface& other) { *this = other; }
    OwnedSurface& operator=(const OwnedSurface& other)
    {
        if (this != &other)
        {
            m_store = other.m_store;
            width = other.width;
            height = other.height;
            stride = other.stride;
            pixels = m_store.empty() ? nullptr : m_store.data();
        }
        return *this;
    }

    // New size; the content is lost and filled with `fill`.
    void Resize(int w, int h, uint32_t fill = 0)
    {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        stride = width;
        m_store.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
        pixels = m_store.empty() ? nullptr : m_store.data();
    }

    // Hands the pixel memory out (the surface is left empty), so that a later surface can take
    // it over with Adopt instead of asking the system for fresh pages.
    std::vector<uint32_t> Release()
    {
        width = height = stride = 0;
        pixels = nullptr;
        return std::move(m_store);
    }
    // As Resize, in memory handed out by Release: no new allocation when it is large enough.
    void Adopt(std::vector<uint32_t>&& store, int w, int h, uint32_t fill = 0)
    {
        m_store = std::move(store);
        Resize(w, h, fill);
    }

  private:
    std::vector<uint32_t> m_store;
};

} // namespace raster
