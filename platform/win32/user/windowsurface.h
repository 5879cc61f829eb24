// The pixels of a top-level window. Where the display driver hands out memory for the native
// window (the X server's shared memory), the window is drawn straight into it and presenting
// needs no copy; otherwise the surface keeps memory of its own.
#pragma once
#include "Display.h"
#include "raster/Surface.h"

#include <memory>

namespace win32::wnd
{

class WindowSurface : public raster::Surface
{
  public:
    // A surface of no size for the native window `native` (0: none, memory of its own only).
    explicit WindowSurface(display::NativeId native);
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;
    ~WindowSurface();

    // New size: new memory, keeping the pixels that still fit; the rest is opaque black.
    void Resize(int w, int h);
    // Whether the pixels are the display driver's memory.
    bool IsDriverMemory() const { return m_driverMemory != nullptr; }

  private:
    display::NativeId m_native;
    std::unique_ptr<display::SurfaceMemory> m_driverMemory;
    std::unique_ptr<raster::OwnedSurface> m_own;
};

} // namespace win32::wnd
