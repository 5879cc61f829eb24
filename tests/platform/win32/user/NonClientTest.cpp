// The non-client area and the default window procedure: frame sizes, hit testing by styles,
// cursors by hit code, moving and sizing with the mouse (a window that answers HTCAPTION moves,
// one that answers HTNOWHERE does not), window regions in hit testing, closing and text.
#include "WindowTestSupport.h"

#include <thread>

using namespace wndtest;

namespace
{

// Checks how windows treat their frame: hit testing, cursors, moving and sizing by mouse, regions,
// closing and window text. Many tests send a message directly and look at the result. The drag
// tests instead replace a window's hit-test answer through AnswerInTopBand, inject mouse input on
// the headless display with Drag, and compare the final rectangle and the recorded messages. Input
// has to be injected before Pump, which delivers it. Records are cleared after the setup, where a
// test goes on to count messages.
class NonClient : public WindowFixture
{
  protected:
    // Makes the window answer the hit test with `code` in its top 20 pixels and HTCLIENT below.
    void AnswerInTopBand(HWND h, LRESULT code)
    {
        // The handler outlives this call, so it holds the code by value.
        SetHandler(h,
                   [code](HWND hwnd, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT>
                   {
                       // No value passes the message on to the default handling, which is what
                       // then carries out the move or the sizing.
                       if (m != WM_NCHITTEST)
                           return std::nullopt;
                       RECT r;
                       // Read anew for each hit test, because the band travels with the window
                       // during a drag.
                       GetWindowRect(hwnd, &r);
                       // The cast keeps the sign of the screen coordinate, so a point above or
                       // left of the origin does not turn into a large positive number. With the
                       // window's top at 100, y 110 gets the code and y 120 gets HTCLIENT.
                       return static_cast<SHORT>(HIWORD(l)) < r.top + 20 ? code : HTCLIENT;
                   });
    }
    void Drag(POINT from, POINT to)
    {
        // All the input is queued before Pump, so a move loop started by the press finds the moves
        // and the release waiting. Without the release it would have no end. A drag from (150,
        // 110) to (250, 160) passes through (200, 135).
        m_display->InjectButton(from.x, from.y, 1, true);
        m_display->InjectMouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
        m_display->InjectMouseMove(to.x, to.y);
        m_display->InjectButton(to.x, to.y, 1, false);
        Pump();
    }
};

RECT Rect(HWND h)
{
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

LRESULT HitAt(HWND h, int x, int y)
{
    // Asks the window directly in screen coordinates, so it does not matter which window is on top
    // at that point.
    return SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(x, y));
}

} // namespace

TEST_F(NonClient, TheDefaultHitTestFollowsTheStyles)
{
    // An overlapped window at (100, 100), 300 x 200: sizing border, caption, buttons, client.
    HWND h = Make(100, 100, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const int f = GetSystemMetrics(SM_CXFRAME);
    const int cap = GetSystemMetrics(SM_CYCAPTION);
    // The window covers x 100 to 399 and y 100 to 299, as right and bottom edges are exclusive; x
    // 99 is therefore outside and 399 is the last column of the border. Caption points are
    // computed from the metrics, halfway down the caption. The last two rows check that the left
    // border, away from the corners, gives HTLEFT and not a diagonal code.
    struct Case
    {
        int x, y;
        LRESULT want;
    } cases[] = {
        {99, 150, HTNOWHERE},
        {100, 150, HTLEFT},
        {399, 150, HTRIGHT},
        {250, 100, HTTOP},
        {250, 299, HTBOTTOM},
        {100, 100, HTTOPLEFT},
        {399, 100, HTTOPRIGHT},
        {100, 299, HTBOTTOMLEFT},
        {399, 299, HTBOTTOMRIGHT},
        {110, 150, HTCLIENT},
        {250, 100 + f + cap / 2, HTCAPTION},
        {400 - f - 6, 100 + f + cap / 2, HTCLOSE},
        {100 + f + 5, 100 + f + cap / 2, HTSYSMENU},
        {101, 102 + 20, HTLEFT},
        {100 + 2, 250, HTLEFT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitAt(h, c.x, c.y), c.want) << c.x << "," << c.y;
    // A maximised window cannot be sized: its edges are plain border.
    ShowWindow(h, SW_MAXIMIZE);
    // Read again because maximising changed the rectangle. The point is halfway down the left
    // edge, far from the corners.
    RECT r = Rect(h);
    EXPECT_EQ(HitAt(h, r.left + 1, (r.top + r.bottom) / 2), HTBORDER);

    // A fixed frame and a thin border are HTBORDER; scroll bars have their own codes.
    HWND dialog = Make(500, 100, 200, 100, WS_POPUP | WS_CAPTION | WS_VISIBLE);
    EXPECT_EQ(HitAt(dialog, 501, 150), HTBORDER);
    EXPECT_EQ(HitAt(dialog, 600, 104 + 5), HTCAPTION);
    HWND scrolled = Make(0, 400, 100, 100, WS_POPUP | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE);
    const int sb = GetSystemMetrics(SM_CXVSCROLL);
    // This window has no border, so half a bar's thickness in from its edge at 100 or 500 lands in
    // the middle of a bar. The square where the two bars meet belongs to neither.
    EXPECT_EQ(HitAt(scrolled, 100 - sb / 2, 420), HTVSCROLL);
    EXPECT_EQ(HitAt(scrolled, 20, 500 - sb / 2), HTHSCROLL);
    EXPECT_EQ(HitAt(scrolled, 100 - sb / 2, 500 - sb / 2), HTNOWHERE);
    EXPECT_EQ(HitAt(scrolled, 20, 420), HTCLIENT);
}

TEST_F(NonClient, FrameSizesAgreeWithAdjustWindowRect)
{
    struct Case
    {
        DWORD style, exStyle;
    } cases[] = {
        {WS_POPUP, 0},
        {WS_POPUP | WS_BORDER, 0},
        {WS_POPUP | WS_CAPTION, 0},
        {WS_OVERLAPPEDWINDOW, 0},
        {WS_POPUP | WS_THICKFRAME, WS_EX_CLIENTEDGE},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW | WS_EX_STATICEDGE},
        {WS_POPUP | WS_DLGFRAME, WS_EX_DLGMODALFRAME},
    };
    for (const Case& c : cases)
    {
        // Starts as the wanted client area. The call grows it outwards, so left and top become
        // zero or negative.
        RECT want{0, 0, 160, 120};
        ASSERT_TRUE(AdjustWindowRectEx(&want, c.style, FALSE, c.exStyle));
        HWND h = Make(50, 50, want.right - want.left, want.bottom - want.top, c.style, nullptr, kRecordClass,
                      c.exStyle);
        RECT client;
        GetClientRect(h, &client);
        EXPECT_EQ(client.right, 160) << std::hex << c.style << " " << c.exStyle;
        EXPECT_EQ(client.bottom, 120) << std::hex << c.style << " " << c.exStyle;
        POINT origin{0, 0};
        ClientToScreen(h, &origin);
        // With want.left at -4, for example, the client area has to start at 54. This catches a
        // frame of the right total size that is split wrongly between the sides.
        EXPECT_EQ(origin.x, 50 - want.left);
        EXPECT_EQ(origin.y, 50 - want.top);
        DestroyWindow(h);
    }
}

TEST_F(NonClient, SetCursorDefaultsChooseTheShapeByHitCode)
{
    HWND h = Make(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    struct Case
    {
        SHORT hit;
        LPCSTR cursor;
    } cases[] = {
        {HTLEFT, IDC_SIZEWE},       {HTRIGHT, IDC_SIZEWE},        {HTTOP, IDC_SIZENS},
        {HTBOTTOM, IDC_SIZENS},     {HTTOPLEFT, IDC_SIZENWSE},    {HTBOTTOMRIGHT, IDC_SIZENWSE},
        {HTTOPRIGHT, IDC_SIZENESW}, {HTBOTTOMLEFT, IDC_SIZENESW}, {HTCAPTION, IDC_ARROW},
        {HTCLIENT, IDC_ARROW},      {HTBORDER, IDC_ARROW},
    };
    for (const Case& c : cases)
    {
        // Starts each case from a shape that none of them expects, so a cursor left over from the
        // previous case cannot pass.
        SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        EXPECT_TRUE(
            SendMessageA(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(c.hit, WM_MOUSEMOVE)));
        // System cursors are shared, so loading the same one again gives the same handle and the
        // handles can be compared.
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, c.cursor)) << c.hit;
    }
    // A child asks its parent first; a parent that answers TRUE decides.
    HWND child = Make(10, 10, 20, 20, WS_CHILD | WS_VISIBLE, h);
    ClearRecords();
    SetHandler(h,
               [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT>
               {
                   if (m != WM_SETCURSOR)
                       return std::nullopt;
                   SetCursor(LoadCursorA(nullptr, IDC_CROSS));
                   return TRUE;
               });
    // HTLEFT would give the sizing arrow by default, so the cross shows that the parent's choice
    // stood.
    SendMessageA(child, WM_SETCURSOR, reinterpret_cast<WPARAM>(child), MAKELPARAM(HTLEFT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_CROSS));
    EXPECT_EQ(Of(h, {WM_SETCURSOR}).size(), 1u);
}

TEST_F(NonClient, AWindowAnsweringHtCaptionIsMovedByADrag)
{
    HWND h = Make(100, 100, 200, 100, WS_POPUP | WS_VISIBLE);
    AnswerInTopBand(h, HTCAPTION);
    Pump();
    ClearRecords();
    Drag(POINT{150, 110}, POINT{250, 160});
    RECT r = Rect(h);
    // The pointer went by (+100, +50), so the corner goes from (100, 100) to (200, 150) and the
    // size stays.
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 150);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 100);
    // The loop announced itself and gave the capture back.
    const std::vector<UINT> loop =
        Numbers(h, {WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE});
    EXPECT_EQ(loop, (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
    // The low four bits of the command carry the hit code, so code that compares system commands
    // has to mask them off with 0xFFF0 first.
    EXPECT_EQ(Of(h, {WM_SYSCOMMAND})[0].wParam, static_cast<WPARAM>(SC_MOVE | HTCAPTION));
    EXPECT_FALSE(Of(h, {WM_MOVING}).empty());
    EXPECT_EQ(GetCapture(), nullptr);
    // The display shows the window at its new place.
    display::Headless::WindowInfo info;
    ASSERT_TRUE(m_display->GetWindowInfo(win32::NativeIdOfWindow(h), info));
    EXPECT_EQ(info.rect.left, 200);
    EXPECT_EQ(info.rect.top, 150);
}

TEST_F(NonClient, AWindowAnsweringHtNowhereIsNotMoved)
{
    HWND h = Make(100, 100, 200, 100, WS_POPUP | WS_VISIBLE);
    AnswerInTopBand(h, HTNOWHERE);
    Pump();
    ClearRecords();
    Drag(POINT{150, 110}, POINT{250, 160});
    RECT r = Rect(h);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    EXPECT_FALSE(Of(h, {WM_NCLBUTTONDOWN}).empty()); // the press came, and started nothing
    // The hit code decides whether a move starts: neither the system command nor the loop's
    // opening message may appear.
    EXPECT_TRUE(Of(h, {WM_ENTERSIZEMOVE, WM_SYSCOMMAND}).empty());
}

TEST_F(NonClient, SizingCodesSizeTheWindowFromTheirEdge)
{
    struct Case
    {
        LRESULT hit;
        // An edge that the code does not name stays put. HTLEFT turns 100 into 130 and ignores the
        // 20 downwards, while HTBOTTOMRIGHT moves 300 to 330 and 200 to 220.
        RECT want; // after a drag by (+30, +20)
    } cases[] = {
        {HTBOTTOMRIGHT, RECT{100, 100, 330, 220}},
        {HTLEFT, RECT{130, 100, 300, 200}},
        {HTTOP, RECT{100, 120, 300, 200}},
        {HTTOPLEFT, RECT{130, 120, 300, 200}},
    };
    for (const Case& c : cases)
    {
        // The style has no sizing border, so the sizing rests on the hit code alone.
        HWND h = Make(100, 100, 200, 100, WS_POPUP | WS_VISIBLE);
        AnswerInTopBand(h, c.hit);
        Pump();
        Drag(POINT{150, 105}, POINT{180, 125});
        RECT r = Rect(h);
        EXPECT_EQ(r.left, c.want.left) << c.hit;
        EXPECT_EQ(r.top, c.want.top) << c.hit;
        EXPECT_EQ(r.right, c.want.right) << c.hit;
        EXPECT_EQ(r.bottom, c.want.bottom) << c.hit;
        // The next case uses the same place, so this window has to be gone before its press is
        // injected.
        DestroyWindow(h);
        Pump();
    }
}

TEST_F(NonClient, SizingStopsAtTheTrackingLimits)
{
    Make(0, 0, 600, 400, WS_POPUP | WS_VISIBLE); // under the pointer where it leaves the window
    HWND h = Make(100, 100, 200, 100, WS_POPUP | WS_THICKFRAME | WS_VISIBLE);
    SetHandler(h,
               [](HWND hwnd, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT>
               {
                   if (m == WM_GETMINMAXINFO)
                   {
                       auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
                       // Limits the width to 150 to 260 and the height to 80 to 300. The handler
                       // answers this itself, so the default limits do not apply.
                       mmi->ptMinTrackSize = POINT{150, 80};
                       mmi->ptMaxTrackSize = POINT{260, 300};
                       return 0;
                   }
                   if (m == WM_NCHITTEST)
                   {
                       RECT r;
                       GetWindowRect(hwnd, &r);
                       return static_cast<SHORT>(HIWORD(l)) < r.top + 20 ? HTLEFT : HTCLIENT;
                   }
                   return std::nullopt;
               });
    Pump();
    Drag(POINT{105, 105}, POINT{205, 105}); // would make it 100 wide
    RECT r = Rect(h);
    EXPECT_EQ(r.right, 300); // the far edge stays
    // The limit is applied to the edge being dragged: with the right edge fixed at 300, the left
    // one stops at 150.
    EXPECT_EQ(r.right - r.left, 150);
    // Starts from the new left edge and keeps y at 105, inside the top 20 pixels that answer
    // HTLEFT. The width stops at 260, so the left edge ends at 40.
    Drag(POINT{r.left + 2, 105}, POINT{2, 105}); // would make it 298 wide
    r = Rect(h);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.right - r.left, 260);
}

TEST_F(NonClient, EscapePutsTheWindowBack)
{
    HWND h = Make(100, 100, 200, 100, WS_POPUP | WS_VISIBLE);
    AnswerInTopBand(h, HTCAPTION);
    // Escape is a key, so the window needs the keyboard focus to get it.
    SetForegroundWindow(h);
    Pump();
    m_display->InjectButton(150, 110, 1, true);
    m_display->InjectMouseMove(300, 300);
    m_display->InjectKey(VK_ESCAPE, true);
    // Comes after Escape and would drag the window along if the loop were still running.
    m_display->InjectMouseMove(400, 400);
    Pump();
    RECT r = Rect(h);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    // Checked before the button is released, so it is Escape that must have given the capture
    // back.
    EXPECT_EQ(GetCapture(), nullptr);
    m_display->InjectButton(400, 400, 1, false);
    Pump();
}

TEST_F(NonClient, ARoundRegionExcludesItsCornersFromHitTesting)
{
    HWND behind = Make(150, 150, 300, 300, WS_POPUP | WS_VISIBLE);
    HWND round = Make(200, 200, 100, 100, WS_POPUP | WS_VISIBLE);
    ASSERT_EQ(WindowFromPoint(POINT{202, 202}), round);
    // The region is in window coordinates, and after a successful call it belongs to the window,
    // so the test must not delete it.
    ASSERT_NE(SetWindowRgn(round, CreateEllipticRgn(0, 0, 100, 100), TRUE), 0);
    // This is (2, 2) in the window, about 68 pixels from the centre at (50, 50) and so outside the
    // radius of 50. The point (250, 201) below is 49 from the centre and just inside.
    EXPECT_EQ(WindowFromPoint(POINT{202, 202}), behind); // a corner
    EXPECT_EQ(WindowFromPoint(POINT{297, 297}), behind);
    EXPECT_EQ(WindowFromPoint(POINT{250, 250}), round); // the middle
    EXPECT_EQ(WindowFromPoint(POINT{250, 201}), round); // the top of the circle
    EXPECT_EQ(WindowFromPoint(POINT{100, 100}), nullptr);
    EXPECT_EQ(HitAt(round, 202, 202), HTNOWHERE);
    // The region is the window's: GetWindowRgn gives a copy.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn fills a region that already exists, so an empty one was created to receive the
    // copy.
    EXPECT_EQ(GetWindowRgn(round, copy), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(copy, 1, 1));
    EXPECT_TRUE(PtInRegion(copy, 50, 50));
    DeleteObject(copy);
    // A click in the corner goes to the window behind.
    ClearRecords();
    m_display->InjectButton(203, 203, 1, true);
    m_display->InjectButton(203, 203, 1, false);
    Pump();
    EXPECT_TRUE(Of(round, {WM_LBUTTONDOWN}).empty());
    EXPECT_EQ(Of(behind, {WM_LBUTTONDOWN}).size(), 1u);

    // Child windows: the corner belongs to the parent.
    HWND child = Make(10, 10, 40, 40, WS_CHILD | WS_VISIBLE, behind);
    // The child covers screen points 160 to 199. (161, 161) lies about 27 from its centre, outside
    // the radius of 20, so it falls through to the parent.
    SetWindowRgn(child, CreateEllipticRgn(0, 0, 40, 40), FALSE);
    EXPECT_EQ(WindowFromPoint(POINT{161, 161}), behind);
    EXPECT_EQ(WindowFromPoint(POINT{180, 180}), child);
    // ChildWindowFromPoint takes client coordinates of the parent, so (11, 11) is the same spot as
    // (161, 161) on the screen.
    EXPECT_EQ(ChildWindowFromPoint(behind, POINT{11, 11}), behind);
    EXPECT_EQ(ChildWindowFromPoint(behind, POINT{30, 30}), child);
    // No region again: the whole rectangle (above the window the click brought to the front).
    SetWindowPos(round, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowRgn(round, nullptr, TRUE);
    EXPECT_EQ(WindowFromPoint(POINT{202, 202}), round);
    EXPECT_EQ(GetWindowRgn(round, copy), ERROR);
}

TEST_F(NonClient, WindowFromPointSkipsHiddenWindowsAndStopsAtDisabledChildren)
{
    HWND top = Make(0, 0, 200, 200, WS_POPUP | WS_VISIBLE);
    HWND hidden = Make(0, 0, 50, 50, WS_CHILD, top);
    HWND disabled = Make(100, 100, 50, 50, WS_CHILD | WS_VISIBLE | WS_DISABLED, top);
    EXPECT_EQ(WindowFromPoint(POINT{10, 10}), top);
    // A disabled child is passed over in favour of its parent, while the search with CWP_ALL below
    // still finds it.
    EXPECT_EQ(WindowFromPoint(POINT{110, 110}), top);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{10, 10}, CWP_ALL), hidden);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{10, 10}, CWP_SKIPINVISIBLE), top);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{110, 110}, CWP_SKIPDISABLED), top);
    EXPECT_EQ(ChildWindowFromPointEx(top, POINT{110, 110}, CWP_ALL), disabled);
    // Outside the parent the answer is null. Inside it, where no child matches, it is the parent
    // itself.
    EXPECT_EQ(ChildWindowFromPoint(top, POINT{300, 10}), nullptr);
}

