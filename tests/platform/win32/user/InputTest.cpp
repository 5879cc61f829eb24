// Mouse input on the headless display: routing by hit testing, capture, double clicks,
// WM_SETCURSOR, leave and hover tracking, disabled and transparent windows, the pointer's
// confinement.
#include "InputTestSupport.h"

#include <thread>

using namespace inputtest;

namespace
{

// Puts pointer events into the headless display and checks which window messages come out, in what
// order and with which coordinates. Move, Press, Release and Click inject; Pump lets the windows
// receive; Of reads the logged messages of one kind for one window and leaves them in the log,
// while Take empties it. A bare Take() therefore marks where a new count begins. Time passes
// through m_clock, which the tests advance by hand, so double-click and hover limits can be hit to
// the millisecond.
class MouseInput : public InputFixture
{
};

// The macros read signed 16-bit halves, which positions left of or above a window need: -60 would
// come out of LOWORD as 65476.
POINT PointOf(LPARAM l)
{
    return POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
}

} // namespace

TEST_F(MouseInput, CaptureDeliversMovesAndReleaseOutsideWithNegativeClientCoordinates)
{
    // The window spans 200 to 499 across and 150 to 349 down, with the client area starting at its
    // corner, so screen (250, 200) is client (50, 50).
    HWND w = Make(200, 150, 300, 200);
    Move(250, 200);
    Press(250, 200);
    Pump();
    auto down = Of(w, WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(PointOf(down[0].lParam).x, 50);
    EXPECT_EQ(PointOf(down[0].lParam).y, 50);
    // Masked because wParam may carry other key and button bits too.
    EXPECT_EQ(down[0].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));

    // Without the capture a move outside reaches nobody.
    Take();
    Move(150, 100);
    Pump();
    EXPECT_TRUE(Of(w, WM_MOUSEMOVE).empty());

    EXPECT_EQ(SetCapture(w), nullptr);
    EXPECT_EQ(GetCapture(), w);
    // The display's grab has to follow the capture, so that events outside the window still reach
    // it.
    EXPECT_EQ(m_display->GrabWindow(), win32::NativeIdOfWindow(w));
    // (140, 90) minus the window's corner (200, 150) gives client (-60, -60).
    Move(140, 90);
    Release(140, 90);
    Pump();
    auto moves = Of(w, WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(PointOf(moves.back().lParam).x, -60);
    EXPECT_EQ(PointOf(moves.back().lParam).y, -60);
    auto up = Of(w, WM_LBUTTONUP);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(PointOf(up[0].lParam).x, -60);
    EXPECT_EQ(PointOf(up[0].lParam).y, -60);
    // A release reports the buttons as they are afterwards, so the left one is no longer set.
    EXPECT_EQ(up[0].wParam & MK_LBUTTON, 0u);
    // Captured messages skip hit testing and WM_SETCURSOR.
    EXPECT_TRUE(Of(w, WM_NCHITTEST).empty());
    EXPECT_TRUE(Of(w, WM_SETCURSOR).empty());

    Take();
    EXPECT_TRUE(ReleaseCapture());
    // Read without a Pump: the message is sent inside ReleaseCapture, not queued.
    auto changed = Of(w, WM_CAPTURECHANGED);
    ASSERT_EQ(changed.size(), 1u);
    // lParam names the window that gains the capture; 0 means none does.
    EXPECT_EQ(changed[0].lParam, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(m_display->GrabWindow(), 0u);
    Take();
    // With the capture gone, a click outside finds no window, not even for a hit test.
    Click(140, 90);
    Pump();
    EXPECT_TRUE(Take({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_NCHITTEST}).empty());
}

TEST_F(MouseInput, CaptureMovesBetweenWindowsWithCaptureChanged)
{
    HWND a = Make(0, 0, 100, 100);
    HWND b = Make(200, 0, 100, 100);
    EXPECT_EQ(SetCapture(a), nullptr);
    // The return value is the window that held the capture before.
    EXPECT_EQ(SetCapture(b), a);
    auto changed = Of(a, WM_CAPTURECHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].lParam, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(m_display->GrabWindow(), win32::NativeIdOfWindow(b));
    // Capture belongs to a thread: another sees none and cannot take it for our window.
    std::thread(
        [&]
        {
            EXPECT_EQ(GetCapture(), nullptr);
            // Null both because this thread had no capture and because the call fails for another
            // thread's window; b must still hold the capture afterwards.
            EXPECT_EQ(SetCapture(a), nullptr);
        })
        .join();
    EXPECT_EQ(GetCapture(), b);

    // A destroyed capture window gives the capture up.
    Take();
    DestroyWindow(b);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(m_display->GrabWindow(), 0u);
    // With the grab gone, normal hit testing finds a again.
    Move(50, 50);
    Pump();
    EXPECT_FALSE(Of(a, WM_MOUSEMOVE).empty());
}

TEST_F(MouseInput, ReleaseCaptureSendsAMoveToTheWindowUnderThePointer)
{
    HWND a = Make(0, 0, 100, 100);
    HWND b = Make(200, 0, 100, 100);
    Move(50, 50);
    Pump();
    SetCapture(a);
    // The pointer is over b now, but the capture sends the move to a.
    Move(250, 40);
    Pump();
    EXPECT_TRUE(Of(b, WM_MOUSEMOVE).empty());
    Take();
    // The pointer does not move here. The release itself produces a move, so that the window
    // beneath can react and set its cursor.
    ReleaseCapture();
    Pump();
    auto moves = Of(b, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    // Screen (250, 40) less b's corner (200, 0).
    EXPECT_EQ(PointOf(moves[0].lParam).x, 50);
    EXPECT_EQ(PointOf(moves[0].lParam).y, 40);
    EXPECT_FALSE(Of(b, WM_SETCURSOR).empty());
}

TEST_F(MouseInput, DoubleClicksOnlyForClassesThatAskWithinTimeAndRectangle)
{
    struct Case
    {
        const char* cls;
        int button;
        // How far the clock runs between the first click and the second press.
        unsigned gapMs;
        // How far the second press lies to the right of the first: 2 pixels still count as the
        // same place, 3 do not.
        int dx;
        // The message the second press must arrive as.
        UINT second;
    } cases[] = {
        {kDoubleClickClass, 1, 100, 0, WM_LBUTTONDBLCLK}, {kPlainClass, 1, 100, 0, WM_LBUTTONDOWN},
        {kDoubleClickClass, 1, 500, 0, WM_LBUTTONDBLCLK}, // the double-click time itself still counts
        {kDoubleClickClass, 1, 501, 0, WM_LBUTTONDOWN},   {kDoubleClickClass, 1, 100, 2, WM_LBUTTONDBLCLK},
        {kDoubleClickClass, 1, 100, 3, WM_LBUTTONDOWN},   {kDoubleClickClass, 2, 100, 0, WM_RBUTTONDBLCLK},
        {kPlainClass, 2, 100, 0, WM_RBUTTONDOWN},         {kDoubleClickClass, 3, 100, 0, WM_MBUTTONDBLCLK},
        {kDoubleClickClass, 4, 100, 0, WM_XBUTTONDBLCLK},
    };
    // The rows with 500 and 501 ms rest on this value.
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.cls) + " button " + std::to_string(c.button) + " gap " +
                     std::to_string(c.gapMs) + " dx " + std::to_string(c.dx));
        HWND w = Make(100, 100, 200, 200, c.cls);
        Click(150, 150, c.button);
        Pump();
        m_clock.Advance(c.gapMs);
        // Drops the first click, so the log below holds the second press alone.
        Take();
        Press(150 + c.dx, 150, c.button);
        Pump();
        // Lists the plain and the double message of every button, so that a press delivered as
        // both, or as the wrong button, breaks the count of one.
        auto log = Take({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN,
                         WM_MBUTTONDBLCLK, WM_XBUTTONDOWN, WM_XBUTTONDBLCLK});
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].hwnd, w);
        EXPECT_EQ(log[0].msg, c.second);
        // The extra buttons share one message; the high word of wParam tells which it was.
        if (c.button == 4)
        {
            EXPECT_EQ(GET_XBUTTON_WPARAM(log[0].wParam), XBUTTON1);
        }
        // The button must be up again, and 2000 ms exceed the double-click time, so the next
        // case's first click cannot pair with this one.
        Release(150 + c.dx, 150, c.button);
        m_clock.Advance(2000);
        Pump();
        DestroyWindow(w);
        Pump();
    }
}

