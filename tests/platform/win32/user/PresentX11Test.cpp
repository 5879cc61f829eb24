// Windows on x11, against a private Xvfb: what the X server shows of a top-level window equals
// what was drawn into it, after a present of the whole window, of a small dirty part and after a
// resize (where the server shares memory with us, the window is drawn in that memory).
#include "OracleTools.h"
#include "XvfbServer.h"

#include "Headless.h"
#include "X11.h"
#include "XvfbDriverSupport.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{

using xvfbtest::Pump;

const char* WhiteClass()
{
    return xvfbtest::SolidClass("PresentX11White", RGB(255, 255, 255));
}

// The server's pixels of the window equal the window's own (the alpha byte aside).
::testing::AssertionResult ServerShowsTheWindow(::Display* x, display::X11& driver, HWND hwnd)
{
    driver.Sync();
    raster::OwnedSurface drawn = win32::ReadWindowPixels(hwnd);
    if (drawn.IsEmpty())
        return ::testing::AssertionFailure() << "the window has no pixels";
    XImage* image = XGetImage(x, win32::NativeIdOfWindow(hwnd), 0, 0, static_cast<unsigned>(drawn.width),
                              static_cast<unsigned>(drawn.height), AllPlanes, ZPixmap);
    if (!image)
        return ::testing::AssertionFailure() << "no image from the server";
    for (int y = 0; y < drawn.height; ++y)
        for (int x0 = 0; x0 < drawn.width; ++x0)
        {
            const uint32_t shown = static_cast<uint32_t>(XGetPixel(image, x0, y)) & 0xFFFFFF;
            if (shown != (drawn.Row(y)[x0] & 0xFFFFFF))
            {
                XDestroyImage(image);
                return ::testing::AssertionFailure() << "pixel " << x0 << "," << y << " shows " << std::hex
                                                     << shown << ", drawn " << drawn.Row(y)[x0];
            }
        }
    XDestroyImage(image);
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(PresentX11, ServerShowsWhatWasDrawn)
{
    REQUIRE_TOOLS("Xvfb");
    xvfbtest::XvfbDriver xvfb;
    if (!xvfb.ServerRunning())
        ORACLE_UNAVAILABLE("Xvfb did not come up");
    ASSERT_NE(xvfb.Driver(), nullptr);
    display::X11& driver = *xvfb.Driver();
    ::Display* x = xvfb.X();
    ASSERT_NE(x, nullptr);
    const unsigned long errors = display::X11::ErrorCount();

    HWND hwnd = CreateWindowExA(0, WhiteClass(), "present", WS_POPUP | WS_VISIBLE, 10, 20, 320, 200, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(hwnd, nullptr);
    Pump();
    UpdateWindow(hwnd);
    EXPECT_TRUE(ServerShowsTheWindow(x, driver, hwnd)) << "painted white";

    // A whole frame.
    raster::OwnedSurface frame(320, 200);
    for (int y = 0; y < frame.height; ++y)
        for (int x0 = 0; x0 < frame.width; ++x0)
            frame.Row(y)[x0] =
                0xFF000000u | static_cast<uint32_t>((x0 * 5) << 16 | (y * 3) << 8 | ((x0 ^ y) & 0xFF));
    ASSERT_TRUE(win32::WriteWindowPixels(hwnd, frame));
    EXPECT_TRUE(ServerShowsTheWindow(x, driver, hwnd)) << "a whole frame";

    // A small part, drawn through GDI and presented when the thread is idle.
    HDC dc = GetDC(hwnd);
    ASSERT_NE(dc, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT part{30, 40, 38, 47};
    FillRect(dc, &part, red);
    ReleaseDC(hwnd, dc);
    DeleteObject(red);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_TRUE(ServerShowsTheWindow(x, driver, hwnd)) << "a small part";

    // Bigger: what was drawn stays where it fits, the new parts are painted.
    SetWindowPos(hwnd, nullptr, 0, 0, 400, 260, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    UpdateWindow(hwnd);
    raster::OwnedSurface resized = win32::ReadWindowPixels(hwnd);
    ASSERT_EQ(resized.width, 400);
    ASSERT_EQ(resized.height, 260);
    EXPECT_EQ(resized.Row(100)[100] & 0xFFFFFF, frame.Row(100)[100] & 0xFFFFFF);
    EXPECT_EQ(resized.Row(42)[33] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(resized.Row(250)[390] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_TRUE(ServerShowsTheWindow(x, driver, hwnd)) << "after a resize";
    // And smaller.
    SetWindowPos(hwnd, nullptr, 0, 0, 200, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    UpdateWindow(hwnd);
    EXPECT_TRUE(ServerShowsTheWindow(x, driver, hwnd)) << "after shrinking";

    DestroyWindow(hwnd);
    Pump();
    driver.Sync();
    EXPECT_EQ(display::X11::ErrorCount(), errors);
}

namespace
{

// The shared-memory segments the process has attached: their mappings in /proc/self/maps.
int AttachedSegments()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int count = 0;
    while (std::getline(maps, line))
        if (line.find("/SYSV") != std::string::npos)
            ++count;
    return count;
}

} // namespace

TEST(PresentX11, AHiddenWindowTakesItsSurfaceWhenShownAndAtItsSizeThen)
{
    REQUIRE_TOOLS("Xvfb");
    xvfbtest::XvfbDriver xvfb;
    if (!xvfb.ServerRunning())
        ORACLE_UNAVAILABLE("Xvfb did not come up");
    ASSERT_NE(xvfb.Driver(), nullptr);
    display::X11& driver = *xvfb.Driver();
    const int before = AttachedSegments();

    // Made and moved through sizes while hidden: no surface memory yet.
    HWND hwnd = CreateWindowExA(0, WhiteClass(), "hidden", WS_POPUP, 10, 20, 320, 200, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(hwnd, nullptr);
    Pump();
    SetWindowPos(hwnd, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(hwnd, nullptr, 0, 0, 250, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    EXPECT_EQ(AttachedSegments(), before);

    // Shown, it has one surface of its size, painted and shown as drawn.
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    Pump();
    const raster::OwnedSurface pixels = win32::ReadWindowPixels(hwnd);
    EXPECT_EQ(pixels.width, 250);
    EXPECT_EQ(pixels.height, 150);
    if (driver.UsesShm())
    {
        EXPECT_EQ(AttachedSegments(), before + 1);
    }
    EXPECT_TRUE(ServerShowsTheWindow(xvfb.X(), driver, hwnd));

    // Hidden again and resized, shown again: the surface follows the size it is shown at.
    ShowWindow(hwnd, SW_HIDE);
    SetWindowPos(hwnd, nullptr, 0, 0, 300, 180, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    Pump();
    EXPECT_EQ(win32::ReadWindowPixels(hwnd).width, 300);
    EXPECT_TRUE(ServerShowsTheWindow(xvfb.X(), driver, hwnd));
    DestroyWindow(hwnd);
}
