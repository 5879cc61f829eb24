// The track bar: a thumb moved along a channel between a minimum and a maximum, by mouse (drag,
// or pages toward a held press) and by keys; every move is told to the parent through
// WM_HSCROLL or WM_VSCROLL, a press or key ending with TB_ENDTRACK.
#include "controls/trackbar.h"

#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/notify.h"
#include "controls/paintclient.h"
#include "windows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

// Setting a timer under an id already running replaces it, so one timer serves both the first wait
// and the repeats.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeat = 400, kRepeat = 100; // milliseconds
constexpr int kMargin = 8;                        // channel ends from the control's edges
constexpr int kTickGap = 3, kTickLength = 4;

// Only mouse presses use this; keys move the thumb without it. ButtonDown leaves None, and
// EndPress or WM_CAPTURECHANGED returns to it.
enum class Press
{
    None,
    Drag,
    PageUp,
    PageDown
};

// One per window: created in WM_NCCREATE and freed in WM_NCDESTROY, so a reference to it must not
// be used after a call in which the parent may have destroyed the control.
struct State
{
    int min = 0, max = 100, pos = 0;
    // The default page is a fifth of the default range. SetRange works it out again, replacing a
    // value set through TBM_SETPAGESIZE.
    int page = 20, line = 1;
    int ticFreq = 1;
    std::vector<int> tics; // inside ticks, sorted; the ends are always there
    // Drawn only under TBS_ENABLESELRANGE and when selEnd is greater than selStart, so equal
    // values mean no selection.
    int selStart = 0, selEnd = 0;
    int thumbLength = 21;
    // Plain handles; the bar positions these windows but does not own them.
    HWND buddyLeft = nullptr, buddyRight = nullptr;
    Press press = Press::None;
    // Signed pixels from the thumb's centre, not from its edge.
    int dragOffset = 0; // where in the thumb the drag took hold
    // Client coordinates of a held channel press, kept up to date by MouseMove and read by
    // PageStep.
    POINT pressAt{};
};

State* StateOf(HWND hwnd)
{
    return win32::controls::ControlState<State>(hwnd);
}

DWORD StyleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
}

bool Vertical(DWORD style)
{
    return (style & TBS_VERT) != 0;
}

bool TicksBefore(DWORD style) // above a horizontal bar, left of a vertical one
{
    return !(style & TBS_NOTICKS) && (style & (TBS_TOP | TBS_BOTH));
}

// The bottom and right styles have the value zero, so this side is recognised by TBS_TOP being
// absent.
bool TicksAfter(DWORD style)
{
    return !(style & TBS_NOTICKS) && (!(style & TBS_TOP) || (style & TBS_BOTH));
}

// Geometry in "along" (the channel's direction) and "across" coordinates, mapped to x/y at the end.
struct Layout
{
    bool vertical;
    int length;       // client extent along the channel
    int thumbAcross;  // the thumb's first pixel across
    int thumbAlong;   // the thumb's extent along the channel
    int thumbLength;  // its extent across
    int channelFirst; // the first and one past the last pixel of the channel, along
    int channelLast;

    // Ends are exclusive, as in any RECT. This is where most drawing turns along/across into x/y,
    // so callers need no vertical case of their own.
    RECT Make(int along0, int along1, int across0, int across1) const
    {
        return vertical ? RECT{across0, along0, across1, along1} : RECT{along0, across0, along1, across1};
    }
    // ValueAt divides by this, so it must not be zero.
    int Travel() const { return std::max(1, channelLast - channelFirst); }
};

// Worked out afresh at each use and stored nowhere, so a change of size, style or thumb length
// needs no bookkeeping.
Layout LayoutOf(HWND hwnd, const State& s)
{
    const DWORD style = StyleOf(hwnd);
    RECT client{};
    GetClientRect(hwnd, &client);
    Layout l{};
    l.vertical = Vertical(style);
    l.length = l.vertical ? client.bottom : client.right;
    l.thumbLength = s.thumbLength;
    // The extent along the channel follows the extent across: 21 gives 11, an odd number that
    // leaves five pixels on each side of the centre.
    l.thumbAlong = s.thumbLength / 2 + 1;
    // Ticks before the thumb need room: 3 + 4 + 2 puts it at 9, and the ticks then fill pixels 2
    // to 5.
    l.thumbAcross = TicksBefore(style) ? kTickGap + kTickLength + 2 : 4;
    l.channelFirst = kMargin;
    // A 200 pixel client gives a channel from 8 to 192. One too small for both margins still gets
    // a channel one pixel long.
    l.channelLast = std::max(kMargin + 1, l.length - kMargin);
    // The thumb's centre runs from the first to the last pixel of the channel, both included.
    return l;
}

