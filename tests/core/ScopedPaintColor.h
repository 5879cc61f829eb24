// The program's paint colour as the picture model asks for it (the program's settings hold it),
// set for a test while it lives; the hook that was there before comes back after.
#pragma once
#include "GColor.h"
#include "PictureHost.h"

#include <functional>

class ScopedPaintColor
{
  public:
    explicit ScopedPaintColor(const GColor& color) : m_saved(g_pictureHost.paintColor) { Set(color); }
    ScopedPaintColor(const ScopedPaintColor&) = delete;
    ScopedPaintColor& operator=(const ScopedPaintColor&) = delete;
    ~ScopedPaintColor() { g_pictureHost.paintColor = m_saved; }

    void Set(const GColor& color)
    {
        g_pictureHost.paintColor = [color] { return color; };
    }

  private:
    std::function<GColor()> m_saved;
};
