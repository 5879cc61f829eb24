// Creation, SetWindowPos and ShowWindow: the messages a window gets and their order, the
// rectangles, show states and the Z order (also as the display sees it).
#include "WindowTestSupport.h"

#include <algorithm>

using namespace wndtest;

namespace
{

class WindowPos : public WindowFixture
{
  protected:
    // The messages of the window among those that creation, placement and showing send.
    std::vector<UINT> Sequence(HWND hwnd)
    {
        return Numbers(hwnd,
                       {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                        WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATEAPP,
                        WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_NCPAINT, WM_ERASEBKGND});
    }
};

RECT WindowRect(HWND h)
{
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST_F(WindowPos, CreationSendsTheCreationMessagesInOrder)
{
    // A popup has no tracking limits: no WM_GETMINMAXINFO; an overlapped window asks first.
    HWND popup = Make(10, 20, 100, 50, WS_POPUP);
    EXPECT_EQ(Sequence(popup), (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
    HWND overlapped = Make(10, 20, 300, 200, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(Sequence(overlapped),
              (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));

    // WM_SIZE and WM_MOVE carry the client size and the client origin (in the parent's client).
    auto size = Of(overlapped, {WM_SIZE});
    ASSERT_EQ(size.size(), 1u);
    RECT client;
    GetClientRect(overlapped, &client);
    EXPECT_EQ(LOWORD(size[0].lParam), client.right);
    EXPECT_EQ(HIWORD(size[0].lParam), client.bottom);
    POINT origin{0, 0};
    ClientToScreen(overlapped, &origin);
    auto move = Of(overlapped, {WM_MOVE});
    EXPECT_EQ(static_cast<SHORT>(LOWORD(move[0].lParam)), origin.x);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(move[0].lParam)), origin.y);
}

TEST_F(WindowPos, CreationFailsWhenTheProcedureRefuses)
{
    // WM_NCCREATE answered FALSE or WM_CREATE answered -1: no window, and the procedure was told.
    static int phase = 0;
    WNDCLASSA wc{};
    wc.lpszClassName = "WndTestRefuse";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT
    {
        if (m == WM_NCCREATE && phase == 0)
            return FALSE;
        if (m == WM_CREATE && phase == 1)
            return -1;
        return DefWindowProcA(h, m, w, l);
    };
    static const ATOM atom = RegisterClassA(&wc);
    ASSERT_NE(atom, 0);
    phase = 0;
    EXPECT_EQ(
        CreateWindowExA(0, "WndTestRefuse", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    phase = 1;
    EXPECT_EQ(
        CreateWindowExA(0, "WndTestRefuse", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    phase = 2;
    HWND ok =
        CreateWindowExA(0, "WndTestRefuse", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(ok, nullptr);
    DestroyWindow(ok);
    EXPECT_EQ(
        CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    // A child window needs a parent.
    EXPECT_EQ(
        CreateWindowExA(0, kRecordClass, "", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
        nullptr);
}

TEST_F(WindowPos, SetWindowPosSendsChangingCalcSizeChangedMoveSize)
{
    HWND h = Make(10, 10, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    ClearRecords();
    ASSERT_TRUE(SetWindowPos(h, nullptr, 50, 60, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE));
    // The minimum and maximum come from DefWindowProc's answer to WM_WINDOWPOSCHANGING; WM_MOVE
    // and WM_SIZE from its answer to WM_WINDOWPOSCHANGED.
    const std::vector<UINT> got = Sequence(h);
    const std::vector<UINT> want{WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO,    WM_NCCALCSIZE, WM_NCPAINT,
                                 WM_ERASEBKGND,        WM_WINDOWPOSCHANGED, WM_MOVE,       WM_SIZE};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(SameRect(WindowRect(h), RECT{50, 60, 450, 360}));
    auto changing = Of(h, {WM_NCCALCSIZE});
    ASSERT_EQ(changing.size(), 1u);
    EXPECT_EQ(changing[0].wParam, static_cast<WPARAM>(TRUE));

    // Only the Z order: no calculation, no WM_MOVE or WM_SIZE.
    Make(0, 0, 10, 10, WS_POPUP | WS_VISIBLE); // another window, on top, to go in front of
    ClearRecords();
    ASSERT_TRUE(SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_EQ(Sequence(h), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));

    // A move without a size change moves the client too: WM_MOVE but no WM_SIZE.
    ClearRecords();
    ASSERT_TRUE(SetWindowPos(h, nullptr, 70, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_EQ(Numbers(h, {WM_MOVE, WM_SIZE}), (std::vector<UINT>{WM_MOVE}));
}

TEST_F(WindowPos, WindowPosChangingMayChangeTheResult)
{
    HWND h = Make(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    SetHandler(h,
               [](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT>
               {
                   if (m != WM_WINDOWPOSCHANGING)
                       return std::nullopt;
                   auto* wp = reinterpret_cast<WINDOWPOS*>(l);
                   wp->cx = std::min(wp->cx, 150); // a maximum width
                   wp->x = 5;
                   return 0;
               });
    SetWindowPos(h, nullptr, 40, 40, 500, 120, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(SameRect(WindowRect(h), RECT{5, 40, 155, 160}));
}

TEST_F(WindowPos, ShowAndHideSendTheShowSequence)
{
    HWND h = Make(10, 10, 200, 100, WS_OVERLAPPEDWINDOW);
    ClearRecords();
    EXPECT_FALSE(ShowWindow(h, SW_SHOW)); // it was hidden
    // Shown, activated (the program's first window), then its frame and background painted
    // before WM_WINDOWPOSCHANGED; no WM_SIZE or WM_MOVE, nothing moved. (The activation may
    // put the window on top with a placement of its own, which changes nothing more.)
    std::vector<UINT> got = Sequence(h);
    const auto extra = std::find(got.begin() + 2, got.end(), static_cast<UINT>(WM_WINDOWPOSCHANGING));
    if (extra != got.end() && extra == got.begin() + 2)
        got.erase(extra);
    const std::vector<UINT> want{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP,
                                 WM_NCACTIVATE, WM_ACTIVATE,          WM_SETFOCUS,
                                 WM_NCPAINT,    WM_ERASEBKGND,        WM_WINDOWPOSCHANGED};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(GetActiveWindow(), h);
    auto show = Of(h, {WM_SHOWWINDOW});
    EXPECT_EQ(show[0].wParam, static_cast<WPARAM>(TRUE));

    ClearRecords();
    EXPECT_TRUE(ShowWindow(h, SW_SHOW)); // already visible: nothing to do
    EXPECT_TRUE(Of(h, {WM_SHOWWINDOW}).empty());

    ClearRecords();
    EXPECT_TRUE(ShowWindow(h, SW_HIDE));
    const std::vector<UINT> hidden = Numbers(h, {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED});
    EXPECT_EQ(hidden, (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    EXPECT_EQ(Of(h, {WM_SHOWWINDOW})[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_FALSE(ShowWindow(h, SW_HIDE));

    // SW_SHOWNA shows without activating.
    HWND other = Make(300, 10, 50, 50, WS_POPUP);
    ClearRecords();
    ShowWindow(other, SW_SHOWNA);
    EXPECT_TRUE(IsWindowVisible(other));
    EXPECT_TRUE(Of(other, {WM_ACTIVATE, WM_NCACTIVATE}).empty());
}

TEST_F(WindowPos, MaximiseMinimiseAndRestore)
{
    HWND h = Make(100, 100, 300, 200, WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE);
    Pump();
    const RECT normal = WindowRect(h);
    ClearRecords();
    ShowWindow(h, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(h));
    // The maximised rectangle: the work area with the sizing border outside it (a captioned window).
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int frame = GetSystemMetrics(SM_CXFRAME);
    EXPECT_TRUE(SameRect(WindowRect(h),
                         RECT{work.left - frame, work.top - frame, work.right + frame, work.bottom + frame}));
    auto sizes = Of(h, {WM_SIZE});
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));
    EXPECT_FALSE(Of(h, {WM_GETMINMAXINFO}).empty());

    ClearRecords();
    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(h));
    EXPECT_FALSE(IsZoomed(h));
    EXPECT_EQ(Of(h, {WM_SIZE}).back().wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    // The display hides a minimised window.
    display::Headless::WindowInfo info;
    ASSERT_TRUE(m_display->GetWindowInfo(win32::NativeIdOfWindow(h), info));
    EXPECT_FALSE(info.visible);

    // Restoring a window minimised from the maximised state maximises it again; the next
    // restore goes back to the normal rectangle.
    ClearRecords();
    ShowWindow(h, SW_RESTORE);
    EXPECT_FALSE(Of(h, {WM_QUERYOPEN}).empty());
    EXPECT_TRUE(IsZoomed(h));
    ShowWindow(h, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(h));
    EXPECT_TRUE(SameRect(WindowRect(h), normal));
    ASSERT_TRUE(m_display->GetWindowInfo(win32::NativeIdOfWindow(h), info));
    EXPECT_TRUE(info.visible);
    EXPECT_EQ(info.rect.left, normal.left);
    EXPECT_EQ(info.rect.Width(), normal.right - normal.left);

    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ShowWindow(h, SW_MAXIMIZE);
    ASSERT_TRUE(GetWindowPlacement(h, &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_TRUE(SameRect(wp.rcNormalPosition, normal));
}

TEST_F(WindowPos, ZOrderKeepsTopmostAndOwnedWindowsInFront)
{
    HWND a = Make(0, 0, 50, 50);
    HWND b = Make(10, 10, 50, 50);
    HWND topmost = Make(20, 20, 50, 50, WS_POPUP | WS_VISIBLE, nullptr, kRecordClass, WS_EX_TOPMOST);
    HWND owned = Make(30, 30, 50, 50, WS_POPUP | WS_VISIBLE, a);
    auto order = []
    {
        std::vector<HWND> out;
        for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
            out.push_back(h);
        return out;
    };
    // New windows come on top of their band; the topmost one stays above the rest.
    std::vector<HWND> z = order();
    ASSERT_EQ(z.size(), 4u);
    EXPECT_EQ(z[0], topmost);
    // Raising the owner brings its owned window along, above it; the topmost stays first.
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order(), (std::vector<HWND>{topmost, owned, a, b}));
    // HWND_BOTTOM, and HWND_NOTOPMOST ends the topmost state.
    SetWindowPos(topmost, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(GetWindowLongA(topmost, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order().front(), b);
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order().back(), b);
    EXPECT_FALSE(GetWindowLongA(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The display stacks the native windows the same way.
    std::vector<display::NativeId> natives;
    for (HWND h : order())
        natives.push_back(win32::NativeIdOfWindow(h));
    std::vector<display::NativeId> shown = m_display->ZOrder();
    std::vector<display::NativeId> ours;
    for (display::NativeId id : shown)
        if (std::find(natives.begin(), natives.end(), id) != natives.end())
            ours.push_back(id);
    EXPECT_EQ(ours, natives);
}

TEST_F(WindowPos, ChildrenStackInCreationOrderAndMoveInTheirParent)
{
    HWND parent = Make(100, 100, 200, 200, WS_POPUP | WS_VISIBLE);
    HWND first = Make(10, 10, 20, 20, WS_CHILD | WS_VISIBLE, parent);
    HWND second = Make(40, 10, 20, 20, WS_CHILD | WS_VISIBLE, parent);
    // Children are created at the bottom: the first created comes first (as dialog controls).
    EXPECT_EQ(GetWindow(parent, GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDPREV), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDLAST), second);
    SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), second);
    // Child rectangles are screen rectangles through the parent's client origin.
    MoveWindow(first, 5, 6, 30, 40, TRUE);
    EXPECT_TRUE(SameRect(WindowRect(first), RECT{105, 106, 135, 146}));
    // A moved parent takes its children along.
    SetWindowPos(parent, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(SameRect(WindowRect(first), RECT{5, 6, 35, 46}));
    // Hiding the parent hides the children with it, without changing their own style.
    ShowWindow(parent, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(first));
    EXPECT_TRUE(GetWindowLongA(first, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(WindowPos, SetWindowPosFromAnotherThreadRunsOnTheWindowsThread)
{
    HWND h = Make(0, 0, 100, 100, WS_POPUP | WS_VISIBLE);
    const DWORD owner = GetCurrentThreadId();
    DWORD seen = 0;
    SetHandler(h,
               [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT>
               {
                   if (m == WM_WINDOWPOSCHANGING)
                       seen = GetCurrentThreadId();
                   return std::nullopt;
               });
    BOOL result = FALSE;
    std::thread other([&] { result = SetWindowPos(h, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER); });
    // The other thread waits until this one reads its queue.
    MSG msg;
    for (int i = 0; i < 500 && !seen; ++i)
    {
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    other.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(seen, owner);
    EXPECT_TRUE(SameRect(WindowRect(h), RECT{30, 40, 130, 140}));
    // The handler writes to this test's locals: the window goes before they do.
    DestroyWindow(h);
}
