#include "windowsurface.h"

#include "raster/SurfaceOps.h"

#include <algorithm>

namespace win32::wnd
{

namespace
{

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

} // namespace

WindowSurface::WindowSurface(display::NativeId native) : m_native(native) {}

void WindowSurface::Resize(int w, int h)
{
    w = std::max(0, w);
    h = std::max(0, h);
    std::unique_ptr<display::SurfaceMemory> driverMemory;
    std::unique_ptr<raster::OwnedSurface> own;
    raster::Surface next;
    if (m_native && w > 0 && h > 0)
        driverMemory = display::GetDriver().AllocSurface(m_native, w, h);
    if (driverMemory)
    {
        next = driverMemory->Pixels();
        raster::FillRect(next, raster::Rect(0, 0, w, h), kOpaqueBlack);
    }
    else
    {
        own = std::make_unique<raster::OwnedSurface>(w, h, kOpaqueBlack);
        next = *own;
    }
    // The old memory is still there: what was drawn is kept where it fits, and the parts that
    // stay valid need no painting.
    raster::CopyRect(next, 0, 0, *this, raster::Rect(0, 0, width, height));
    raster::Surface::operator=(next);
    m_driverMemory = std::move(driverMemory);
    m_own = std::move(own);
}

} // namespace win32::wnd