// The centre of the thumb, along, for a value.
int AlongOf(const State& s, const Layout& l, int value)
{
    const int64_t span = static_cast<int64_t>(s.max) - s.min;
    // An empty or reversed range has nothing to divide by, so the thumb rests at the channel's
    // start.
    if (span <= 0)
        return l.channelFirst;
    // The product is taken in 64 bits and the quotient truncated. With range 0 to 100 and a
    // channel from 8 to 192, value 30 gives 8 + 5520 / 184's counterpart 30 * 184 / 100 = 55, so
    // pixel 63.
    return l.channelFirst + static_cast<int>((static_cast<int64_t>(value) - s.min) * l.Travel() / span);
}

// The inverse of AlongOf, rounding to the nearest value. Pixel 63 in a channel from 8 to 192 gives
// (55 * 100 + 92) / 184 = 30 for a range of 0 to 100.
int ValueAt(const State& s, const Layout& l, int along)
{
    const int64_t span = static_cast<int64_t>(s.max) - s.min;
    // A captured pointer can be far outside the control; clamping makes such positions count as
    // one end of the channel.
    const int64_t offset = std::clamp(along - l.channelFirst, 0, l.Travel());
    return static_cast<int>(s.min + (offset * span + l.Travel() / 2) / l.Travel());
}

RECT ChannelRect(const Layout& l)
{
    const int mid = l.thumbAcross + l.thumbLength / 2;
    // A groove six pixels thick, centred on the thumb across. Along, it reaches two pixels beyond
    // the thumb centre's extreme positions at both ends.
    return l.Make(l.channelFirst - 2, l.channelLast + 3, mid - 3, mid + 3);
}

RECT ThumbRect(const State& s, const Layout& l)
{
    const int centre = AlongOf(s, l, s.pos);
    return l.Make(centre - l.thumbAlong / 2, centre - l.thumbAlong / 2 + l.thumbAlong, l.thumbAcross,
                  l.thumbAcross + l.thumbLength);
}

// Takes 64 bits so that callers can add a page or line to the position without overflow. The upper
// bound is never below min, as std::clamp requires; a reversed range therefore yields min.
int Clamp(const State& s, int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, s.min, std::max(s.min, s.max)));
}

void AutoTicks(HWND hwnd, State& s)
{
    // Without the style, ticks set one by one through TBM_SETTIC stay as they are; with it, each
    // call replaces the whole list.
    if (!(StyleOf(hwnd) & TBS_AUTOTICKS))
        return;
    s.tics.clear();
    // A step of zero or less would never reach max. The list is already cleared, so only the end
    // ticks remain.
    if (s.ticFreq <= 0)
        return;
    // Both ends are left out: 0 to 100 with a step of 25 gives 25, 50 and 75. The 64-bit counter
    // cannot wrap near the largest int, and the size limit bounds the list for huge ranges.
    for (int64_t v = static_cast<int64_t>(s.min) + s.ticFreq; v < s.max && s.tics.size() < 100000;
         v += s.ticFreq)
        s.tics.push_back(static_cast<int>(v));
}

void Redraw(HWND hwnd)
{
    // No erase is asked for, because Paint fills the whole client area itself.
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Tells the parent; false when the control did not live through it.
bool Notify(HWND hwnd, WORD code, int pos = 0)
{
    HWND parent = GetParent(hwnd);
    // With no parent there is nobody to tell, and the control counts as still alive.
    if (!parent)
        return true;
    const UINT msg = Vertical(StyleOf(hwnd)) ? WM_VSCROLL : WM_HSCROLL;
    // The message has only 16 bits for the position, so 70000 arrives as 4464; the parent gets the
    // full value through TBM_GETPOS.
    SendMessageA(parent, msg, MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd));
    // The send is synchronous and the parent may destroy the control while handling it. On false,
    // the caller must touch neither the window nor its State.
    return IsWindow(hwnd) != FALSE;
}

void DrawTick(HDC hdc, const Layout& l, int along, int across0, int across1)
{
    RECT r = l.Make(along, along + 1, across0, across1);
    FillRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWTEXT));
}

