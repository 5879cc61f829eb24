// The up-down control: its range and position, the buddy edit showing the number, the arrows
// pressed and held (accelerating), the keys, and UDN_DELTAPOS answered by the parent.
#include "TestEnv.h"
#include "WindowTestSupport.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>

using namespace wndtest;

namespace
{

// Drives an up-down control with messages and injected mouse and key input, then checks what its
// parent hears and what the buddy edit shows. SetUp builds the windows and a parent handler that
// writes every UDN_DELTAPOS into m_log and lets m_answer decide the reply. The tests act through
// Click or key injection and compare the result with Log, which merges m_log with the recorded
// scroll messages. Log also empties both, so an expectation covers just what happened since the
// previous call.
class UpDowns : public WindowFixture
{
  protected:
    // A popup at (0, 0) with an edit 80 x 20 at (10, 10) and an up-down 16 wide right-aligned in it:
    // the arrows end up at x 74..90, the upper one over y 10..20.
    void SetUp() override
    {
        WindowFixture::SetUp();
        m_parent = Make(0, 0, 300, 200, WS_POPUP | WS_VISIBLE, nullptr, kWhiteClass);
        m_edit = Make(10, 10, 80, 20, WS_CHILD | WS_VISIBLE | WS_BORDER, m_parent, "Edit");
        // The edit has to be created right before the up-down, since UDS_AUTOBUDDY takes the
        // preceding window in z-order as buddy. The 0, 0 given here does not last: UDS_ALIGNRIGHT
        // puts the control at the buddy's right edge, 90 - 16 = 74, and narrows the edit to make
        // room.
        m_spin =
            Make(0, 0, 16, 20,
                 WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS,
                 m_parent, UPDOWN_CLASSA);
        SetHandler(m_parent,
                   [this](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT>
                   {
                       if (m != WM_NOTIFY)
                           return std::nullopt;
                       auto* nm = reinterpret_cast<NMUPDOWN*>(l);
                       EXPECT_EQ(nm->hdr.code, UDN_DELTAPOS);
                       EXPECT_EQ(nm->hdr.hwndFrom, m_spin);
                       // Written before m_answer runs, so the log holds the step the control
                       // proposed even when the answer then changes iDelta.
                       m_log.push_back("delta " + std::to_string(nm->iPos) + " " +
                                       std::to_string(nm->iDelta));
                       // Zero lets the step happen; a nonzero result refuses it.
                       if (m_answer)
                           return m_answer(nm);
                       return 0;
                   });
        // Drops the messages caused by creating the windows, so that a test's first Log starts
        // with its own actions.
        Pump();
        ClearRecords();
    }
    // The notifications in order: "delta pos step" and "scroll code pos".
    std::vector<std::string> Log()
    {
        std::vector<std::string> out;
        size_t d = 0;
        // The records give the order across both kinds of message, while the text of a WM_NOTIFY
        // comes from m_log, matched by count, because its structure is valid only during the
        // notification. A notification without a text shows as "?". In the scroll messages the low
        // word is the code, 4 for SB_THUMBPOSITION and 8 for SB_ENDSCROLL. The high word is a
        // 16-bit position, cast to SHORT so that 0xFFFF reads as -1.
        for (const Record& r : Of(m_parent, {WM_NOTIFY, WM_VSCROLL, WM_HSCROLL}))
            if (r.msg == WM_NOTIFY)
                out.push_back(d < m_log.size() ? m_log[d++] : "?");
            else
                out.push_back(std::string(r.msg == WM_VSCROLL ? "v" : "h") + " " +
                              std::to_string(LOWORD(r.wParam)) + " " +
                              std::to_string(static_cast<SHORT>(HIWORD(r.wParam))));
        m_log.clear();
        ClearRecords();
        return out;
    }
    std::string Text(HWND h) const
    {
        char text[64] = {};
        GetWindowTextA(h, text, sizeof text);
        return text;
    }
    void Click(int x, int y)
    {
        // Press and release are both injected before pumping, so the arrow is not held long enough
        // to repeat. The parent is a borderless popup at (0, 0), which makes its client
        // coordinates equal to screen coordinates.
        m_display->InjectButton(x, y, 1, true);
        m_display->InjectButton(x, y, 1, false);
        Pump();
    }
    HWND m_parent = nullptr, m_edit = nullptr, m_spin = nullptr;
    std::vector<std::string> m_log;
    std::function<LRESULT(NMUPDOWN*)> m_answer;
};

} // namespace

TEST_F(UpDowns, TheAutoBuddyGivesRoomAndShowsTheNumberWithSeparators)
{
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(m_spin, UDM_GETBUDDY, 0, 0)), m_edit);
    RECT e{}, s{};
    GetWindowRect(m_edit, &e);
    GetWindowRect(m_spin, &s);
    // 80 - 16 = 64: the buddy gave up exactly the width of the arrows.
    EXPECT_EQ(e.right - e.left, 64);
    EXPECT_EQ(s.left, 74);
    EXPECT_EQ(s.bottom - s.top, 20);
    // The documented starting range runs from 100 down to 0.
    EXPECT_EQ(SendMessageA(m_spin, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
    // The 32-bit message is needed, as 2000000 does not fit the 16-bit halves of UDM_SETRANGE.
    SendMessageA(m_spin, UDM_SETRANGE32, 0, 2000000);
    // UDM_SETPOS32 returns the previous position, here the initial 0.
    EXPECT_EQ(SendMessageA(m_spin, UDM_SETPOS32, 0, 1234567), 0);
    EXPECT_EQ(Text(m_edit), "1,234,567");
    // A position beyond the range is clamped to its nearer end.
    SendMessageA(m_spin, UDM_SETPOS32, 0, 5000000);
    EXPECT_EQ(Text(m_edit), "2,000,000");
    SendMessageA(m_spin, UDM_SETRANGE32, static_cast<WPARAM>(-5000), 5000);
    SendMessageA(m_spin, UDM_SETPOS32, 0, -1500);
    EXPECT_EQ(Text(m_edit), "-1,500");
    int lo = 0, hi = 0;
    SendMessageA(m_spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    EXPECT_EQ(lo, -5000);
    EXPECT_EQ(hi, 5000);
    // What the user types is read back; text that is no number in the range is an error.
    const struct
    {
        const char* text;
        int pos;
        BOOL error;
    } typed[] = {
        {"4,321", 4321, FALSE}, {"12", 12, FALSE}, {"abc", 12, TRUE}, {"99999", 12, TRUE}, {"", 12, TRUE}};
    // The order of the rows matters: a failed read returns the last good position, so the rows
    // after "12" expect 12. "99999" is a number but lies outside -5000..5000.
    for (const auto& t : typed)
    {
        SetWindowTextA(m_edit, t.text);
        // -1 is neither TRUE nor FALSE, so a control that never writes the flag fails the check.
        BOOL error = -1;
        EXPECT_EQ(SendMessageA(m_spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), t.pos) << t.text;
        EXPECT_EQ(error, t.error) << t.text;
    }
    HWND plain = Make(10, 100, 80, 20, WS_CHILD | WS_VISIBLE | WS_BORDER, m_parent, "Edit");
    // The last three arguments are upper end, lower end and position. With UDS_ALIGNLEFT the
    // control takes the buddy's left edge at 10 and the edit moves to 10 + 16 = 26.
    HWND spin = CreateUpDownControl(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ALIGNLEFT,
                                    0, 0, 16, 20, m_parent, 7, nullptr, plain, 20000, 0, 12345);
    m_windows.push_back(spin);
    EXPECT_EQ(Text(plain), "12345");
    GetWindowRect(spin, &s);
    EXPECT_EQ(s.left, 10);
    GetWindowRect(plain, &e);
    EXPECT_EQ(e.left, 26);
    // UDM_SETBASE returns the old base and rewrites the buddy at once: 12345 = 3 * 4096 + 57,
    // which is 0x3039.
    EXPECT_EQ(SendMessageA(spin, UDM_SETBASE, 16, 0), 10);
    EXPECT_EQ(Text(plain), "0x3039");
}

TEST_F(UpDowns, EachPressAsksTheParentThenTellsItAndTheParentMayChangeOrRefuse)
{
    SendMessageA(m_spin, UDM_SETRANGE32, 0, 10);
    SendMessageA(m_spin, UDM_SETPOS32, 0, 5);
    Click(80, 14); // upper arrow
    EXPECT_EQ(Log(), (std::vector<std::string>{"delta 5 1", "v 4 6", "v 8 6"}));
    Click(80, 26); // lower arrow
    EXPECT_EQ(Log(), (std::vector<std::string>{"delta 6 -1", "v 4 5", "v 8 5"}));
    EXPECT_EQ(Text(m_edit), "5");
    // The parent changes the step, then refuses it.
    m_answer = [](NMUPDOWN* nm) -> LRESULT
    {
        // The control applies the step found in the structure after the call: 5 + 3 = 8, although
        // it proposed 1.
        nm->iDelta = 3;
        return 0;
    };
    Click(80, 14);
    EXPECT_EQ(Log(), (std::vector<std::string>{"delta 5 1", "v 4 8", "v 8 8"}));
    // A refusal suppresses the position message, but releasing the button still sends the
    // end-scroll with the unchanged position.
    m_answer = [](NMUPDOWN*) -> LRESULT { return 1; };
    Click(80, 14);
    EXPECT_EQ(Log(), (std::vector<std::string>{"delta 8 1", "v 8 8"}));
    EXPECT_EQ(SendMessageA(m_spin, UDM_GETPOS32, 0, 0), 8);
    // At the end without wrapping: asked, but nothing moves; with wrapping it starts over.
    m_answer = nullptr;
    SendMessageA(m_spin, UDM_SETPOS32, 0, 10);
    Click(80, 14);
    EXPECT_EQ(Log(), (std::vector<std::string>{"delta 10 1", "v 8 10"}));
    SetWindowLongPtrA(m_spin, GWL_STYLE, GetWindowLongPtrA(m_spin, GWL_STYLE) | UDS_WRAP);
    Click(80, 14);
    EXPECT_EQ(Log(), (std::vector<std::string>{"delta 10 1", "v 4 0", "v 8 0"}));
    // A range running downward: up goes toward the upper end, lowering the number.
    SendMessageA(m_spin, UDM_SETRANGE32, 10, 0);
    SendMessageA(m_spin, UDM_SETPOS32, 0, 5);
    Click(80, 14);
    EXPECT_EQ(Log(), (std::vector<std::string>{"delta 5 -1", "v 4 4", "v 8 4"}));
}

TEST_F(UpDowns, ArrowKeysInTheBuddyStepTheNumber)
{
    SendMessageA(m_spin, UDM_SETRANGE32, 0, 100);
    SendMessageA(m_spin, UDM_SETPOS32, 0, 50);
    // Focus stays in the edit throughout; UDS_ARROWKEYS makes the up-down act on arrow keys that
    // arrive at its buddy.
    SetFocus(m_edit);
    m_display->InjectKey(VK_UP, true);
    m_display->InjectKey(VK_UP, true, {}, true); // the key's own repeat
    m_display->InjectKey(VK_UP, false);
    m_display->InjectKey(VK_DOWN, true);
    m_display->InjectKey(VK_DOWN, false);
    Pump();
    // Two key-downs give two steps but a single end-scroll, which comes with the key's release.
    EXPECT_EQ(Log(), (std::vector<std::string>{"delta 50 1", "v 4 51", "delta 51 1", "v 4 52", "v 8 52",
                                               "delta 52 -1", "v 4 51", "v 8 51"}));
    EXPECT_EQ(Text(m_edit), "51");
    EXPECT_EQ(GetFocus(), m_edit);
    // Once the up-down is gone the edit has its keys back.
    DestroyWindow(m_spin);
    m_display->InjectKey(VK_UP, true);
    m_display->InjectKey(VK_UP, false);
    Pump();
    EXPECT_TRUE(Log().empty());
}

TEST_F(UpDowns, AHeldArrowRepeatsAndSpeedsUpByTheAccelerationTable)
{
    SendMessageA(m_spin, UDM_SETRANGE32, 0, 100000);
    SendMessageA(m_spin, UDM_SETPOS32, 0, 0);
    // Pairs of seconds held and step: 1 from the start, 100 once the arrow has been down for a
    // second.
    UDACCEL accel[] = {{0, 1}, {1, 100}};
    EXPECT_TRUE(SendMessageA(m_spin, UDM_SETACCEL, 2, reinterpret_cast<LPARAM>(accel)));
    // An empty table is refused.
    EXPECT_FALSE(SendMessageA(m_spin, UDM_SETACCEL, 0, reinterpret_cast<LPARAM>(accel)));
    UDACCEL back[1]{};
    // The return value is the full number of entries, 2, even though the buffer has room for one.
    EXPECT_EQ(SendMessageA(m_spin, UDM_GETACCEL, 1, reinterpret_cast<LPARAM>(back)), 2);
    EXPECT_EQ(back[0].nInc, 1u);
    m_display->InjectButton(80, 14, 1, true);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    // The repeats arrive through the message queue, so the loop must keep pumping while the button
    // is down.
    while (std::chrono::steady_clock::now() < end)
    {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_display->InjectButton(80, 14, 1, false);
    Pump();
    std::vector<int> deltas;
    for (const std::string& line : Log())
        if (line.rfind("delta", 0) == 0)
            deltas.push_back(std::stoi(line.substr(line.rfind(' ') + 1)));
    // The first step at once, none during the first delay, then repeats: ones for a second, hundreds after.
    ASSERT_GE(deltas.size(), 8u);
    // The bounds are loose because the repeat count depends on timing. The assertion on at least 8
    // steps also protects the access to deltas[5].
    EXPECT_LE(deltas.size(), 13u);
    EXPECT_EQ(deltas.front(), 1);
    EXPECT_EQ(deltas[5], 1);
    EXPECT_EQ(deltas.back(), 100);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(UpDowns, AnUpDownDestroyedByItsParentInTheNotificationIsLeftAlone)
{
    m_answer = [this](NMUPDOWN*) -> LRESULT
    {
        DestroyWindow(m_spin);
        return 0;
    };
    Click(80, 14);
    EXPECT_FALSE(IsWindow(m_spin));
    EXPECT_EQ(GetCapture(), nullptr);
    // The step is -1 because the range is still the initial one, running from 100 down to 0, where
    // up lowers the number. No scroll message follows, since the control no longer exists when the
    // notification returns.
    EXPECT_EQ(Log(), (std::vector<std::string>{"delta 0 -1"}));
    // Saves a picture for viewing when the variable names a directory; nothing in here is checked.
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
    {
        HWND e = Make(10, 60, 60, 20, WS_CHILD | WS_VISIBLE | WS_BORDER, m_parent, "Edit");
        CreateUpDownControl(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 16, 20, m_parent,
                            8, nullptr, e, 5000, 0, 1234);
        HWND h = Make(100, 60, 32, 16, WS_CHILD | WS_VISIBLE | UDS_HORZ, m_parent, UPDOWN_CLASSA);
        m_windows.push_back(h);
        Pump();
        win32::SaveWindowPng(m_parent, std::string(dir) + "/updown.png");
    }
}

TEST_F(UpDowns, AHorizontalPairStepsUpOnTheRightHalfAndTellsWithHScroll)
{
    HWND h =
        Make(100, 100, 32, 16, WS_CHILD | WS_VISIBLE | UDS_HORZ | UDS_ARROWKEYS, m_parent, UPDOWN_CLASSA);
    m_windows.push_back(h);
    SendMessageA(h, UDM_SETRANGE32, 0, 10);
    SendMessageA(h, UDM_SETPOS32, 0, 5);
    std::vector<std::pair<UINT, WORD>> heard;
    SetHandler(m_parent,
               [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT>
               {
                   // For scroll messages from a control lParam is its handle, which keeps out
                   // anything sent by m_spin.
                   if ((m == WM_HSCROLL || m == WM_VSCROLL) && reinterpret_cast<HWND>(l) == h)
                       heard.emplace_back(m, HIWORD(w));
                   return std::nullopt;
               });
    // The control spans x 100..132, so its halves meet at 116.
    Click(124, 108); // right half
    Click(104, 108); // left half
    Click(104, 108);
    // Without a buddy the control itself needs the focus to get the arrow keys.
    SetFocus(h);
    m_display->InjectKey(VK_RIGHT, true);
    m_display->InjectKey(VK_RIGHT, false);
    Pump();
    // Four actions with two messages apiece, a position and an end-scroll: 5 goes to 6, 5, 4 and
    // back to 5.
    EXPECT_EQ(heard, (std::vector<std::pair<UINT, WORD>>{{WM_HSCROLL, 6},
                                                         {WM_HSCROLL, 6},
                                                         {WM_HSCROLL, 5},
                                                         {WM_HSCROLL, 5},
                                                         {WM_HSCROLL, 4},
                                                         {WM_HSCROLL, 4},
                                                         {WM_HSCROLL, 5},
                                                         {WM_HSCROLL, 5}}));
    EXPECT_EQ(SendMessageA(h, UDM_GETPOS32, 0, 0), 5);
    EXPECT_EQ(SendMessageA(h, UDM_GETPOS, 0, 0), MAKELONG(5, 0)); // no buddy: never an error
}
