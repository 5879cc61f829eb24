// A drag that ends over none of our windows: the display holds the pointer for the window the
// button went down in, so that window (or the capture it takes while handling the press) gets
// the release, and a move loop started by the press ends with it.
#include "WindowTestSupport.h"

using namespace wndtest;

namespace
{

class DragOffWindows : public WindowFixture
{
  protected:
    // The whole drag happens before the program sees its first message, as when the user is
    // quicker than the program.
    void DragTo(POINT from, POINT to)
    {
        m_display->InjectMouseMove(from.x, from.y);
        m_display->InjectButton(from.x, from.y, 1, true);
        m_display->InjectMouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
        m_display->InjectMouseMove(to.x, to.y);
        m_display->InjectButton(to.x, to.y, 1, false);
        // Ends a move loop that never got its release, so a fault shows as a failure, not a hang.
        m_display->InjectKey(VK_RETURN, true);
        m_display->InjectKey(VK_RETURN, false);
        Pump();
    }
};

TEST_F(DragOffWindows, CaptureTakenOnThePressGetsTheRelease)
{
    HWND h = Make(100, 100, 200, 100);
    SetHandler(h,
               [](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT>
               {
                   if (m != WM_LBUTTONDOWN)
                       return std::nullopt;
                   SetCapture(hwnd);
                   return 0;
               });
    Pump();
    ClearRecords();
    DragTo(POINT{150, 150}, POINT{900, 700});
    const std::vector<Record> ups = Of(h, {WM_LBUTTONUP});
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(static_cast<SHORT>(LOWORD(ups[0].lParam)), 800) << "client coordinates of the release point";
    EXPECT_EQ(static_cast<SHORT>(HIWORD(ups[0].lParam)), 600);
    EXPECT_EQ(ups[0].wParam & MK_LBUTTON, 0u);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0) << "the button is known to be up";
    EXPECT_EQ(GetCapture(), h);
    ReleaseCapture();
}

TEST_F(DragOffWindows, WindowWithoutCaptureGetsTheRelease)
{
    HWND h = Make(100, 100, 200, 100);
    Pump();
    ClearRecords();
    DragTo(POINT{150, 150}, POINT{900, 700});
    const std::vector<Record> ups = Of(h, {WM_LBUTTONUP});
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(static_cast<SHORT>(LOWORD(ups[0].lParam)), 800);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(ups[0].lParam)), 600);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
    // Once the button is up, a release over nothing (of a press over nothing) goes nowhere.
    ClearRecords();
    m_display->InjectButton(900, 700, 1, true);
    m_display->InjectButton(900, 700, 1, false);
    Pump();
    EXPECT_TRUE(Of(nullptr, {WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
}

TEST_F(DragOffWindows, MoveLoopEndsWithTheRelease)
{
    HWND h = Make(100, 100, 200, 100);
    SetHandler(h,
               [](HWND hwnd, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT>
               {
                   if (m != WM_NCHITTEST)
                       return std::nullopt;
                   RECT r;
                   GetWindowRect(hwnd, &r);
                   return static_cast<SHORT>(HIWORD(l)) < r.top + 20 ? HTCAPTION : HTCLIENT;
               });
    Pump();
    ClearRecords();
    DragTo(POINT{150, 110}, POINT{900, 700});
    RECT r{};
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 850) << "moved by the whole drag";
    EXPECT_EQ(r.top, 690);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(Numbers(h, {WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}),
              (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
}

} // namespace