TEST_F(NonClient, CloseCommandsEndInDestroyUnlessTheWindowSaysNo)
{
    HWND keep = Make(0, 0, 50, 50, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetHandler(keep,
               [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT>
               {
                   // Taking WM_CLOSE here keeps it from the default procedure, which would destroy
                   // the window.
                   if (m == WM_CLOSE)
                       return 0;
                   return std::nullopt;
               });
    SendMessageA(keep, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(keep));
    EXPECT_EQ(Numbers(keep, {WM_CLOSE}).size(), 1u);

    HWND go = Make(0, 0, 50, 50, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SendMessageA(go, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The command was sent, not posted, so the window is already gone without a Pump. Its records
    // can still be read by the old handle.
    EXPECT_FALSE(IsWindow(go));
    EXPECT_EQ(Numbers(go, {WM_CLOSE, WM_DESTROY}), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    // The display's close request is the same command.
    HWND native = Make(0, 0, 50, 50, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    m_display->InjectCloseRequest(win32::NativeIdOfWindow(native));
    Pump();
    EXPECT_FALSE(IsWindow(native));
    // System commands for the show states.
    HWND states = Make(0, 0, 150, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SendMessageA(states, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(states));
    SendMessageA(states, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(states));
    SendMessageA(states, WM_SYSCOMMAND, SC_RESTORE, 0);
    // Restoring a window that was minimised while maximised brings back the maximised state, not
    // the normal size.
    EXPECT_TRUE(IsZoomed(states));
}

TEST_F(NonClient, WindowTextGoesThroughTheMessages)
{
    HWND h = Make(0, 0, 50, 50, WS_OVERLAPPEDWINDOW);
    char whole[32];
    EXPECT_EQ(GetWindowTextA(h, whole, sizeof whole), 11);
    EXPECT_STREQ(whole, "window test"); // from creation
    char text[8];
    ClearRecords();
    ASSERT_TRUE(SetWindowTextA(h, "Hello, world"));
    EXPECT_EQ(Numbers(h, {WM_SETTEXT}).size(), 1u);
    EXPECT_EQ(GetWindowTextLengthA(h), 12);
    // The buffer of 8 holds 7 characters and the terminator, and the returned length leaves the
    // terminator out. With room for 1, only the terminator fits and the length is 0.
    EXPECT_EQ(GetWindowTextA(h, text, sizeof text), 7);
    EXPECT_STREQ(text, "Hello, ");
    EXPECT_EQ(GetWindowTextA(h, text, 1), 0);
    EXPECT_STREQ(text, "");
    // The display shows it as the title.
    display::Headless::WindowInfo info;
    ASSERT_TRUE(m_display->GetWindowInfo(win32::NativeIdOfWindow(h), info));
    EXPECT_EQ(info.title, "Hello, world");
    // A window that keeps WM_SETTEXT to itself keeps the old text.
    SetHandler(h,
               [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT>
               {
                   // The text is stored by the default handling, so answering here leaves the old
                   // one in place.
                   if (m == WM_SETTEXT)
                       return TRUE;
                   return std::nullopt;
               });
    SetWindowTextA(h, "ignored");
    // Still the 12 characters of "Hello, world"; "ignored" would give 7.
    EXPECT_EQ(GetWindowTextLengthA(h), 12);
    // Another thread reads the kept text without a message (this thread is not reading).
    std::string seen;
    std::thread reader(
        [&]
        {
            char buf[32];
            GetWindowTextA(h, buf, sizeof buf);
            seen = buf;
        });
    // This thread waits here and handles no messages, so a read that sent one to the window would
    // never return. Joining first also means that the string is complete when it is compared.
    reader.join();
    EXPECT_EQ(seen, "Hello, world");
}
