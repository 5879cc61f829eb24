// The up-down control: two arrows stepping a position inside a range, faster the longer an arrow
// is held, asking the parent first (UDN_DELTAPOS) and telling it after (WM_VSCROLL / WM_HSCROLL);
// its buddy window may show the number and lend it the arrow keys.
#include "controls/updown.h"

#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/notify.h"
#include "controls/paintclient.h"
#include "windows.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr UINT_PTR kRepeatTimer = 1;
// The first step comes with the press, the next after 400 ms, and later ones every 100 ms while
// the button is held.
constexpr UINT kFirstRepeat = 400, kRepeat = 100; // milliseconds
// Both properties are set on the buddy window. The stored old procedure also serves as the mark
// that the buddy is hooked.
constexpr const char* kOwnerProp = "UpDownOwner";
constexpr const char* kOldProcProp = "UpDownProc";

// Names the direction of the step, not the place on the screen: in a horizontal control the right
// arrow is Up.
enum class Arrow
{
    None,
    Up,
    Down
};

struct State
{
    // Either end may be the larger number, so code that compares with the range takes the minimum
    // and maximum of the two first.
    int low = 100, high = 0; // the documented start: up counts down
    int pos = 0;
    int base = 10;
    // Pairs of seconds held and step size: 1 at first, 5 from two seconds on, 20 from five.
    std::vector<UDACCEL> accel{{0, 1}, {2, 5}, {5, 20}};
    HWND buddy = nullptr;
    Arrow pressed = Arrow::None;
    // Tells which input began the press, so that a mouse release does not end a key's press, nor a
    // key release the mouse's.
    bool byKey = false;
    Clock::time_point since{};
};

State* StateOf(HWND hwnd)
{
    return win32::controls::ControlState<State>(hwnd);
}

DWORD StyleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
}

// Takes 64 bits so that a position plus a large step arrives here without overflow. With the range
// 100 to 0, a value of 150 becomes 100.
int Clamp(const State& s, int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, std::min(s.low, s.high), std::max(s.low, s.high)));
}

std::string Format(int value, int base, bool thousands)
{
    char digits[32];
    if (base == 16)
    {
        // Hexadecimal has at least four digits and no grouping; 255 gives 0x00FF. A negative value
        // shows as its unsigned 32-bit pattern.
        std::snprintf(digits, sizeof digits, "0x%04X", static_cast<unsigned>(value));
        return digits;
    }
    std::snprintf(digits, sizeof digits, "%d", value);
    if (!thousands)
        return digits;
    // Digits in groups of three from the right, the sign kept in front.
    const std::string_view all = digits;
    const size_t first = all[0] == '-' ? 1 : 0;
    std::string text(all.substr(0, first));
    const size_t count = all.size() - first;
    for (size_t i = 0; i < count; ++i)
    {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one before
        // the 2 and one before the 5. The test on i stops 123 from starting with a comma.
        if (i > 0 && (count - i) % 3 == 0)
            text += ',';
        text += all[first + i];
    }
    return text;
}

// The number the buddy shows; false when it shows something else.
bool Parse(const std::string& text, int base, int& value)
{
    // Dropping commas and spaces lets grouped text made by Format be read back: "1,234" becomes
    // 1234.
    std::string digits;
    for (char c : text)
        if (c != ',' && c != ' ')
            digits += c;
    if (digits.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(digits.c_str(), &end, base == 16 ? 16 : 10);
    // Refuses overflow, trailing characters such as the "a" in "12a", and numbers beyond 32 bits.
    // The caller's value is then left untouched.
    if (errno || *end || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

bool BuddyIsInt(HWND hwnd, const State& s)
{
    return (StyleOf(hwnd) & UDS_SETBUDDYINT) && s.buddy && IsWindow(s.buddy);
}

// Setting the text runs the buddy's window procedure and whatever that sets off, so Step checks
// afterwards that the control still exists.
void ShowInBuddy(HWND hwnd, const State& s)
{
    if (BuddyIsInt(hwnd, s))
        SetWindowTextA(s.buddy, Format(s.pos, s.base, !(StyleOf(hwnd) & UDS_NOTHOUSANDS)).c_str());
}

// Takes the buddy's number as the position when it holds one inside the range; false otherwise.
bool ReadBuddy(HWND hwnd, State& s)
{
    // Without a buddy that shows the number there is nothing to disagree with, so the stored
    // position stands and this counts as success.
    if (!BuddyIsInt(hwnd, s))
        return true;
    char text[64] = {};
    GetWindowTextA(s.buddy, text, sizeof text);
    int value = 0;
    // A number outside the range is refused, not clamped, and the last good position is kept.
    if (!Parse(text, s.base, value) || value != Clamp(s, value))
        return false;
    s.pos = value;
    return true;
}

// Stands in front of the buddy's own procedure: up and down keys go to the up-down control and are
// swallowed, other messages go on to the old procedure. Once the owner window is gone, the keys
// reach the buddy as usual.
LRESULT CALLBACK BuddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND owner = reinterpret_cast<HWND>(GetPropA(hwnd, kOwnerProp));
    auto old = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kOldProcProp));
    if (!old)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    if ((msg == WM_KEYDOWN || msg == WM_KEYUP) && (wParam == VK_UP || wParam == VK_DOWN) && owner &&
        IsWindow(owner))
    {
        SendMessageA(owner, msg, wParam, lParam);
        return 0;
    }
    // The old procedure was read into a local above, so this last message can still be passed to
    // it after the properties are removed.
    if (msg == WM_NCDESTROY)
    {
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        RemovePropA(hwnd, kOwnerProp);
        RemovePropA(hwnd, kOldProcProp);
    }
    return CallWindowProcA(old, hwnd, msg, wParam, lParam);
}

