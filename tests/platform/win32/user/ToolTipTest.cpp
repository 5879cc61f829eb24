// The "tooltips_class32" control on the headless display: tips showing after the initial delay and
// leaving after the autopop delay under the test's clock, tools by rectangle (subclassed) and by
// window (relayed), texts asked of the tool's window, tracking tips, multi-line text and a popup that
// never takes activation or focus.
#include "NotifyTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

using namespace notifytest;

namespace
{

// Each test starts with one tooltip window owned by m_parent and fixed delays. A test adds a tool,
// moves the mouse over it (through the parent's own messages or a relayed one), lets m_clock run
// with Wait, then reads visibility with Shown and the tip's notifications with TipCodes. Nothing
// here sleeps, so the times in the tests are exact.
class ToolTipTest : public NotifyFixture
{
  protected:
    void SetUp() override
    {
        NotifyFixture::SetUp();
        // Besides recording, this answers the tip's question for text. NMTTDISPINFOA::szText holds
        // 80 characters, so m_text has to stay under that with its terminator. The flags are kept
        // as the value so that a test can see how the tool was identified.
        m_decode = [this](NMHDR* nm)
        {
            Notice n{nullptr, 0, int(nm->idFrom), 0};
            if (nm->code == TTN_GETDISPINFOA)
            {
                auto* info = reinterpret_cast<NMTTDISPINFOA*>(nm);
                n.value = int(info->uFlags);
                std::strcpy(info->szText, m_text.c_str());
            }
            return n;
        };
        m_tip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, 0, 0, 0, 0, 0, m_parent, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(m_tip, nullptr);
        // Fixed delays make the waits below independent of the system's double-click time: 499 ms
        // is too early for a tip, 501 is enough.
        SendMessageA(m_tip, TTM_SETDELAYTIME, TTDT_INITIAL, 500);
        SendMessageA(m_tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 3000);
        SendMessageA(m_tip, TTM_SETDELAYTIME, TTDT_RESHOW, 100);
    }
    // With the default TTF_SUBCLASS the tip hooks m_parent's window procedure and sees its mouse
    // messages by itself; other tools need RelayMove. The rectangle is in m_parent's client
    // coordinates, and the pair of hwnd and id names the tool in later messages.
    void AddRectTool(UINT_PTR id, RECT rc, LPSTR text, UINT flags = TTF_SUBCLASS)
    {
        TOOLINFOA ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = flags;
        ti.hwnd = m_parent;
        ti.uId = id;
        ti.rect = rc;
        ti.lpszText = text;
        ASSERT_TRUE(SendMessageA(m_tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
    }
    void Wait(int ms)
    {
        // The clock moves first and the pump follows, so that timers which fell due in the step
        // are delivered before the caller looks.
        m_clock.Advance(uint64_t(ms));
        Pump();
    }
    bool Shown() { return IsWindowVisible(m_tip) != FALSE; }
    // Returns the tip's codes since the last call and then empties the whole list, notices from
    // other windows included. A tip that shows and later pops therefore gives TTN_SHOW on one call
    // and TTN_POP alone on the next.
    std::vector<UINT> TipCodes()
    {
        std::vector<UINT> out;
        for (const Notice& n : m_notices)
            if (n.from == m_tip)
                out.push_back(n.code);
        m_notices.clear();
        return out;
    }
    // Hands the tip a mouse move as a message loop would. The coordinates are client coordinates
    // of hwnd; the tip finds the tool from that window and point, and a window that is no tool
    // counts as having left the old one.
    void RelayMove(HWND hwnd, int x, int y)
    {
        MSG m{};
        m.hwnd = hwnd;
        m.message = WM_MOUSEMOVE;
        m.lParam = MAKELPARAM(x, y);
        SendMessageA(m_tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    }

    HWND m_tip = nullptr;
    std::string m_text = "Asked for";
};

TEST_F(ToolTipTest, ShowsAfterTheInitialDelayAndLeavesAfterTheAutopopDelay)
{
    char text[] = "Rectangle tool";
    AddRectTool(1, RECT{20, 20, 120, 60}, text);
    ClientMove(m_parent, 40, 30);
    // One millisecond short of the 500 set in SetUp; the Wait(2) further down brings the total to
    // 501.
    Wait(499);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(TipCodes(), std::vector<UINT>{});
    Wait(2);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(TipCodes(), std::vector<UINT>{TTN_SHOW});
    // Below the pointer, near it.
    RECT rc{};
    GetWindowRect(m_tip, &rc);
    POINT pointer{40, 30};
    ClientToScreen(m_parent, &pointer);
    EXPECT_GT(rc.top, pointer.y);
    EXPECT_LT(rc.top, pointer.y + 40);
    EXPECT_GT(rc.right - rc.left, 40);
    // Eight bytes hold seven characters and the terminator, so "Rectangle tool" comes back as
    // "Rectang" and the message answers 7, the length copied.
    char buffer[8];
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = m_parent;
    ti.uId = 1;
    ti.lpszText = buffer;
    EXPECT_EQ(SendMessageA(m_tip, TTM_GETTEXTA, sizeof buffer, reinterpret_cast<LPARAM>(&ti)), 7);
    EXPECT_STREQ(buffer, "Rectang");

    // Counted from the pump that showed the tip: 2999 ms stay inside the 3000 of the autopop
    // delay, and two more pass it.
    Wait(2999);
    EXPECT_TRUE(Shown());
    Wait(2);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(TipCodes(), std::vector<UINT>{TTN_POP});
}

TEST_F(ToolTipTest, LeavingTheToolOrPressingAButtonTakesTheTipAway)
{
    char text[] = "Tool";
    AddRectTool(1, RECT{20, 20, 120, 60}, text);
    ClientMove(m_parent, 40, 30);
    Wait(600);
    ASSERT_TRUE(Shown());
    ClientMove(m_parent, 200, 200);
    // No Wait comes before this check: leaving the rectangle hides the tip without the clock
    // moving.
    EXPECT_FALSE(Shown());
    EXPECT_EQ(TipCodes(), (std::vector<UINT>{TTN_SHOW, TTN_POP}));

    // Pressed on the tool: hidden, and no tip comes back while the mouse stays.
    ClientMove(m_parent, 50, 30);
    Wait(600);
    ASSERT_TRUE(Shown());
    ClientPress(m_parent, 50, 30, true);
    EXPECT_FALSE(Shown());
    ClientPress(m_parent, 50, 30, false);
    ClientMove(m_parent, 52, 31);
    // (52, 31) is still inside the rectangle and 1000 ms is twice the initial delay, so without
    // the press a tip would be up by now.
    Wait(1000);
    EXPECT_FALSE(Shown());

    // Switched off: nothing shows.
    ClientMove(m_parent, 200, 200);
    // The pointer has just left the tool, which ends the effect of the earlier press. The missing
    // tip below is then due to TTM_ACTIVATE alone.
    SendMessageA(m_tip, TTM_ACTIVATE, FALSE, 0);
    ClientMove(m_parent, 40, 30);
    Wait(1000);
    EXPECT_FALSE(Shown());
}

TEST_F(ToolTipTest, WindowToolsRelayedAskTheirTextOfTheOwner)
{
    HWND child = Make(30, 150, 80, 30, inputtest::kPlainClass, WS_CHILD | WS_VISIBLE, m_parent);
    // An ordinary control id, set to differ from the handle: the notifications must carry the
    // tool's uId, here the child's handle, and not 44.
    SetWindowLongPtrA(child, GWLP_ID, 44);
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    // With TTF_IDISHWND the uId is a window handle and the whole window is the tool, so no
    // rectangle is filled in. ti.hwnd is the window that gets the notifications. TTF_SUBCLASS is
    // absent, hence the relayed moves.
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = m_parent;
    ti.uId = reinterpret_cast<UINT_PTR>(child);
    ti.lpszText = LPSTR_TEXTCALLBACKA;
    ASSERT_TRUE(SendMessageA(m_tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_FALSE(SendMessageA(m_tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti))); // the same tool twice

    TTHITTESTINFOA hit{};
    hit.hwnd = child;
    hit.pt = POINT{5, 5};
    hit.ti.cbSize = sizeof hit.ti;
    ASSERT_TRUE(SendMessageA(m_tip, TTM_HITTESTA, 0, reinterpret_cast<LPARAM>(&hit)));
    EXPECT_EQ(hit.ti.uId, ti.uId);
    // The same point, now in the parent's client area. The parent owns the tool but is not one
    // itself, so nothing is hit.
    hit.hwnd = m_parent;
    EXPECT_FALSE(SendMessageA(m_tip, TTM_HITTESTA, 0, reinterpret_cast<LPARAM>(&hit)));

    RelayMove(child, 10, 10);
    Wait(501);
    ASSERT_TRUE(Shown());
    // The text has to be known before the tip can be shown, so the question comes first.
    // TTN_NEEDTEXTA is the same code as the TTN_GETDISPINFOA answered in SetUp.
    ASSERT_EQ(m_notices.size(), 2u);
    EXPECT_EQ(m_notices[0].code, TTN_NEEDTEXTA);
    EXPECT_EQ(m_notices[0].item, int(reinterpret_cast<UINT_PTR>(child)));
    EXPECT_TRUE(m_notices[0].value & TTF_IDISHWND);
    EXPECT_EQ(m_notices[1].code, TTN_SHOW);
    m_notices.clear();

    // No text given: no tip.
    RelayMove(m_parent, 200, 200);
    EXPECT_FALSE(Shown());
    m_text.clear();
    RelayMove(child, 12, 10);
    Wait(1000);
    EXPECT_FALSE(Shown());
}

TEST_F(ToolTipTest, ATrackingTipFollowsThePositionGiven)
{
    char text[] = "Tracked";
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    // TTF_TRACK leaves showing and moving to messages instead of the mouse. TTF_ABSOLUTE places
    // the corner exactly at the point given, which is why the checks can demand equality.
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    ti.hwnd = m_parent;
    ti.uId = 9;
    ti.lpszText = text;
    ASSERT_TRUE(SendMessageA(m_tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
    SendMessageA(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(100, 120));
    SendMessageA(m_tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    ASSERT_TRUE(Shown()); // at once, no delay
    RECT rc{};
    GetWindowRect(m_tip, &rc);
    EXPECT_EQ(rc.left, 100);
    EXPECT_EQ(rc.top, 120);
    SendMessageA(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(150, 60));
    GetWindowRect(m_tip, &rc);
    EXPECT_EQ(rc.left, 150);
    EXPECT_EQ(rc.top, 60);
    Wait(60000); // no autopop for a tracking tip
    EXPECT_TRUE(Shown());
    SendMessageA(m_tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    EXPECT_FALSE(Shown());
    // One show and one pop for the whole life of the tip: the second TTM_TRACKPOSITION moved it
    // without another TTN_SHOW.
    EXPECT_EQ(TipCodes(), (std::vector<UINT>{TTN_SHOW, TTN_POP}));
}

TEST_F(ToolTipTest, TheTipNeverTakesActivationOrFocus)
{
    HWND edit = Make(20, 200, 100, 20, inputtest::kPlainClass, WS_CHILD | WS_VISIBLE, m_parent);
    SetFocus(edit);
    Pump();
    char text[] = "Tool";
    AddRectTool(1, RECT{20, 20, 120, 60}, text);
    ClientMove(m_parent, 40, 30);
    Wait(600);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(GetActiveWindow(), m_parent);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_TRUE(GetWindowLongA(m_tip, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SendMessageA(m_tip, TTM_POP, 0, 0);
    EXPECT_FALSE(Shown());
    // A press on the tip goes through it to the window beneath, which takes the tip away.
    ClientMove(m_parent, 200, 200);
    // Coming in again from outside the rectangle starts a new initial delay after TTM_POP.
    ClientMove(m_parent, 40, 30);
    Wait(600);
    ASSERT_TRUE(Shown());
    RECT rc{};
    GetWindowRect(m_tip, &rc);
    Press(rc.left + 3, rc.top + 3);
    Release(rc.left + 3, rc.top + 3);
    Pump();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(GetActiveWindow(), m_parent);
}

TEST_F(ToolTipTest, MultiLineTipsWrapAtTheMaximumWidth)
{
    char text[] = "A tip long enough to wrap over several lines";
    AddRectTool(1, RECT{20, 20, 120, 60}, text);
    ClientMove(m_parent, 40, 30);
    Wait(600);
    ASSERT_TRUE(Shown());
    RECT single{};
    GetWindowRect(m_tip, &single);
    SendMessageA(m_tip, TTM_POP, 0, 0);

    // The message answers the previous width; -1 stands for no limit, which is why the first tip
    // was a single line.
    EXPECT_EQ(SendMessageA(m_tip, TTM_SETMAXTIPWIDTH, 0, 100), -1);
    ClientMove(m_parent, 200, 200);
    ClientMove(m_parent, 40, 30);
    Wait(600);
    ASSERT_TRUE(Shown());
    RECT multi{};
    GetWindowRect(m_tip, &multi);
    EXPECT_LE(multi.right - multi.left, 100);
    // Doubling the single height counts its margins and frame twice, and the 8 allows for that. A
    // single tip 18 pixels high asks for at least 28.
    EXPECT_GE(multi.bottom - multi.top, 2 * (single.bottom - single.top) - 8);

    raster::OwnedSurface shot = win32::ReadWindowPixels(m_tip);
    SaveShot(shot, "tooltip-multiline.png");
    EXPECT_EQ(Pixel(shot, 2, 2), Rgb(GetSysColor(COLOR_INFOBK)));
    EXPECT_EQ(Pixel(shot, 0, 0), Rgb(GetSysColor(COLOR_INFOTEXT))); // the frame
    int ink = 0;
    // The frame has the same colour as the text, so the outer two pixels are left out and what is
    // counted is lettering.
    for (int y = 2; y < shot.height - 2; ++y)
        for (int x = 2; x < shot.width - 2; ++x)
            ink += Pixel(shot, x, y) == Rgb(GetSysColor(COLOR_INFOTEXT));
    EXPECT_GT(ink, 50);
}

TEST_F(ToolTipTest, DelaysDefaultFromTheDoubleClickTime)
{
    // A second tip is needed because SetUp has already overwritten the delays of m_tip. With a
    // double-click time of 500 ms the defaults are 500, 5000 and 100.
    HWND tip =
        CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, 0, 0, 0, 0, 0, m_parent, nullptr, nullptr, nullptr);
    const int base = int(GetDoubleClickTime());
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), base);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), base * 10);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), base / 5);
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 200);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2000);
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 70);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 70);
    // -1 brings back the default for this one delay. The default now comes from the automatic 200
    // set above, neither from the 70 nor from the double-click time.
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, -1);
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 200);
    DestroyWindow(tip);
}

TEST_F(ToolTipTest, ASubclassedWindowGetsItsProcedureBack)
{
    const LONG_PTR own = GetWindowLongPtrA(m_parent, GWLP_WNDPROC);
    char text[] = "Tool";
    AddRectTool(1, RECT{20, 20, 120, 60}, text);
    EXPECT_NE(GetWindowLongPtrA(m_parent, GWLP_WNDPROC), own);
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = m_parent;
    ti.uId = 1;
    // Window and id are enough to find the tool. It was the last one subclassing m_parent, so the
    // procedure goes back.
    SendMessageA(m_tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    EXPECT_EQ(GetWindowLongPtrA(m_parent, GWLP_WNDPROC), own);
    AddRectTool(1, RECT{20, 20, 120, 60}, text);
    // The tool is still registered this time. The dying tip has to undo the hook itself, or
    // m_parent would go on calling into a window that is gone.
    DestroyWindow(m_tip);
    EXPECT_EQ(GetWindowLongPtrA(m_parent, GWLP_WNDPROC), own);
}

} // namespace
