// The progress bar: its range (32 bits), position, step and colours, and what it draws.
#include "TestEnv.h"
#include "WindowTestSupport.h"

#include <climits>
#include <cstdlib>
#include <string>

using namespace wndtest;

namespace
{

class Progress : public WindowFixture
{
  protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        m_parent = Make(0, 0, 300, 200, WS_POPUP | WS_VISIBLE, nullptr, kWhiteClass);
        m_bar = MakeBar(0, 10, 10, 202, 22);
    }
    HWND MakeBar(DWORD style, int x, int y, int w, int h)
    {
        return Make(x, y, w, h, WS_CHILD | WS_VISIBLE | style, m_parent, PROGRESS_CLASSA);
    }
    HWND m_parent = nullptr;
    HWND m_bar = nullptr;
};

// Client pixels that are the bar's colour, along the middle row (or column).
int Filled(HWND bar, bool vertical, uint32_t colour)
{
    const raster::OwnedSurface px = win32::ReadWindowPixels(bar);
    RECT client{};
    GetClientRect(bar, &client);
    int n = 0;
    const int along = vertical ? client.bottom : client.right;
    for (int i = 0; i < along; ++i)
    {
        // One pixel of static edge around the client area.
        const int x = vertical ? 1 + client.right / 2 : 1 + i, y = vertical ? 1 + i : 1 + client.bottom / 2;
        n += PixelAt(px, x, y) == colour;
    }
    return n;
}

} // namespace

TEST_F(Progress, RangesPositionsAndStepsAnswerAsDocumented)
{
    char name[32] = {};
    GetClassNameA(m_bar, name, sizeof name);
    EXPECT_STREQ(name, "msctls_progress32");
    PBRANGE r{-1, -1};
    EXPECT_EQ(SendMessageA(m_bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r)), 0);
    EXPECT_EQ(r.iHigh, 100);
    EXPECT_EQ(SendMessageA(m_bar, PBM_GETRANGE, FALSE, 0), 100); // no record: the answer alone

    // Each message answers the old value; positions stay inside the range.
    EXPECT_EQ(SendMessageA(m_bar, PBM_SETPOS, 40, 0), 0);
    EXPECT_EQ(SendMessageA(m_bar, PBM_SETPOS, 500, 0), 40);
    EXPECT_EQ(SendMessageA(m_bar, PBM_GETPOS, 0, 0), 100);
    EXPECT_EQ(SendMessageA(m_bar, PBM_DELTAPOS, static_cast<WPARAM>(-30), 0), 100);
    EXPECT_EQ(SendMessageA(m_bar, PBM_GETPOS, 0, 0), 70);
    EXPECT_EQ(SendMessageA(m_bar, PBM_SETRANGE, 0, MAKELPARAM(0, 1000)), MAKELONG(0, 100));
    EXPECT_EQ(SendMessageA(m_bar, PBM_GETPOS, 0, 0), 70);

    // Above 65535, and the whole span of int without overflow.
    EXPECT_EQ(SendMessageA(m_bar, PBM_SETRANGE32, 100000, 5000000), MAKELONG(0, 1000));
    EXPECT_EQ(SendMessageA(m_bar, PBM_GETPOS, 0, 0), 100000);
    SendMessageA(m_bar, PBM_SETPOS, 3000000, 0);
    EXPECT_EQ(SendMessageA(m_bar, PBM_GETPOS, 0, 0), 3000000);
    EXPECT_EQ(SendMessageA(m_bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r)), 100000);
    EXPECT_EQ(r.iLow, 100000);
    EXPECT_EQ(r.iHigh, 5000000);
    SendMessageA(m_bar, PBM_SETRANGE32, static_cast<WPARAM>(INT_MIN), INT_MAX);
    SendMessageA(m_bar, PBM_SETPOS, static_cast<WPARAM>(INT_MAX), 0);
    SendMessageA(m_bar, PBM_DELTAPOS, 1000, 0);
    EXPECT_EQ(SendMessageA(m_bar, PBM_GETPOS, 0, 0), INT_MAX);
    UpdateWindow(m_bar); // drawing a full bar over the widest range

    // Stepping past the end starts over from the beginning.
    SendMessageA(m_bar, PBM_SETRANGE32, 0, 100);
    SendMessageA(m_bar, PBM_SETPOS, 80, 0);
    EXPECT_EQ(SendMessageA(m_bar, PBM_SETSTEP, 15, 0), 10);
    EXPECT_EQ(SendMessageA(m_bar, PBM_STEPIT, 0, 0), 80);
    EXPECT_EQ(SendMessageA(m_bar, PBM_GETPOS, 0, 0), 95);
    SendMessageA(m_bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageA(m_bar, PBM_GETPOS, 0, 0), 10);
    // An empty range: nothing divides by zero.
    SendMessageA(m_bar, PBM_SETRANGE32, 5, 5);
    SendMessageA(m_bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageA(m_bar, PBM_GETPOS, 0, 0), 5);
    UpdateWindow(m_bar);
}

TEST_F(Progress, TheBarCoversItsShareOfTheLengthInItsColours)
{
    HWND smooth = MakeBar(PBS_SMOOTH, 10, 40, 202, 22);
    HWND vertical = MakeBar(PBS_SMOOTH | PBS_VERTICAL, 230, 10, 22, 102);
    const uint32_t red = 0xFF0000, blue = 0x0000FF;
    for (HWND h : {m_bar, smooth, vertical})
    {
        EXPECT_EQ(SendMessageA(h, PBM_SETBARCOLOR, 0, RGB(255, 0, 0)), static_cast<LRESULT>(CLR_DEFAULT));
        SendMessageA(h, PBM_SETBKCOLOR, 0, RGB(0, 0, 255));
        SendMessageA(h, PBM_SETPOS, 50, 0);
    }
    // Inside the 1-pixel margin the smooth bar fills half the length; the rest is background.
    EXPECT_EQ(Filled(smooth, false, red), 99);
    EXPECT_EQ(Filled(smooth, false, blue), 200 - 99);
    EXPECT_EQ(Filled(vertical, true, red), 49);
    const raster::OwnedSurface px = win32::ReadWindowPixels(vertical);
    EXPECT_EQ(PixelAt(px, 11, 98), red);  // it grows from the bottom
    EXPECT_EQ(PixelAt(px, 11, 10), blue); // the top still empty
    // Blocks leave gaps: fewer filled pixels than the smooth bar, but more than the gaps.
    const int blocks = Filled(m_bar, false, red);
    EXPECT_LT(blocks, 99);
    EXPECT_GT(blocks, 70);
    SendMessageA(m_bar, PBM_SETPOS, 0, 0);
    EXPECT_EQ(Filled(m_bar, false, red), 0);
    // Back to the system's colours.
    SendMessageA(smooth, PBM_SETBARCOLOR, 0, CLR_DEFAULT);
    EXPECT_EQ(Filled(smooth, false, win32::PixelOf(GetSysColor(COLOR_HIGHLIGHT)) & 0xFFFFFF), 99);

    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
    {
        SendMessageA(m_bar, PBM_SETPOS, 70, 0);
        win32::SaveWindowPng(m_parent, std::string(dir) + "/progress.png");
    }
}