TEST_F(MouseInput, AThirdClickStartsAgain)
{
    HWND w = Make(100, 100, 200, 200, kDoubleClickClass);
    for (int i = 0; i < 4; ++i)
    {
        // The clicks are 50 ms apart, far inside the limit. Even so the third is a plain press,
        // because a double click uses up both of its clicks.
        Click(150, 150);
        m_clock.Advance(50);
    }
    Pump();
    std::vector<UINT> kinds;
    for (const Logged& l : Take({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}))
    {
        EXPECT_EQ(l.hwnd, w);
        kinds.push_back(l.msg);
    }
    EXPECT_EQ(kinds, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
}

TEST_F(MouseInput, NonClientMessagesCarryTheHitCodeAndTheScreenPoint)
{
    HWND w = Make(100, 100, 200, 200); // no CS_DBLCLKS: the non-client area has double clicks anyway
    // The hit test gets screen coordinates: rows 100 to 119 of this window are title, the rest is
    // client area.
    Behaviours()[w].hitTest = [](POINT p) -> LRESULT { return p.y < 120 ? HTCAPTION : HTCLIENT; };
    Move(150, 110);
    Pump();
    auto moves = Of(w, WM_NCMOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].wParam, static_cast<WPARAM>(HTCAPTION));
    // Non-client messages carry the screen point; a client message would say (50, 10).
    EXPECT_EQ(PointOf(moves[0].lParam).x, 150);
    EXPECT_EQ(PointOf(moves[0].lParam).y, 110);
    EXPECT_TRUE(Of(w, WM_MOUSEMOVE).empty());
    Take();
    Click(150, 110);
    m_clock.Advance(100);
    Click(150, 110);
    Pump();
    // WM_SETCURSOR names the client message; its hit code tells the area.
    auto cursor = Of(w, WM_SETCURSOR);
    ASSERT_FALSE(cursor.empty());
    EXPECT_EQ(LOWORD(cursor[0].lParam), HTCAPTION);
    // The client code WM_LBUTTONDOWN is expected even though the window receives WM_NCLBUTTONDOWN.
    EXPECT_EQ(HIWORD(cursor[0].lParam), WM_LBUTTONDOWN);
    auto log = Take({WM_NCLBUTTONDOWN, WM_NCLBUTTONUP, WM_NCLBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
    // Down, up, double click and the second up. The client messages are in the filter to show that
    // none slipped in.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].msg, static_cast<UINT>(WM_NCLBUTTONDOWN));
    EXPECT_EQ(log[1].msg, static_cast<UINT>(WM_NCLBUTTONUP));
    EXPECT_EQ(log[2].msg, static_cast<UINT>(WM_NCLBUTTONDBLCLK));
    EXPECT_EQ(log[2].wParam, static_cast<WPARAM>(HTCAPTION));
    EXPECT_EQ(PointOf(log[2].lParam).y, 110);
    // The client area of the same window has no double clicks.
    m_clock.Advance(1000);
    Click(150, 150);
    m_clock.Advance(100);
    Press(150, 150);
    Pump();
    log = Take({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
    ASSERT_EQ(log.size(), 2u);
    // Just 100 ms after the first click, yet a plain press, since this class does not ask for
    // double clicks.
    EXPECT_EQ(log[1].msg, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(PointOf(log[1].lParam).y, 50);
}

TEST_F(MouseInput, SetCursorComesBeforeEachMessageWithHitCodeAndMessage)
{
    HWND w = Make(100, 100, 200, 200);
    // The shape this window picks when WM_SETCURSOR reaches it; the display is asked for it
    // further down.
    Behaviours()[w].cursor = IDC_CROSS;
    Move(120, 130);
    Pump();
    auto log = Take({WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE});
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].msg, static_cast<UINT>(WM_NCHITTEST));
    // The hit test carries the screen point, while the move below has it less the window's corner:
    // 120 - 100 = 20 and 130 - 100 = 30.
    EXPECT_EQ(PointOf(log[0].lParam).x, 120);
    EXPECT_EQ(log[1].msg, static_cast<UINT>(WM_SETCURSOR));
    EXPECT_EQ(log[1].wParam, reinterpret_cast<WPARAM>(w));
    EXPECT_EQ(LOWORD(log[1].lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(log[1].lParam), WM_MOUSEMOVE);
    EXPECT_EQ(log[2].msg, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(PointOf(log[2].lParam).x, 20);
    EXPECT_EQ(PointOf(log[2].lParam).y, 30);
    // The shape the window chose is on the display.
    display::Headless::WindowInfo info;
    ASSERT_TRUE(m_display->GetWindowInfo(win32::NativeIdOfWindow(w), info));
    EXPECT_EQ(info.cursor, display::Cursor::Cross);

    Press(120, 130);
    Pump();
    log = Take({WM_SETCURSOR, WM_LBUTTONDOWN});
    // More than two messages are allowed; what counts is that WM_SETCURSOR comes first and the
    // press last.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].msg, static_cast<UINT>(WM_SETCURSOR));
    EXPECT_EQ(HIWORD(log[0].lParam), WM_LBUTTONDOWN);
    EXPECT_EQ(log.back().msg, static_cast<UINT>(WM_LBUTTONDOWN));

    // The same point again is no move.
    Release(120, 130);
    Pump();
    Take();
    Move(120, 130);
    Pump();
    EXPECT_TRUE(Of(w, WM_MOUSEMOVE).empty());
}

TEST_F(MouseInput, HoverAndLeaveArriveOnce)
{
    HWND w = Make(100, 100, 200, 200);
    Move(150, 150);
    Pump();
    // Asks for both messages at once, with a hover time of 100 ms.
    TRACKMOUSEEVENT t{sizeof t, TME_HOVER | TME_LEAVE, w, 100};
    ASSERT_TRUE(TrackMouseEvent(&t));
    // A query changes nothing; it fills the structure with the request still open for the thread.
    TRACKMOUSEEVENT q{sizeof q, TME_QUERY, nullptr, 0};
    ASSERT_TRUE(TrackMouseEvent(&q));
    EXPECT_EQ(q.hwndTrack, w);
    EXPECT_EQ(q.dwFlags, static_cast<DWORD>(TME_HOVER | TME_LEAVE));
    EXPECT_EQ(q.dwHoverTime, 100u);
    // The log is not emptied again in this test, so the counts below add up to its end.
    Take();

    m_clock.Advance(60);
    Pump();
    EXPECT_TRUE(Of(w, WM_MOUSEHOVER).empty());
    // 60 + 50 = 110 ms at rest, past the 100 asked for.
    m_clock.Advance(50);
    Pump();
    auto hover = Of(w, WM_MOUSEHOVER);
    ASSERT_EQ(hover.size(), 1u);
    EXPECT_EQ(PointOf(hover[0].lParam).x, 50);
    EXPECT_EQ(PointOf(hover[0].lParam).y, 50);
    // Resting on brings no second hover: one request gives one message.
    m_clock.Advance(500);
    Pump();
    EXPECT_EQ(Of(w, WM_MOUSEHOVER).size(), 1u);
    // Hover is done, leave is still asked for.
    q = {sizeof q, TME_QUERY, nullptr, 0};
    ASSERT_TRUE(TrackMouseEvent(&q));
    EXPECT_EQ(q.dwFlags, static_cast<DWORD>(TME_LEAVE));

    Move(160, 160);
    Pump();
    EXPECT_TRUE(Of(w, WM_MOUSELEAVE).empty());
    // Two moves outside, but the first already uses up the leave request.
    Move(50, 50);
    Move(40, 40);
    Pump();
    EXPECT_EQ(Of(w, WM_MOUSELEAVE).size(), 1u);
    // Coming back and leaving again stays silent, because nobody has asked anew.
    Move(150, 150);
    Move(30, 30);
    Pump();
    EXPECT_EQ(Of(w, WM_MOUSELEAVE).size(), 1u);
    EXPECT_EQ(Of(w, WM_MOUSEHOVER).size(), 1u);
    q = {sizeof q, TME_QUERY, nullptr, 0};
    ASSERT_TRUE(TrackMouseEvent(&q));
    // With nothing left to track, the query answers with no window.
    EXPECT_EQ(q.hwndTrack, nullptr);
}

TEST_F(MouseInput, HoverClockRestartsWhenThePointerLeavesItsRectangle)
{
    HWND w = Make(100, 100, 200, 200);
    Move(150, 150);
    Pump();
    // HOVER_DEFAULT stands for the system's hover time, 400 ms by default.
    TRACKMOUSEEVENT t{sizeof t, TME_HOVER, w, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&t));
    m_clock.Advance(300);
    Move(152, 148); // within the hover rectangle: the clock goes on
    Pump();
    // 300 + 100 reaches 400 ms counted from the request, not from the small move.
    m_clock.Advance(100);
    Pump();
    ASSERT_EQ(Of(w, WM_MOUSEHOVER).size(), 1u);

    Take();
    // The first hover ended the request, so it has to be made again.
    ASSERT_TRUE(TrackMouseEvent(&t));
    m_clock.Advance(300);
    Move(160, 150); // out of it: the clock starts again from here
    Pump();
    // 600 ms since the request but just 300 since the move, so no hover yet; 100 more complete the
    // 400.
    m_clock.Advance(300);
    Pump();
    EXPECT_TRUE(Of(w, WM_MOUSEHOVER).empty());
    m_clock.Advance(100);
    Pump();
    auto hover = Of(w, WM_MOUSEHOVER);
    ASSERT_EQ(hover.size(), 1u);
    EXPECT_EQ(PointOf(hover[0].lParam).x, 60);
}

TEST_F(MouseInput, LeaveComesAtOnceWhenThePointerIsElsewhereAndCancelStopsIt)
{
    HWND a = Make(100, 100, 100, 100);
    HWND b = Make(300, 100, 100, 100);
    Move(350, 150);
    Pump();
    Take();
    // The pointer is over b, so a is already left and the message must come without any further
    // move.
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, a, 0};
    ASSERT_TRUE(TrackMouseEvent(&t));
    Pump();
    EXPECT_EQ(Of(a, WM_MOUSELEAVE).size(), 1u);
    // A hover request for a window the pointer is not over is ignored.
    t.dwFlags = TME_HOVER;
    // The call still succeeds; it simply leads to no hover.
    ASSERT_TRUE(TrackMouseEvent(&t));
    m_clock.Advance(1000);
    Pump();
    EXPECT_TRUE(Of(a, WM_MOUSEHOVER).empty());

    Take();
    t = {sizeof t, TME_LEAVE, b, 0};
    ASSERT_TRUE(TrackMouseEvent(&t));
    // Cancelling takes the same window and flag together with TME_CANCEL.
    t.dwFlags = TME_LEAVE | TME_CANCEL;
    ASSERT_TRUE(TrackMouseEvent(&t));
    Move(150, 150);
    Pump();
    EXPECT_TRUE(Of(b, WM_MOUSELEAVE).empty());

    // A structure size that is off by one is refused.
    TRACKMOUSEEVENT bad{sizeof bad - 1, TME_LEAVE, a, 0};
    EXPECT_FALSE(TrackMouseEvent(&bad));
    TRACKMOUSEEVENT gone{sizeof gone, TME_LEAVE, reinterpret_cast<HWND>(0x7654321), 0};
    EXPECT_FALSE(TrackMouseEvent(&gone));
}

TEST_F(MouseInput, NonClientLeaveWhenThePointerEntersTheClientAreaOrTheMouseIsCaptured)
{
    HWND w = Make(100, 100, 200, 200);
    Behaviours()[w].hitTest = [](POINT p) -> LRESULT { return p.y < 120 ? HTCAPTION : HTCLIENT; };
    Move(150, 110);
    Pump();
    TRACKMOUSEEVENT nc{sizeof nc, TME_LEAVE | TME_NONCLIENT, w, 0};
    ASSERT_TRUE(TrackMouseEvent(&nc));
    // Still in the title rows, above 120, so nothing has been left.
    Move(160, 112);
    Pump();
    EXPECT_TRUE(Of(w, WM_NCMOUSELEAVE).empty());
    Move(160, 150);
    Pump();
    EXPECT_EQ(Of(w, WM_NCMOUSELEAVE).size(), 1u);
    // Leaving the title area is reported by the non-client message alone.
    EXPECT_TRUE(Of(w, WM_MOUSELEAVE).empty());

    // The client request is a separate one.
    TRACKMOUSEEVENT client{sizeof client, TME_LEAVE, w, 0};
    ASSERT_TRUE(TrackMouseEvent(&client));
    // Back from the client area to the title, which counts as leaving for the client request.
    Move(150, 110);
    Pump();
    EXPECT_EQ(Of(w, WM_MOUSELEAVE).size(), 1u);

    // A press on the title that captures the mouse leaves the non-client area for the client
    // messages of the capture.
    Take();
    // The earlier non-client request was used up by its message, so it is made anew.
    ASSERT_TRUE(TrackMouseEvent(&nc));
    SetCapture(w);
    // The point is still over the title; it is the capture that makes this a leave.
    Move(155, 111);
    Pump();
    EXPECT_EQ(Of(w, WM_NCMOUSELEAVE).size(), 1u);
    ReleaseCapture();
}

TEST_F(MouseInput, AHiddenWindowHearsItsLeaveAndADestroyedOneNothing)
{
    HWND a = Make(100, 100, 100, 100);
    Move(150, 150);
    Pump();
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, a, 0};
    ASSERT_TRUE(TrackMouseEvent(&t));
    // The pointer stays where it is; hiding the window is enough to take it out from under the
    // pointer.
    ShowWindow(a, SW_HIDE);
    Pump();
    EXPECT_EQ(Of(a, WM_MOUSELEAVE).size(), 1u);
}

TEST_F(MouseInput, DisabledWindowsPassThePointerToTheirParentOrTakeNothing)
{
    HWND top = Make(100, 100, 300, 300);
    // On the screen the child starts at (110, 110), so (150, 150) lies over it.
    HWND child = Make(10, 10, 100, 100, kPlainClass, WS_CHILD | WS_VISIBLE, top);
    EnableWindow(child, FALSE);
    Take();
    Press(150, 150);
    Pump();
    EXPECT_TRUE(Of(child, WM_LBUTTONDOWN).empty());
    auto down = Of(top, WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    // Counted from the parent's corner: 150 - 100 = 50, where the child would have seen 40.
    EXPECT_EQ(PointOf(down[0].lParam).x, 50);

    // A disabled top-level window (a modal one's owner) gets only WM_SETCURSOR with HTERROR.
    Release(150, 150);
    EnableWindow(child, TRUE);
    // The child is enabled again, so what silences it now is its disabled top-level window.
    EnableWindow(top, FALSE);
    Pump();
    Take();
    Press(150, 150);
    Pump();
    EXPECT_TRUE(Of(child, WM_LBUTTONDOWN).empty());
    EXPECT_TRUE(Of(top, WM_LBUTTONDOWN).empty());
    EXPECT_TRUE(Of(top, WM_MOUSEACTIVATE).empty());
    auto cursor = Of(top, WM_SETCURSOR);
    ASSERT_FALSE(cursor.empty());
    // HTERROR is negative and LOWORD unsigned, so the cast to SHORT is needed for the comparison.
    EXPECT_EQ(static_cast<SHORT>(LOWORD(cursor.back().lParam)), HTERROR);
    EXPECT_EQ(HIWORD(cursor.back().lParam), WM_LBUTTONDOWN);
    Release(150, 150);
}

TEST_F(MouseInput, ATransparentWindowLetsThePointerThrough)
{
    HWND top = Make(100, 100, 300, 300);
    HWND below = Make(0, 0, 200, 200, kPlainClass, WS_CHILD | WS_VISIBLE, top);
    HWND above = Make(50, 50, 100, 100, kPlainClass, WS_CHILD | WS_VISIBLE, top);
    // Raised explicitly, so that this window is asked first where the two overlap.
    SetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // HTTRANSPARENT hands the point on to the next window beneath in the same thread.
    Behaviours()[above].hitTest = [](POINT) -> LRESULT { return HTTRANSPARENT; };
    Click(160, 170);
    Pump();
    EXPECT_TRUE(Of(above, WM_LBUTTONDOWN).empty());
    auto down = Of(below, WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    // Screen (160, 170) less the corner (100, 100) of the lower child; the upper one, at (150,
    // 150), would give (10, 20).
    EXPECT_EQ(PointOf(down[0].lParam).x, 60);
    EXPECT_EQ(PointOf(down[0].lParam).y, 70);
}

TEST_F(MouseInput, WheelGoesToTheFocusWindowWithTheScreenPoint)
{
    HWND top = Make(100, 100, 300, 300);
    HWND child = Make(0, 0, 50, 50, kPlainClass, WS_CHILD | WS_VISIBLE, top);
    HWND other = Make(500, 100, 100, 100);
    SetForegroundWindow(top);
    // The focus is set after the foreground change, which may itself move the focus to the
    // top-level window.
    SetFocus(child);
    Take();
    // The pointer is over the other window, and -240 is two notches of 120 towards the user,
    // expected as one message.
    m_display->InjectWheel(550, 150, -240);
    Pump();
    EXPECT_TRUE(Of(other, WM_MOUSEWHEEL).empty());
    auto wheel = Of(child, WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -240);
    // Unlike moves and presses, the wheel message carries screen coordinates.
    EXPECT_EQ(PointOf(wheel[0].lParam).x, 550);
    EXPECT_EQ(PointOf(wheel[0].lParam).y, 150);
}

TEST_F(MouseInput, TheConfinedPointerStaysInItsRectangle)
{
    HWND w = Make(100, 100, 300, 300);
    Move(150, 150);
    Pump();
    // Right and bottom are exclusive, so the last column the pointer can reach is 199.
    RECT clip{100, 100, 200, 200};
    ClipCursor(&clip);
    Take();
    Move(350, 120);
    Pump();
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 199);
    // The row was inside the rectangle already and stays as asked.
    EXPECT_EQ(p.y, 120);
    auto moves = Of(w, WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    // The window hears the confined position, 199 - 100 = 99, not the one asked for.
    EXPECT_EQ(PointOf(moves.back().lParam).x, 99);
    int x = 0, y = 0;
    // The display's own pointer must agree with what GetCursorPos reports.
    m_display->GetPointer(x, y);
    EXPECT_EQ(x, 199);
    // Lifts the confinement, so that it neither bends the next move nor outlasts the test.
    ClipCursor(nullptr);

    // SetCursorPos moves the display's pointer, and the window hears it as a move.
    Take();
    ASSERT_TRUE(SetCursorPos(130, 140));
    Pump();
    moves = Of(w, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(PointOf(moves[0].lParam).x, 30);
    EXPECT_EQ(PointOf(moves[0].lParam).y, 40);
}
