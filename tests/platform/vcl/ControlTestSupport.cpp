/*
 * Sets up the headless display and the host window that a control test runs in, and reads back
 * what was painted. SetUp installs the event clock and the display before it creates the host,
 * whose window class is registered once per process; TearDown destroys the host and then handles
 * what is left in the queue. Shot pumps before and after UpdateWindow so that pending changes are
 * painted, and PixelAt and Save work on such a surface.
 */
#include "ControlTestSupport.h"

#include "Png.h"

#include <cstdlib>

namespace vcltest
{

namespace
{

constexpr const char* kHostClass = "VclTestHost";

void RegisterHost()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    wc.lpszClassName = kHostClass;
    ASSERT_NE(RegisterClassA(&wc), 0);
}

} // namespace

void ControlFixture::SetUp()
{
    display::SetEventClock([] { return win32::ClockMs(); });
    m_display = &display::UseHeadless();
    win32::input::Reset();
    RegisterHost();
    m_host = CreateWindowExA(0, kHostClass, "host", WS_POPUP | WS_VISIBLE, kHostX, kHostY, kHostW, kHostH,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(m_host, nullptr);
    SetActiveWindow(m_host);
    Pump();
}

void ControlFixture::TearDown()
{
    if (IsWindow(m_host))
        DestroyWindow(m_host);
    Pump();
    win32::input::Reset();
}

void ControlFixture::Pump()
{
    MSG msg;
    // The limit of 10000 messages keeps a control that goes on posting to itself from hanging the
    // test.
    for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        if (TWinControl::IsKeyMsg(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

raster::OwnedSurface ControlFixture::Shot()
{
    Pump();
    UpdateWindow(m_host);
    Pump();
    // The window's own pixels: what the display shows may lag behind by a present.
    return win32::ReadWindowPixels(m_host);
}

uint32_t ControlFixture::PixelAt(const raster::Surface& s, int x, int y) const
{
    // The set top byte marks a point outside the surface; a real pixel is masked to 24 bits and
    // can't equal it.
    if (x < 0 || y < 0 || x >= s.width || y >= s.height)
        return 0xFF000000u;
    return s.Row(y)[x] & 0xFFFFFFu;
}

std::string ControlFixture::Save(const raster::Surface& s, const std::string& name) const
{
    // Only when asked for: BROVISTA_SHOTS names the folder.
    const char* dir = std::getenv("BROVISTA_SHOTS");
    if (!dir)
        return {};
    std::string path = std::string(dir) + "/" + name + ".png";
    EXPECT_TRUE(display::SavePng(s, path, display::PngAlpha::Opaque));
    return path;
}

} // namespace vcltest
