/*
 * Gives each test a new host form on a headless display and takes it down afterwards. Tests inject
 * input through the display, Pump delivers the messages, and Shot pumps and paints before it reads
 * the form's pixels.
 */
#include "GuiTestSupport.h"

#include "Png.h"
#include "TWinControl.h"

#include <cstdlib>

namespace guitest
{

void GuiFixture::SetUp()
{
    display::SetEventClock([] { return win32::ClockMs(); });
    m_display = &display::UseHeadless();
    win32::input::Reset();
    m_host = std::make_unique<TForm>(nullptr, 0);
    m_host->SetBorderStyle(bsNone);
    m_host->SetBounds(kHostX, kHostY, kHostW, kHostH);
    m_host->Show();
    SetActiveWindow(m_host->GetHandle());
    Pump();
}

void GuiFixture::TearDown()
{
    m_host.reset();
    Pump();
    win32::input::Reset();
}

void GuiFixture::Pump()
{
    MSG msg;
    // The limit of 10000 messages ends the loop even when handlers keep posting new ones.
    for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        // A message that IsKeyMsg accepts is neither translated nor dispatched here.
        if (TWinControl::IsKeyMsg(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

raster::OwnedSurface GuiFixture::Shot()
{
    Pump();
    UpdateWindow(m_host->GetHandle());
    Pump();
    return win32::ReadWindowPixels(m_host->GetHandle());
}

uint32_t GuiFixture::PixelAt(const raster::Surface& s, int x, int y)
{
    // A point outside gives 0xFF000000, which can't be mistaken for a pixel, whose top byte is
    // masked off.
    if (x < 0 || y < 0 || x >= s.width || y >= s.height)
        return 0xFF000000u;
    return s.Row(y)[x] & 0xFFFFFFu;
}

void GuiFixture::Save(const raster::Surface& s, const std::string& name) const
{
    const char* dir = std::getenv("BROVISTA_SHOTS");
    if (!dir)
        return;
    EXPECT_TRUE(display::SavePng(s, std::string(dir) + "/" + name + ".png", display::PngAlpha::Opaque));
}

} // namespace guitest