// Does nothing for a null, destroyed or unhooked buddy, so callers need not know whether the arrow
// keys were ever taken over.
void Unhook(HWND buddy)
{
    if (!buddy || !IsWindow(buddy))
        return;
    if (auto old = reinterpret_cast<WNDPROC>(GetPropA(buddy, kOldProcProp)))
    {
        SetWindowLongPtrA(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        RemovePropA(buddy, kOwnerProp);
        RemovePropA(buddy, kOldProcProp);
    }
}

// With an alignment style the arrows take their width from the buddy's side, at the buddy's height.
void Align(HWND hwnd, HWND buddy)
{
    const DWORD style = StyleOf(hwnd);
    HWND parent = GetParent(hwnd);
    // The positions below are in the parent's client coordinates, so both windows must have the
    // same parent.
    if (!(style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT)) || !parent || GetParent(buddy) != parent)
        return;
    RECT b{}, me{};
    GetWindowRect(buddy, &b);
    GetWindowRect(hwnd, &me);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
    // Capped at the buddy's width, so the width left for the buddy cannot become negative.
    const int w = std::min<int>(me.right - me.left, b.right - b.left);
    const int h = b.bottom - b.top;
    if (style & UDS_ALIGNRIGHT)
    {
        // With a buddy from 10 to 110 and arrows 16 wide, the buddy shrinks to 84 and the arrows
        // go to x = 94. On the left side the arrows would go to 10 and the buddy to 26.
        SetWindowPos(buddy, nullptr, 0, 0, b.right - b.left - w, h,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(hwnd, nullptr, b.right - w, b.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    else
    {
        SetWindowPos(buddy, nullptr, b.left + w, b.top, b.right - b.left - w, h,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(hwnd, nullptr, b.left, b.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Answers the previous buddy. That one is unhooked first, even if the new handle turns out to be
// null, no window or the control itself, which all leave the control without a buddy.
HWND SetBuddy(HWND hwnd, State& s, HWND buddy)
{
    HWND old = s.buddy;
    Unhook(old);
    s.buddy = buddy && IsWindow(buddy) && buddy != hwnd ? buddy : nullptr;
    if (!s.buddy)
        return old;
    Align(hwnd, s.buddy);
    // A window that is already hooked is not hooked again: the second time BuddyProc would be
    // stored as the old procedure and would call itself without end.
    if ((StyleOf(hwnd) & UDS_ARROWKEYS) && !GetPropA(s.buddy, kOldProcProp))
    {
        SetPropA(s.buddy, kOwnerProp, reinterpret_cast<HANDLE>(hwnd));
        SetPropA(s.buddy, kOldProcProp,
                 reinterpret_cast<HANDLE>(
                     SetWindowLongPtrA(s.buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BuddyProc))));
    }
    return old;
}

// The last entry whose time has been reached wins, so the table is expected in rising order of
// seconds. With the starting table, 3 seconds held gives 5. The first entry applies even before
// its time.
UINT Increment(const State& s)
{
    const auto held = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - s.since).count();
    UINT inc = s.accel.empty() ? 1 : s.accel.front().nInc;
    for (const UDACCEL& a : s.accel)
        if (static_cast<long long>(a.nSec) <= held)
            inc = a.nInc;
    return inc;
}

// One step of the pressed arrow; false when the control did not live through it.
bool Step(HWND hwnd, Arrow arrow)
{
    State* s = StateOf(hwnd);
    if (!s)
        return false;
    // Starts from what the user typed into the buddy. If that cannot be used, the step starts from
    // the stored position.
    ReadBuddy(hwnd, *s);
    // "Up" goes toward the upper end, whichever way the range runs.
    const int sign = (arrow == Arrow::Up) == (s->high >= s->low) ? 1 : -1;
    NMUPDOWN nm{};
    nm.iPos = s->pos;
    // With the starting range of 100 down to 0, the up arrow has sign -1, so its delta is negative
    // and moves toward 0.
    nm.iDelta = sign * static_cast<int>(Increment(*s));
    // The parent can refuse the step with a nonzero answer or change nm.iDelta, which is read
    // again below. It can also destroy the control, so the state is fetched anew before use.
    const LRESULT refused = win32::controls::SendNotify(hwnd, UDN_DELTAPOS, &nm.hdr);
    if (!IsWindow(hwnd) || !(s = StateOf(hwnd)))
        return false;
    if (refused)
        return true;
    // Read after the notification, so a range changed by the parent's handler counts for this
    // step.
    const int lo = std::min(s->low, s->high), hi = std::max(s->low, s->high);
    int64_t next = static_cast<int64_t>(s->pos) + nm.iDelta;
    // Wrapping lands on the opposite end and does not carry the excess: in 0 to 10, a step of 5
    // from 9 gives 0.
    if (StyleOf(hwnd) & UDS_WRAP)
    {
        if (next > hi)
            next = lo;
        else if (next < lo)
            next = hi;
    }
    const int pos = Clamp(*s, next);
    // At the end of the range nothing changes, so neither the buddy nor the parent's scroll
    // handler hears of it.
    if (pos == s->pos)
        return true;
    s->pos = pos;
    ShowInBuddy(hwnd, *s);
    if (!IsWindow(hwnd))
        return false;
    // The scroll message carries just the low 16 bits of the position; the full value is had with
    // UDM_GETPOS32.
    const UINT msg = (StyleOf(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos)),
                     reinterpret_cast<LPARAM>(hwnd));
    return IsWindow(hwnd) != FALSE;
}

// The arrow under a point of the client area: the upper (or right) half steps up.
Arrow ArrowAt(HWND hwnd, POINT at)
{
    RECT c{};
    GetClientRect(hwnd, &c);
    // While the mouse is captured the point can lie outside the control, which counts as no arrow.
    if (!PtInRect(&c, at))
        return Arrow::None;
    if (StyleOf(hwnd) & UDS_HORZ)
        return at.x >= c.right / 2 ? Arrow::Up : Arrow::Down;
    return at.y < c.bottom / 2 ? Arrow::Up : Arrow::Down;
}

void Begin(HWND hwnd, State& s, Arrow arrow, bool byKey)
{
    s.pressed = arrow;
    s.byKey = byKey;
    s.since = Clock::now();
    InvalidateRect(hwnd, nullptr, FALSE);
    // A held key repeats by itself, so only a mouse press needs the timer, and the capture to see
    // its release.
    if (!byKey)
    {
        SetCapture(hwnd);
        SetTimer(hwnd, kRepeatTimer, kFirstRepeat, nullptr);
    }
    // Comes last because the step can destroy the control, after which s must not be used.
    Step(hwnd, arrow);
}

void End(HWND hwnd, State& s)
{
    if (s.pressed == Arrow::None)
        return;
    const bool byKey = s.byKey;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler then
    // finds nothing pressed and does nothing.
    s.pressed = Arrow::None;
    KillTimer(hwnd, kRepeatTimer);
    InvalidateRect(hwnd, nullptr, FALSE);
    if (!byKey && GetCapture() == hwnd)
        ReleaseCapture();
    const UINT msg = (StyleOf(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, msg, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(s.pos)),
                     reinterpret_cast<LPARAM>(hwnd));
}

void Paint(HWND hwnd, HDC hdc)
{
    const State* s = StateOf(hwnd);
    RECT c{};
    GetClientRect(hwnd, &c);
    const bool horz = (StyleOf(hwnd) & UDS_HORZ) != 0;
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    RECT up = c, down = c;
    // Both halves share the one boundary that ArrowAt uses, so the drawn arrow is the one a click
    // hits.
    if (horz)
        down.right = up.left = c.right / 2;
    else
        up.bottom = down.top = c.bottom / 2;
    const Arrow pressed = s ? s->pressed : Arrow::None;
    const UINT off = enabled ? 0 : DFCS_INACTIVE;
    DrawFrameControl(hdc, &up, DFC_SCROLL,
                     (horz ? DFCS_SCROLLRIGHT : DFCS_SCROLLUP) | off |
                         (pressed == Arrow::Up ? DFCS_PUSHED : 0));
    DrawFrameControl(hdc, &down, DFC_SCROLL,
                     (horz ? DFCS_SCROLLLEFT : DFCS_SCROLLDOWN) | off |
                         (pressed == Arrow::Down ? DFCS_PUSHED : 0));
}

// Answers the position before the change. Setting it from code updates the buddy but sends the
// parent no UDN_DELTAPOS or scroll message.
LRESULT SetPos(HWND hwnd, State& s, int pos)
{
    const int old = s.pos;
    s.pos = Clamp(s, pos);
    ShowInBuddy(hwnd, s);
    return old;
}

LRESULT Message(HWND hwnd, State& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case UDM_SETRANGE:
        // The upper end is in the low word. The SHORT casts keep the sign, so 0xFFFF reads as -1.
        // The position is not clamped to the new range until it is next set or stepped.
        s.high = static_cast<SHORT>(LOWORD(lParam));
        s.low = static_cast<SHORT>(HIWORD(lParam));
        return 0;
    case UDM_GETRANGE:
        return MAKELONG(static_cast<WORD>(s.high), static_cast<WORD>(s.low));
    case UDM_SETRANGE32:
        s.low = static_cast<int>(wParam);
        s.high = static_cast<int>(lParam);
        return 0;
    case UDM_GETRANGE32:
        if (auto* lo = reinterpret_cast<int*>(wParam))
            *lo = s.low;
        if (auto* hi = reinterpret_cast<int*>(lParam))
            *hi = s.high;
        return 0;
    case UDM_SETPOS:
        return SetPos(hwnd, s, static_cast<SHORT>(LOWORD(lParam)));
    case UDM_SETPOS32:
        return SetPos(hwnd, s, static_cast<int>(lParam));
    case UDM_GETPOS:
    {
        const bool ok = ReadBuddy(hwnd, s);
        // A high word of 1 reports that the buddy's text was unusable; the low word is then the
        // last good position.
        return MAKELONG(static_cast<WORD>(s.pos), ok ? 0 : 1);
    }
    case UDM_GETPOS32:
    {
        const bool ok = ReadBuddy(hwnd, s);
        if (auto* error = reinterpret_cast<BOOL*>(lParam))
            *error = ok ? FALSE : TRUE;
        return s.pos;
    }
    case UDM_SETBUDDY:
        return reinterpret_cast<LRESULT>(SetBuddy(hwnd, s, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(s.buddy);
    case UDM_SETACCEL:
    {
        const auto* table = reinterpret_cast<const UDACCEL*>(lParam);
        // Refusing an empty table leaves the former one in force.
        if (!table || wParam == 0 || wParam > 1024)
            return FALSE;
        s.accel.assign(table, table + wParam);
        return TRUE;
    }
    case UDM_GETACCEL:
    {
        // wParam: room in the caller's table; answers how many it holds.
        auto* table = reinterpret_cast<UDACCEL*>(lParam);
        // A null table asks for the count alone; otherwise no more entries are written than the
        // caller has room for.
        if (table)
            std::copy_n(s.accel.begin(), std::min<size_t>(wParam, s.accel.size()), table);
        return static_cast<LRESULT>(s.accel.size());
    }
    case UDM_SETBASE:
    {
        // Since a stored base is 10 or 16, the answer 0 can only mean refusal.
        if (wParam != 10 && wParam != 16)
            return 0;
        const int old = s.base;
        s.base = static_cast<int>(wParam);
        ShowInBuddy(hwnd, s);
        return old;
    }
    case UDM_GETBASE:
        return s.base;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// The first switch handles creation, destruction and messages that can do without the state.
// Messages may arrive before WM_NCCREATE has attached it, so those that need it come after the
// null test.
LRESULT CALLBACK UpDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    State* s = StateOf(hwnd);
    switch (msg)
    {
    case WM_NCCREATE:
        win32::controls::AttachControlState(hwnd, new State);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_CREATE:
        // The auto buddy is the window made just before, the one before in the Z order.
        if (s && (StyleOf(hwnd) & UDS_AUTOBUDDY))
            SetBuddy(hwnd, *s, GetWindow(hwnd, GW_HWNDPREV));
        return 0;
    case WM_DESTROY:
        // The buddy may outlive this control and must get its own procedure back. The state itself
        // is kept until WM_NCDESTROY.
        if (s)
            Unhook(s->buddy);
        return 0;
    case WM_NCDESTROY:
        win32::controls::FreeControlState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND:
        // The two arrows cover the whole client area, so erasing it first would only add flicker.
        return 1;
    case WM_PAINT:
        win32::controls::PaintClient(hwnd, reinterpret_cast<HDC>(wParam),
                                     [hwnd](HDC dc) { Paint(hwnd, dc); });
        return 0;
    case WM_ENABLE:
    case WM_SIZE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        // Keeps a dialog from using the arrow keys to move the focus.
        return DLGC_WANTARROWS;
    }
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg)
    {
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick clicks arrives as this message and must
    // step as well.
    case WM_LBUTTONDBLCLK:
    {
        const Arrow arrow =
            ArrowAt(hwnd, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
        if (arrow != Arrow::None && s->pressed == Arrow::None && IsWindowEnabled(hwnd))
            Begin(hwnd, *s, arrow, false);
        return 0;
    }
    case WM_LBUTTONUP:
        if (!s->byKey)
            End(hwnd, *s);
        return 0;
    case WM_CAPTURECHANGED:
        // Covers a capture lost to another window. End is not called, so no SB_ENDSCROLL is sent.
        if (reinterpret_cast<HWND>(lParam) != hwnd && s->pressed != Arrow::None && !s->byKey)
        {
            s->pressed = Arrow::None; // taken away, or going: nothing more is told
            KillTimer(hwnd, kRepeatTimer);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_TIMER:
        // A timer message still queued when the press ended is ignored here.
        if (wParam == kRepeatTimer && s->pressed != Arrow::None)
        {
            // Setting the same timer again replaces the long first delay with the short one. It is
            // done before Step, which may destroy the window.
            SetTimer(hwnd, kRepeatTimer, kRepeat, nullptr);
            POINT at{};
            GetCursorPos(&at);
            ScreenToClient(hwnd, &at);
            // The arrow steps only while the mouse stays on it.
            if (ArrowAt(hwnd, at) == s->pressed)
                Step(hwnd, s->pressed);
        }
        return 0;
    case WM_KEYDOWN:
    {
        const bool horz = (StyleOf(hwnd) & UDS_HORZ) != 0;
        Arrow arrow = Arrow::None;
        if (wParam == VK_UP || (horz && wParam == VK_RIGHT))
            arrow = Arrow::Up;
        else if (wParam == VK_DOWN || (horz && wParam == VK_LEFT))
            arrow = Arrow::Down;
        if (arrow == Arrow::None || !(StyleOf(hwnd) & UDS_ARROWKEYS))
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        // The first key message begins the press, and repeats of the same key step further. The
        // opposite arrow is ignored while one is held.
        if (s->pressed == Arrow::None)
            Begin(hwnd, *s, arrow, true);
        else if (s->byKey && s->pressed == arrow)
            Step(hwnd, arrow); // the key's own repeat
        return 0;
    }
    case WM_KEYUP:
        if (s->byKey)
            End(hwnd, *s);
        return 0;
    default:
        return Message(hwnd, *s, msg, wParam, lParam);
    }
}

} // namespace

namespace win32::controls
{

bool RegisterUpDownClass()
{
    // The static runs the registration once; later calls answer with the remembered result.
    static const bool registered =
        RegisterControlClass(UPDOWN_CLASSA, UpDownProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
    return registered;
}

} // namespace win32::controls

HWND CreateUpDownControl(DWORD dwStyle, int x, int y, int cx, int cy, HWND hParent, int nID, HINSTANCE hInst,
                         HWND hBuddy, int nUpper, int nLower, int nPos)
{
    HWND hwnd = CreateWindowExA(0, UPDOWN_CLASSA, nullptr, dwStyle, x, y, cx, cy, hParent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(nID)), hInst, nullptr);
    if (!hwnd)
        return nullptr;
    // Range and position travel as signed 16-bit words, so an upper end of 40000 would arrive as
    // -25536.
    SendMessageA(hwnd, UDM_SETRANGE, 0, MAKELONG(static_cast<WORD>(nUpper), static_cast<WORD>(nLower)));
    if (hBuddy)
        SendMessageA(hwnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hBuddy), 0);
    // Sent last: the position is clamped to the range set above, and the buddy, already attached,
    // gets to show it.
    SendMessageA(hwnd, UDM_SETPOS, 0, MAKELONG(static_cast<WORD>(nPos), 0));
    return hwnd;
}