void PaintTicks(HDC hdc, HWND hwnd, const State& s, const Layout& l)
{
    const DWORD style = StyleOf(hwnd);
    // The two ends go in first, so that an index below 2 identifies them in the loop.
    std::vector<int> at{s.min, s.max};
    at.insert(at.end(), s.tics.begin(), s.tics.end());
    for (size_t i = 0; i < at.size(); ++i)
    {
        const int along = AlongOf(s, l, at[i]);
        const int extra = i < 2 ? 1 : 0; // the ends stand out a little
        if (TicksBefore(style))
            DrawTick(hdc, l, along, l.thumbAcross - kTickGap - kTickLength - extra, l.thumbAcross - kTickGap);
        if (TicksAfter(style))
        {
            const int from = l.thumbAcross + l.thumbLength + kTickGap;
            DrawTick(hdc, l, along, from, from + kTickLength + extra);
        }
    }
}

// A line in along/across coordinates, the last point left out as LineTo does.
void Line(HDC hdc, const Layout& l, int a0, int c0, int a1, int c1, int colour)
{
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colour));
    HGDIOBJ old = SelectObject(hdc, pen);
    const POINT p0 = l.vertical ? POINT{c0, a0} : POINT{a0, c0},
                p1 = l.vertical ? POINT{c1, a1} : POINT{a1, c1};
    MoveToEx(hdc, p0.x, p0.y, nullptr);
    LineTo(hdc, p1.x, p1.y);
    // The pen has to be out of the DC before it can be deleted.
    SelectObject(hdc, old);
    DeleteObject(pen);
}

// With ticks on one side only the thumb points at them: a raised face whose end is a wedge.
void PaintPointedThumb(HDC hdc, const State& s, const Layout& l, bool pointAfter, bool pressed)
{
    const int centre = AlongOf(s, l, s.pos);
    // For an 11 pixel thumb centred at 100 this gives 95 and 105.
    const int a0 = centre - l.thumbAlong / 2, a1 = a0 + l.thumbAlong - 1; // inclusive
    const int half = l.thumbAlong / 2;
    // Across: the flat end at c0, the wedge's tip at c1.
    const int c0 = pointAfter ? l.thumbAcross : l.thumbAcross + l.thumbLength - 1;
    const int c1 = pointAfter ? l.thumbAcross + l.thumbLength - 1 : l.thumbAcross;
    const int dir = pointAfter ? 1 : -1;
    // The wedge is as deep as half the thumb's width, which makes its sides slope at 45 degrees.
    // With across pixels 4 to 24 and a half of 5, an after-pointing shoulder lies at 19.
    const int shoulder = c1 - dir * half;
    POINT pts[5];
    const auto at = [&](int a, int c) { return l.vertical ? POINT{c, a} : POINT{a, c}; };
    pts[0] = at(a0, c0);
    pts[1] = at(a1, c0);
    pts[2] = at(a1, shoulder);
    pts[3] = at(centre, c1);
    pts[4] = at(a0, shoulder);
    HGDIOBJ oldBrush = SelectObject(hdc, GetSysColorBrush(pressed ? COLOR_3DHIGHLIGHT : COLOR_3DFACE));
    // Without a pen, Polygon only fills the face; the lines below draw the edges.
    HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
    Polygon(hdc, pts, 5);
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    // Light from the top left, the wedge's far side in shadow.
    const int lit = COLOR_3DHIGHLIGHT, dark = COLOR_3DDKSHADOW, shade = COLOR_3DSHADOW;
    Line(hdc, l, a0, c0, a1 + 1, c0, pointAfter ? lit : dark);
    // One step past the shoulder, since Line leaves its last point out and the shoulder pixel
    // belongs to the edge.
    Line(hdc, l, a0, c0, a0, shoulder + dir, lit);
    Line(hdc, l, a1, c0, a1, shoulder + dir, dark);
    Line(hdc, l, a1 - 1, c0 + dir, a1 - 1, shoulder, shade);
    Line(hdc, l, a0, shoulder, centre, c1, lit);
    Line(hdc, l, a1, shoulder, centre, c1, dark);
    Line(hdc, l, a1 - 1, shoulder, centre, c1 - dir, shade);
}

