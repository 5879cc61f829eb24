// Shared by the panel-family tests: a plain container, coloured unlike the system's greys and white, on the
// test host, and system colours as the pixels hold them.
#pragma once
#include "ControlTestSupport.h"
#include "TPanel.h"

#include <memory>

namespace vcltest
{

// A colour as the host's pixels hold it (0xRRGGBB).
inline uint32_t Rgb(TColor color)
{
    const COLORREF c = ColorToRGB(color);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class SurfaceFixture : public ControlFixture
{
  protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        m_surface = std::make_unique<TPanel>(nullptr);
        m_surface->SetBevelOuter(bvNone);
        m_surface->SetColor(kBack);
        m_surface->SetBounds(0, 0, kHostW, kHostH);
        m_surface->SetParentWindow(m_host);
    }
    void TearDown() override
    {
        m_surface.reset();
        ControlFixture::TearDown();
    }
    // Owned by the surface and placed on it.
    template <class T> T* Add(TRect bounds)
    {
        auto* control = new T(m_surface.get());
        control->SetBoundsRect(bounds);
        control->SetParent(m_surface.get());
        return control;
    }

    static constexpr TColor kBack = clTeal;
    std::unique_ptr<TPanel> m_surface;
};

} // namespace vcltest
