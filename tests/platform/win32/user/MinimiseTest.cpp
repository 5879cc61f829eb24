// Minimising a top-level window and getting it back: through the window manager's icons, and
// without a window manager as a small window of our own that a double click restores.
#include "WindowTestSupport.h"

#include <cstdlib>

using namespace wndtest;

namespace
{

class Minimise : public WindowFixture
{
  protected:
    // The activation messages of the window since the records were cleared, as (message, wParam).
    std::vector<std::pair<UINT, WPARAM>> Activation(HWND h) const
    {
        std::vector<std::pair<UINT, WPARAM>> out;
        for (const Record& r : Of(h, {WM_NCACTIVATE, WM_ACTIVATE, WM_QUERYOPEN}))
            out.emplace_back(r.msg, r.msg == WM_ACTIVATE ? LOWORD(r.wParam) : r.wParam);
        return out;
    }
};

RECT WindowRectOf(HWND h)
{
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

} // namespace

TEST_F(Minimise, TheWindowManagerKeepsTheIconAndGivesItBack)
{
    HWND other = Make(400, 300, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND h = Make(100, 100, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    SetActiveWindow(h);
    const RECT normal = WindowRectOf(h);
    ClearRecords();
    ShowWindow(h, SW_MINIMIZE);
    Pump();
    EXPECT_TRUE(IsIconic(h));
    // The activation goes on to the other window; the minimised one hears it is inactive and minimised.
    EXPECT_EQ(GetActiveWindow(), other);
    const auto deactivated = Of(h, {WM_ACTIVATE});
    ASSERT_FALSE(deactivated.empty());
    EXPECT_EQ(LOWORD(deactivated.back().wParam), WA_INACTIVE);
    EXPECT_NE(HIWORD(deactivated.back().wParam), 0);
    EXPECT_FALSE(Of(other, {WM_ACTIVATE}).empty());
    display::Headless::WindowInfo info;
    ASSERT_TRUE(m_display->GetWindowInfo(win32::NativeIdOfWindow(h), info));
    EXPECT_TRUE(info.iconic);
    EXPECT_FALSE(info.visible);

    // The user picks it from the task bar: restored, shown and active again.
    ClearRecords();
    m_display->InjectRestore(win32::NativeIdOfWindow(h));
    Pump();
    EXPECT_FALSE(IsIconic(h));
    EXPECT_EQ(GetActiveWindow(), h);
    const RECT back = WindowRectOf(h);
    EXPECT_EQ(back.left, normal.left);
    EXPECT_EQ(back.bottom, normal.bottom);
    ASSERT_TRUE(m_display->GetWindowInfo(win32::NativeIdOfWindow(h), info));
    EXPECT_FALSE(info.iconic);
    EXPECT_TRUE(info.visible);
    bool restoreCommand = false;
    for (const Record& r : Of(h, {WM_SYSCOMMAND}))
        restoreCommand |= (r.wParam & 0xFFF0) == SC_RESTORE;
    EXPECT_TRUE(restoreCommand);
    const std::vector<std::pair<UINT, WPARAM>> want{
        {WM_QUERYOPEN, 0}, {WM_NCACTIVATE, TRUE}, {WM_ACTIVATE, WA_ACTIVE}};
    EXPECT_EQ(Activation(h), want);
}

TEST_F(Minimise, WithoutAWindowManagerTheWindowWaitsOnTheScreenForADoubleClick)
{
    m_display->SetWindowManager(false);
    HWND h = Make(100, 100, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    SetWindowTextA(h, "Photos");
    const RECT normal = WindowRectOf(h);
    ShowWindow(h, SW_MINIMIZE);
    Pump();
    ASSERT_TRUE(IsIconic(h));
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const RECT small = WindowRectOf(h);
    EXPECT_EQ(small.left, work.left);
    EXPECT_EQ(small.bottom, work.bottom);
    EXPECT_EQ(small.right - small.left, GetSystemMetrics(SM_CXMINIMIZED));
    EXPECT_EQ(small.bottom - small.top, GetSystemMetrics(SM_CYMINIMIZED));
    display::Headless::WindowInfo info;
    ASSERT_TRUE(m_display->GetWindowInfo(win32::NativeIdOfWindow(h), info));
    EXPECT_TRUE(info.visible);
    EXPECT_FALSE(info.iconic);
    EXPECT_EQ(info.rect.left, small.left);
    EXPECT_EQ(info.rect.top, small.top);
    // It shows its caption: the text in one of the caption's text colours.
    raster::OwnedSurface pixels = win32::ReadWindowPixels(h);
    int text = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 20; x < 100; ++x)
            text +=
                PixelAt(pixels, x, y) == (win32::PixelOf(GetSysColor(COLOR_CAPTIONTEXT)) & 0xFFFFFFu) ||
                PixelAt(pixels, x, y) == (win32::PixelOf(GetSysColor(COLOR_INACTIVECAPTIONTEXT)) & 0xFFFFFFu);
    EXPECT_GT(text, 20);
    if (const char* dir = std::getenv("CAPTION_SHOTS"))
        win32::SaveWindowPng(h, std::string(dir) + "/minimised.png");

    ClearRecords();
    const int x = small.left + 60, y = (small.top + small.bottom) / 2;
    m_display->InjectButton(x, y, 1, true);
    m_display->InjectButton(x, y, 1, false);
    m_display->InjectButton(x, y, 1, true);
    m_display->InjectButton(x, y, 1, false);
    Pump();
    EXPECT_FALSE(IsIconic(h));
    EXPECT_EQ(GetActiveWindow(), h);
    const RECT back = WindowRectOf(h);
    EXPECT_EQ(back.left, normal.left);
    EXPECT_EQ(back.top, normal.top);
    EXPECT_EQ(back.right, normal.right);
    EXPECT_EQ(back.bottom, normal.bottom);
    EXPECT_FALSE(Of(h, {WM_QUERYOPEN}).empty());
}