void Paint(HWND hwnd, HDC hdc)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    HWND parent = GetParent(hwnd);
    // The parent chooses the background as it does for a static control; a null answer falls back
    // to the face colour.
    HBRUSH back =
        parent
            ? reinterpret_cast<HBRUSH>(SendMessageA(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc),
                                                    reinterpret_cast<LPARAM>(hwnd)))
            : nullptr;
    // The parent has just run code of its own and may have destroyed the control, so the state is
    // fetched only after that call.
    State* s = IsWindow(hwnd) ? StateOf(hwnd) : nullptr;
    FillRect(hdc, &client, back ? back : GetSysColorBrush(COLOR_3DFACE));
    if (s)
    {
        const DWORD style = StyleOf(hwnd);
        const Layout l = LayoutOf(hwnd, *s);
        RECT channel = ChannelRect(l);
        // BF_ADJUST shrinks the rectangle to the inside of the edge, so the fill and the selection
        // below do not paint over the border.
        DrawEdge(hdc, &channel, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillRect(hdc, &channel, GetSysColorBrush(COLOR_WINDOW));
        if ((style & TBS_ENABLESELRANGE) && s->selEnd > s->selStart)
        {
            const int across = l.vertical ? channel.left : channel.top;
            const int acrossEnd = l.vertical ? channel.right : channel.bottom;
            // The extra pixel includes the one on which the thumb's centre sits at selEnd.
            RECT sel = l.Make(AlongOf(*s, l, s->selStart), AlongOf(*s, l, s->selEnd) + 1, across, acrossEnd);
            FillRect(hdc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        PaintTicks(hdc, hwnd, *s, l);
        if (!(style & TBS_NOTHUMB))
        {
            RECT thumb = ThumbRect(*s, l);
            const bool pressed = s->press == Press::Drag;
            const bool before = TicksBefore(style), after = TicksAfter(style);
            // True when ticks are on exactly one side; with ticks on both sides or on neither, the
            // thumb is a plain raised box.
            if (before != after)
                PaintPointedThumb(hdc, *s, l, after, pressed);
            else
                DrawEdge(hdc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
        }
        if (GetFocus() == hwnd)
            DrawFocusRect(hdc, &client);
    }
}

// One step of a press on the channel: a page toward the press, while the thumb has not reached it.
void PageStep(HWND hwnd)
{
    State* s = StateOf(hwnd);
    // The state is looked up again at each step, and a timer message that arrives after the press
    // has ended does nothing.
    if (!s || (s->press != Press::PageUp && s->press != Press::PageDown))
        return;
    const Layout l = LayoutOf(hwnd, *s);
    const int target = ValueAt(*s, l, l.vertical ? s->pressAt.y : s->pressAt.x);
    const bool up = s->press == Press::PageUp;
    // The timer keeps running here, so paging resumes if the pointer moves further the same way.
    // The direction stays as chosen at the press.
    if (up ? s->pos <= target : s->pos >= target)
        return;
    // The step stops at the target instead of passing it: from 50 with a page of 20 and a target
    // of 15, the positions are 30 and then 15.
    s->pos = up ? std::max(Clamp(*s, static_cast<int64_t>(s->pos) - s->page), target)
                : std::min(Clamp(*s, static_cast<int64_t>(s->pos) + s->page), target);
    Redraw(hwnd);
    Notify(hwnd, up ? TB_PAGEUP : TB_PAGEDOWN);
}

void ButtonDown(HWND hwnd, State& s, POINT at)
{
    // Changing focus sends messages at once, and their handlers may destroy this window, so the
    // check below comes before any use of the state.
    SetFocus(hwnd);
    if (!IsWindow(hwnd) || !(s.press == Press::None))
        return;
    const Layout l = LayoutOf(hwnd, s);
    const RECT thumb = ThumbRect(s, l);
    // Capture keeps moves and the release coming here when the pointer leaves the control.
    SetCapture(hwnd);
    s.pressAt = at;
    // With TBS_NOTHUMB there is nothing to grab, so every press pages.
    if (!(StyleOf(hwnd) & TBS_NOTHUMB) && PtInRect(&thumb, at))
    {
        s.press = Press::Drag;
        const int centre = AlongOf(s, l, s.pos);
        // Remembering the offset keeps the thumb from jumping to the pointer. Grabbed at 103 with
        // its centre at 100, it has its centre aimed at 110 when the pointer reaches 113.
        s.dragOffset = (l.vertical ? at.y : at.x) - centre;
        Redraw(hwnd);
        return;
    }
    const int along = l.vertical ? at.y : at.x;
    s.press = along < AlongOf(s, l, s.pos) ? Press::PageUp : Press::PageDown;
    SetTimer(hwnd, kRepeatTimer, kFirstRepeat, nullptr);
    // This comes last because it notifies the parent, which may destroy the control.
    PageStep(hwnd);
}

void MouseMove(HWND hwnd, State& s, POINT at)
{
    if (s.press == Press::PageUp || s.press == Press::PageDown)
    {
        s.pressAt = at; // the pages follow the press as it moves
        return;
    }
    if (s.press != Press::Drag)
        return;
    const Layout l = LayoutOf(hwnd, s);
    const int pos = ValueAt(s, l, (l.vertical ? at.y : at.x) - s.dragOffset);
    // Several pixels can stand for one value; the parent hears only of a changed value.
    if (pos == s.pos)
        return;
    // Stored before the parent is told, so that TBM_GETPOS answers with the new position from
    // inside its handler.
    s.pos = pos;
    Redraw(hwnd);
    // Paints the moved thumb now, before the parent spends time on the notification.
    UpdateWindow(hwnd);
    Notify(hwnd, TB_THUMBTRACK, pos);
}

// Ends a press, telling the parent; the capture released first so that the parent may take it.
void EndPress(HWND hwnd, State& s)
{
    const Press was = s.press;
    if (was == Press::None)
        return;
    // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED at once, and
    // that handler must find no press left to cancel.
    s.press = Press::None;
    KillTimer(hwnd, kRepeatTimer);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    Redraw(hwnd);
    // A drag first reports its final position and then the end of tracking; paging reports only
    // the end. Each step is skipped if the one before cost the control its life.
    if (was == Press::Drag && !Notify(hwnd, TB_THUMBPOSITION, s.pos))
        return;
    if (!Notify(hwnd, TB_ENDTRACK))
        return;
    win32::controls::SendNotifyCode(hwnd, NM_RELEASEDCAPTURE);
}

// Returns true for keys the bar handles, even when nothing moves, and false for others, which
// TrackBarProc passes to DefWindowProcA.
bool Key(HWND hwnd, State& s, WPARAM vk)
{
    int64_t next;
    WORD code;
    switch (vk)
    {
    // Left and up both lower the value, whichever way the bar lies.
    case VK_LEFT:
    case VK_UP:
        next = static_cast<int64_t>(s.pos) - s.line;
        code = TB_LINEUP;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        next = static_cast<int64_t>(s.pos) + s.line;
        code = TB_LINEDOWN;
        break;
    case VK_PRIOR:
        next = static_cast<int64_t>(s.pos) - s.page;
        code = TB_PAGEUP;
        break;
    case VK_NEXT:
        next = static_cast<int64_t>(s.pos) + s.page;
        code = TB_PAGEDOWN;
        break;
    case VK_HOME:
        next = s.min;
        code = TB_TOP;
        break;
    case VK_END:
        next = s.max;
        code = TB_BOTTOM;
        break;
    default:
        return false;
    }
    if (s.press == Press::Drag)
        return true; // the drag owns the thumb
    // The sums above are 64-bit, so a step past the limits of int is brought back into range here
    // and does not wrap.
    const int pos = Clamp(s, next);
    if (pos == s.pos)
        return true; // nothing moves at the ends, and nothing is told
    s.pos = pos;
    Redraw(hwnd);
    Notify(hwnd, code);
    return true;
}

// Must list the same keys as Key, so that releasing any of them sends TB_ENDTRACK. That happens
// even if the key press moved nothing.
bool IsTrackKey(WPARAM vk)
{
    switch (vk)
    {
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
        return true;
    default:
        return false;
    }
}

// A buddy sits beside the bar: left of (or above) it for the first, right of (or below) it for the
// other, centred across.
void PlaceBuddy(HWND hwnd, HWND buddy, bool first)
{
    HWND parent = GetParent(hwnd);
    // The buddy must share the bar's parent, because the position below is in that parent's client
    // coordinates.
    if (!buddy || !IsWindow(buddy) || !parent || GetParent(buddy) != parent)
        return;
    RECT me{}, b{};
    GetWindowRect(hwnd, &me);
    GetWindowRect(buddy, &b);
    // Only the bar's rectangle is converted; the buddy's serves for its width and height alone.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&me), 2);
    const int bw = b.right - b.left, bh = b.bottom - b.top;
    int x, y;
    if (Vertical(StyleOf(hwnd)))
    {
        x = me.left + (me.right - me.left - bw) / 2;
        y = first ? me.top - bh : me.bottom;
    }
    else
    {
        x = first ? me.left - bw : me.right;
        y = me.top + (me.bottom - me.top - bh) / 2;
    }
    SetWindowPos(buddy, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT SetRange(HWND hwnd, State& s, int64_t min, int64_t max, bool redraw)
{
    s.min = static_cast<int>(min);
    s.max = static_cast<int>(max);
    // A position outside the new range is pulled in without telling the parent.
    s.pos = Clamp(s, s.pos);
    // The page follows the range: a fifth of it.
    s.page = static_cast<int>(std::max<int64_t>(1, (static_cast<int64_t>(s.max) - s.min) / 5));
    AutoTicks(hwnd, s);
    if (redraw)
        Redraw(hwnd);
    return 0;
}

LRESULT Message(HWND hwnd, State& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case TBM_GETPOS:
        return s.pos;
    case TBM_GETRANGEMIN:
        return s.min;
    case TBM_GETRANGEMAX:
        return s.max;
    case TBM_SETPOS:
        // During a drag the pointer decides the position, so a set from outside is ignored.
        if (s.press != Press::Drag)
        {
            s.pos = Clamp(s, static_cast<int>(lParam));
            if (wParam)
                Redraw(hwnd);
        }
        return 0;
    case TBM_SETRANGE:
        // Both ends are packed as signed 16-bit halves, so 0xFFF6 means -10. Wider ranges need the
        // separate min and max messages.
        return SetRange(hwnd, s, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)),
                        wParam);
    case TBM_SETRANGEMIN:
        return SetRange(hwnd, s, static_cast<int>(lParam), s.max, wParam);
    case TBM_SETRANGEMAX:
        return SetRange(hwnd, s, s.min, static_cast<int>(lParam), wParam);
    case TBM_GETTIC:
        // Indexes cover the inside ticks only; the two ends have no index.
        return wParam < s.tics.size() ? s.tics[wParam] : -1;
    case TBM_GETTICPOS:
    {
        if (wParam >= s.tics.size())
            return -1;
        return AlongOf(s, LayoutOf(hwnd, s), s.tics[wParam]);
    }
    case TBM_GETPTICS:
        // Points into the control's own list, so it holds only until the ticks next change.
        return s.tics.empty() ? 0 : reinterpret_cast<LRESULT>(s.tics.data());
    case TBM_GETNUMTICS:
        return (StyleOf(hwnd) & TBS_NOTICKS) ? 0 : static_cast<LRESULT>(s.tics.size() + 2);
    case TBM_SETTIC:
    {
        const int at = static_cast<int>(lParam);
        // The ends are always drawn, so only values strictly between them are accepted.
        if (at <= s.min || at >= s.max || (StyleOf(hwnd) & TBS_NOTICKS))
            return FALSE;
        // Inserting at the lower bound keeps the list sorted; a value already present is added
        // again.
        s.tics.insert(std::lower_bound(s.tics.begin(), s.tics.end(), at), at);
        Redraw(hwnd);
        return TRUE;
    }
    case TBM_CLEARTICS:
        s.tics.clear();
        if (wParam)
            Redraw(hwnd);
        return 0;
    case TBM_SETTICFREQ:
        s.ticFreq = static_cast<int>(wParam);
        // Takes effect at once under TBS_AUTOTICKS; otherwise the frequency is merely stored.
        AutoTicks(hwnd, s);
        Redraw(hwnd);
        return 0;
    case TBM_SETSEL:
        s.selStart = Clamp(s, static_cast<SHORT>(LOWORD(lParam)));
        s.selEnd = Clamp(s, static_cast<SHORT>(HIWORD(lParam)));
        if (wParam)
            Redraw(hwnd);
        return 0;
    case TBM_SETSELSTART:
        s.selStart = Clamp(s, static_cast<int>(lParam));
        if (wParam)
            Redraw(hwnd);
        return 0;
    case TBM_SETSELEND:
        s.selEnd = Clamp(s, static_cast<int>(lParam));
        if (wParam)
            Redraw(hwnd);
        return 0;
    case TBM_GETSELSTART:
        return s.selStart;
    case TBM_GETSELEND:
        return s.selEnd;
    case TBM_CLEARSEL:
        s.selStart = s.selEnd = 0;
        if (wParam)
            Redraw(hwnd);
        return 0;
    case TBM_SETPAGESIZE:
    {
        const int old = s.page;
        s.page = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETPAGESIZE:
        return s.page;
    case TBM_SETLINESIZE:
    {
        const int old = s.line;
        s.line = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETLINESIZE:
        return s.line;
    case TBM_GETTHUMBRECT:
        if (auto* r = reinterpret_cast<RECT*>(lParam))
            *r = ThumbRect(s, LayoutOf(hwnd, s));
        return 0;
    case TBM_GETCHANNELRECT:
        if (auto* r = reinterpret_cast<RECT*>(lParam))
            *r = ChannelRect(LayoutOf(hwnd, s));
        return 0;
    case TBM_SETTHUMBLENGTH:
        if (StyleOf(hwnd) & TBS_FIXEDLENGTH)
        {
            // Bounds the length used for all thumb geometry: 300 becomes 200, and 1 becomes 4.
            s.thumbLength = std::clamp(static_cast<int>(wParam), 4, 200);
            Redraw(hwnd);
        }
        return 0;
    case TBM_GETTHUMBLENGTH:
        return s.thumbLength;
    case TBM_SETBUDDY:
    {
        // A reference, so the assignment below updates the chosen slot. A null buddy just empties
        // it, as PlaceBuddy then returns at once.
        HWND& slot = wParam ? s.buddyLeft : s.buddyRight;
        HWND old = slot;
        slot = reinterpret_cast<HWND>(lParam);
        PlaceBuddy(hwnd, slot, wParam != 0);
        return reinterpret_cast<LRESULT>(old);
    }
    case TBM_GETBUDDY:
        return reinterpret_cast<LRESULT>(wParam ? s.buddyLeft : s.buddyRight);
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK TrackBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_NCCREATE has attached a state, which is why the messages that need one come
    // after the check below.
    State* s = StateOf(hwnd);
    switch (msg)
    {
    case WM_NCCREATE:
        win32::controls::AttachControlState(hwnd, new State);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_CREATE:
        if (s)
            AutoTicks(hwnd, *s);
        return 0;
    case WM_NCDESTROY:
        // From here on the pointer is dead; the default handling that follows does not use it.
        win32::controls::FreeControlState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        win32::controls::PaintClient(hwnd, reinterpret_cast<HDC>(wParam),
                                     [hwnd](HDC dc) { Paint(hwnd, dc); });
        return 0;
    case WM_SIZE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case WM_GETDLGCODE:
        // Keeps a dialog from taking the arrow keys to move between its controls.
        return DLGC_WANTARROWS;
    }
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (IsWindowEnabled(hwnd))
            ButtonDown(hwnd, *s,
                       POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
        return 0;
    case WM_MOUSEMOVE:
        // The casts keep the sign: under capture, a pointer left of or above the client area has
        // negative coordinates.
        MouseMove(hwnd, *s, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
        return 0;
    case WM_LBUTTONUP:
        EndPress(hwnd, *s);
        return 0;
    case WM_CAPTURECHANGED:
        // Taken away (or the control is going): the press ends without a word to the parent.
        if (reinterpret_cast<HWND>(lParam) != hwnd && s->press != Press::None)
        {
            s->press = Press::None;
            KillTimer(hwnd, kRepeatTimer);
            Redraw(hwnd);
        }
        return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer)
        {
            // Replaces the longer first wait with the shorter repeat. It precedes PageStep, whose
            // notification may end the control.
            SetTimer(hwnd, kRepeatTimer, kRepeat, nullptr);
            PageStep(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        if (!Key(hwnd, *s, wParam))
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        return 0;
    case WM_KEYUP:
        if (IsTrackKey(wParam))
            Notify(hwnd, TB_ENDTRACK);
        return 0;
    default:
        return Message(hwnd, *s, msg, wParam, lParam);
    }
}

} // namespace

namespace win32::controls
{

bool RegisterTrackBarClass()
{
    // The static makes registration run once, with later calls getting the same result. CS_DBLCLKS
    // turns a quick second press into WM_LBUTTONDBLCLK, which TrackBarProc treats as an ordinary
    // press.
    static const bool registered =
        RegisterControlClass(TRACKBAR_CLASSA, TrackBarProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
    return registered;
}

} // namespace win32::controls
