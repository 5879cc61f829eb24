// Our X11 driver on the test program's private Xvfb for one test, with a connection of the test's own to
// look at what the server shows. The headless display comes back when it goes, however the test ends,
// and the windows the test showed go with the driver's connection.
#pragma once
#include "Headless.h"
#include "X11.h"
#include "XvfbServer.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace xvfbtest
{

class XvfbDriver
{
  public:
    XvfbDriver() : m_server(testenv::SharedXvfb())
    {
        if (!m_server)
            return;
        auto ours = display::X11::Open(m_server->Name().c_str());
        if (!ours)
            return;
        m_driver = ours.get();
        display::SetDriver(std::move(ours));
        m_x = XOpenDisplay(m_server->Name().c_str());
    }
    ~XvfbDriver()
    {
        if (m_x)
            XCloseDisplay(m_x);
        if (m_driver)
            display::UseHeadless();
    }
    XvfbDriver(const XvfbDriver&) = delete;
    XvfbDriver& operator=(const XvfbDriver&) = delete;

    bool ServerRunning() const { return m_server != nullptr; }
    // Our driver, null when it could not connect.
    display::X11* Driver() const { return m_driver; }
    // The test's own connection, null when it could not be opened.
    ::Display* X() const { return m_x; }

  private:
    testenv::XvfbServer* m_server;
    display::X11* m_driver = nullptr;
    ::Display* m_x = nullptr;
};

// A top-level window class that fills with one colour, registered on first use.
inline const char* SolidClass(const char* name, COLORREF colour)
{
    WNDCLASSA wc{};
    if (!GetClassInfoA(GetModuleHandleA(nullptr), name, &wc))
    {
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = CreateSolidBrush(colour);
        wc.lpszClassName = name;
        EXPECT_NE(RegisterClassA(&wc), 0);
    }
    return name;
}

// Dispatches what is queued, bounded so that a window that keeps posting cannot hang the test.
inline void Pump()
{
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

} // namespace xvfbtest
