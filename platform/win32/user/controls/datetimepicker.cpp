// The date-time picker: a date or time shown as fields after a picture, one field selected at a
// time and changed with the arrow keys, typed digits, an up-down control (DTS_UPDOWN) or a month
// calendar dropped down from the button at its right; each change is told to the parent with
// DTN_DATETIMECHANGE.
#include "controls/datetimepicker.h"

#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/datefields.h"
#include "controls/monthcalendar.h"
#include "controls/notify.h"
#include "controls/paintclient.h"
#include "controls/updown.h"
#include "windows.h"
#include "wintime.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace win32::controls
{

namespace
{

// Pixels between the first field and what stands left of it: the check box, or the client edge
// when there is none.
constexpr int kTextPad = 3;

// A notification runs the parent's code before it returns, and that code may destroy the picker.
// Change, CommitTyped, Step, Type and DropDown therefore answer whether the object still exists,
// not whether a value was taken: true even for a refused digit, false when no member may be
// touched again.
class DateTimePicker
{
  public:
    explicit DateTimePicker(HWND hwnd) : m_hwnd(hwnd) {}
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

  private:
    DWORD Style() const { return static_cast<DWORD>(GetWindowLongPtrA(m_hwnd, GWL_STYLE)); }
    bool UpDown() const { return (Style() & DTS_UPDOWN) != 0; }
    bool ShowNone() const { return (Style() & DTS_SHOWNONE) != 0; }
    // Takes the window as an argument and compares only the pointer, so it reads no member and can
    // be asked after the object may have gone. Callers copy m_hwnd to a local first for the same
    // reason.
    bool Alive(HWND hwnd) const;

    void Rebuild();
    RECT CheckRect() const;
    RECT ButtonRect() const; // the drop-down button or the up-down arrows
    std::vector<RECT> FieldRects() const;
    int FirstEditable() const;
    int NextEditable(int from, int step) const;
    void Select(int field);
    // Takes a new value; tells the parent when it differs. False once the control is gone.
    bool Change(const SYSTEMTIME& st, bool checked);
    bool CommitTyped();
    bool Step(int delta);
    bool Type(char digit);
    bool DropDown();
    void CloseUp(bool picked, const SYSTEMTIME* st);
    void Paint(HDC dc);

    HWND m_hwnd;
    HFONT m_font = nullptr;
    // Holds a whole date and time even when the picture shows just part of it; the hidden parts
    // travel along unchanged when a field is edited.
    SYSTEMTIME m_st{};
    // Counts only with DTS_SHOWNONE; when it is false there, m_st still keeps the last value for
    // the box to bring back.
    bool m_checked = true;
    std::string m_picture; // empty: the style's own
    std::vector<DateField> m_fields;
    // Index into m_fields, literals counted; -1 when no field can be edited.
    int m_sel = -1;
    // Digits typed into the selected field and not yet finished. They belong to m_sel, so changing
    // the selection must clear them.
    std::string m_typed;
    // An empty optional means that end of the range is open.
    std::optional<SYSTEMTIME> m_min;
    std::optional<SYSTEMTIME> m_max;
    HWND m_spin = nullptr;
    // Set only while the calendar is dropped down, so it doubles as the open flag.
    HWND m_calendar = nullptr;
    bool m_focused = false;
};

DateTimePicker* StateOf(HWND hwnd)
{
    return ControlState<DateTimePicker>(hwnd);
}

bool DateTimePicker::Alive(HWND hwnd) const
{
    return IsWindow(hwnd) && StateOf(hwnd) == this;
}

// Cuts the picture anew after the style or the format changed. The selection index survives if it
// still falls on an editable field, otherwise the first editable one is taken; half-typed digits
// are dropped because the field under them may be another.
void DateTimePicker::Rebuild()
{
    m_fields = ParseDatePicture(m_picture.empty() ? DefaultDatePicture(Style()) : m_picture);
    // The bounds tests come first, as they guard the index into m_fields.
    if (m_sel < 0 || m_sel >= static_cast<int>(m_fields.size()) || !IsEditable(m_fields[m_sel].kind))
        m_sel = FirstEditable();
    m_typed.clear();
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

// Without DTS_SHOWNONE the box has no width and sits at the left edge, so FieldRects can start
// from its right side in both cases.
RECT DateTimePicker::CheckRect() const
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    if (!ShowNone())
        return RECT{client.left, client.top, client.left, client.bottom};
    // In a client 21 high the box is 13 square with its top at (0 + 21 - 13) / 2 = 4; a client
    // lower than 13 shrinks it.
    const int size = std::min<int>(13, client.bottom - client.top);
    const int top = static_cast<int>(client.top + client.bottom - size) / 2;
    return RECT{client.left + 3, top, client.left + 3 + size, top + size};
}

RECT DateTimePicker::ButtonRect() const
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    RECT r = client;
    // As wide as a vertical scroll bar, but never reaching past the left edge of a narrow picker.
    r.left = std::max<LONG>(client.left, client.right - GetSystemMetrics(SM_CXVSCROLL));
    return r;
}

// Gives one rectangle per entry of m_fields, literals included, so that the same index serves both
// lists. It measures in the font Paint draws with; were the two to differ, clicks would land on
// the wrong field. The rectangles are not cut off at the button.
std::vector<RECT> DateTimePicker::FieldRects() const
{
    std::vector<RECT> rects;
    RECT client{};
    GetClientRect(m_hwnd, &client);
    HDC dc = GetDC(m_hwnd);
    HGDIOBJ old = SelectObject(dc, m_font ? m_font : GetStockObject(DEFAULT_GUI_FONT));
    // With a 13 pixel box the text starts at 3 + 13 + 3 = 19, without one at 3.
    int x = static_cast<int>(CheckRect().right) + kTextPad;
    for (const DateField& f : m_fields)
    {
        const std::string text = FieldText(f, m_st);
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        rects.push_back(RECT{x, client.top, x + size.cx, client.bottom});
        x += size.cx;
    }
    // The old font goes back before the DC is released, so the picker's font does not stay
    // selected in it.
    SelectObject(dc, old);
    ReleaseDC(m_hwnd, dc);
    return rects;
}

int DateTimePicker::FirstEditable() const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (IsEditable(m_fields[i].kind))
            return static_cast<int>(i);
    return -1;
}

// Walks from the entry next to `from` and gives `from` back when it finds nothing, so an arrow key
// at either end leaves the selection alone instead of wrapping round.
int DateTimePicker::NextEditable(int from, int step) const
{
    for (int i = from + step; i >= 0 && i < static_cast<int>(m_fields.size()); i += step)
        if (IsEditable(m_fields[i].kind))
            return i;
    return from;
}

// Throws away digits still in m_typed, so a caller that wants them kept must run CommitTyped
// before it.
void DateTimePicker::Select(int field)
{
    if (field == m_sel)
        return;
    m_sel = field;
    m_typed.clear();
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

// The way by which user edits reach m_st. The value is brought into the range first and compared
// afterwards: with a minimum of 10 March, stepping down from that day is clamped back to it, found
// equal, and the parent hears nothing.
bool DateTimePicker::Change(const SYSTEMTIME& wanted, bool checked)
{
    // The copy allows a caller to pass m_st itself, as the check box does, though m_st is written
    // below.
    SYSTEMTIME st = wanted;
    if (m_min && CompareTimes(st, *m_min) < 0)
        st = *m_min;
    // Applied after the minimum, so the maximum has the last word.
    if (m_max && CompareTimes(st, *m_max) > 0)
        st = *m_max;
    // Derived after the clamping, from the date that is really kept; edits of day, month or year
    // would otherwise leave an old weekday behind.
    st.wDayOfWeek = static_cast<WORD>(DayOfWeek(st.wYear, st.wMonth, st.wDay));
    if (CompareTimes(st, m_st) == 0 && checked == m_checked)
        return true;
    // The state is complete before the parent is told, so a DTM_GETSYSTEMTIME sent from its
    // handler already gets the new value.
    m_st = st;
    m_checked = checked;
    InvalidateRect(m_hwnd, nullptr, TRUE);
    NMDATETIMECHANGE change{};
    change.dwFlags = checked ? GDT_VALID : GDT_NONE;
    change.st = st;
    const HWND hwnd = m_hwnd;
    SendNotify(hwnd, DTN_DATETIMECHANGE, &change.nmhdr);
    return Alive(hwnd);
}

// A field typed with fewer digits than it takes counts when it is left (a year "33" is 2033).
bool DateTimePicker::CommitTyped()
{
    if (m_typed.empty() || m_sel < 0)
        return true;
    // Type lets nothing but digits into m_typed, and the empty string was turned away above, so
    // there is always a number to read.
    const int value = std::stoi(m_typed);
    // Emptied before Change, whose notification may lead back here through a loss of focus and
    // would commit the same digits twice.
    m_typed.clear();
    SYSTEMTIME st = m_st;
    // A value the field cannot take is dropped and the old one stays.
    if (!SetFieldValue(m_fields[m_sel].kind, st, value))
        return true;
    return Change(st, true);
}

// Counts from the value in m_st, so the digits of a half-typed year are discarded. An unchecked
// picker ignores the step until its box is checked.
bool DateTimePicker::Step(int delta)
{
    if (m_sel < 0 || (ShowNone() && !m_checked))
        return true;
    m_typed.clear();
    SYSTEMTIME st = m_st;
    StepField(m_fields[m_sel].kind, st, delta);
    return Change(st, true);
}

// Collects digits for the selected field and puts the number into m_st at each keystroke, except
// for an unfinished year. For a month, "1" gives January at once and waits, since 10 is still
// possible; "3" is finished immediately, since 30 is past 12, and the selection moves on.
bool DateTimePicker::Type(char c)
{
    if (m_sel < 0 || (ShowNone() && !m_checked))
        return true;
    const DateFieldKind kind = m_fields[m_sel].kind;
    if (kind == DateFieldKind::AmPm)
    {
        // Setting bit 0x20 turns a capital into its small letter, so 'P' and 'p' do the same.
        const char lower = static_cast<char>(c | 0x20);
        if (lower != 'a' && lower != 'p')
            return true;
        SYSTEMTIME st = m_st;
        // Steps only when the hour lies in the other half of the day: 'p' at 15:00 changes
        // nothing.
        if ((lower == 'p') != (st.wHour >= 12))
            StepField(kind, st, 1);
        return Change(st, true);
    }
    const int digits = FieldDigits(kind);
    if (digits == 0 || c < '0' || c > '9')
        return true;
    m_typed += c;
    const int value = std::stoi(m_typed);
    // This start value is the limit for minutes and seconds, which have no case of their own
    // below.
    int most = 59;
    switch (kind)
    {
    case DateFieldKind::Day:
        // The limit follows the month shown: in a February of 28 days a "3" is already complete,
        // because 30 is too many.
        most = DaysInMonth(m_st.wYear, m_st.wMonth);
        break;
    case DateFieldKind::Month:
    case DateFieldKind::Hour12:
        most = 12;
        break;
    case DateFieldKind::Hour24:
        most = 23;
        break;
    case DateFieldKind::Year:
        most = 9999;
        break;
    default:
        break;
    }
    // The field is done when it has all its digits or no further digit could follow.
    const bool done =
        static_cast<int>(m_typed.size()) >= digits || (kind != DateFieldKind::Year && value * 10 > most);
    // Until then Paint draws the digits from m_typed in place of the year, and m_st keeps the old
    // one.
    if (kind == DateFieldKind::Year && !done)
    {
        InvalidateRect(m_hwnd, nullptr, TRUE);
        return true; // shown when complete or left
    }
    SYSTEMTIME st = m_st;
    const bool fits = SetFieldValue(kind, st, value);
    // Cleared ahead of Change, for a parent that takes the focus away in its handler would
    // otherwise have the finished digits committed again.
    if (done)
        m_typed.clear();
    if (fits && !Change(st, true))
        return false;
    // Moves on even when the number was refused. Typing "13" as a month sets January with the 1,
    // rejects the 13 and leaves January standing.
    if (done)
        Select(NextEditable(m_sel, 1));
    return true;
}

// Typed digits are committed first so that the calendar opens on the date the user sees. The
// handle is stored before DTN_DROPDOWN goes out, which lets the parent fetch the calendar with
// DTM_GETMONTHCAL from its handler.
bool DateTimePicker::DropDown()
{
    if (UpDown() || m_calendar)
        return true;
    const HWND hwnd = m_hwnd;
    if (!CommitTyped())
        return false;
    m_calendar = OpenMonthCalendar(hwnd, m_st);
    InvalidateRect(hwnd, nullptr, TRUE);
    SendNotifyCode(hwnd, DTN_DROPDOWN);
    return Alive(hwnd);
}

// Tells of a changed date before DTN_CLOSEUP. The record behind st is read after the calendar
// window is destroyed, so it must not live in that window's own state.
void DateTimePicker::CloseUp(bool picked, const SYSTEMTIME* st)
{
    HWND calendar = m_calendar;
    if (!calendar)
        return;
    // Forgotten before it is destroyed: a message arriving meanwhile, such as a loss of focus,
    // then finds no calendar and does not destroy it again.
    m_calendar = nullptr;
    const HWND hwnd = m_hwnd;
    DestroyWindow(calendar);
    if (!Alive(hwnd))
        return;
    InvalidateRect(hwnd, nullptr, TRUE);
    if (picked && st)
    {
        // The day picked; the time of day stays.
        SYSTEMTIME next = m_st;
        next.wYear = st->wYear;
        next.wMonth = st->wMonth;
        next.wDay = st->wDay;
        if (!Change(next, true))
            return;
    }
    SendNotifyCode(hwnd, DTN_CLOSEUP);
}

// Fills the whole client area itself, which is why WM_ERASEBKGND has nothing to do. FieldRects
// measures in a DC of its own, and its entries are matched to m_fields by index.
void DateTimePicker::Paint(HDC dc)
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    const bool enabled = IsWindowEnabled(m_hwnd) != FALSE;
    FillRect(dc, &client, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    HGDIOBJ oldFont = SelectObject(dc, m_font ? m_font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    if (ShowNone())
    {
        RECT box = CheckRect();
        DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (m_checked ? DFCS_CHECKED : 0));
    }
    const bool grey = !enabled || (ShowNone() && !m_checked);
    const std::vector<RECT> rects = FieldRects();
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // Centres the line: a client 20 high and a font 13 high put the text at y = 3.
    const int y = static_cast<int>(client.top + client.bottom - tm.tmHeight) / 2;
    for (size_t i = 0; i < m_fields.size(); ++i)
    {
        std::string text = FieldText(m_fields[i], m_st);
        // Only the year needs this, as other fields take their digits into m_st while they are
        // typed.
        if (static_cast<int>(i) == m_sel && m_fields[i].kind == DateFieldKind::Year && !m_typed.empty())
            text = m_typed;
        const bool selected = static_cast<int>(i) == m_sel && m_focused && !m_calendar && !grey;
        RECT r = rects[i];
        r.top = y;
        r.bottom = y + tm.tmHeight;
        if (selected)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(
            dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : (grey ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT)));
        TextOutA(dc, rects[i].left, y, text.c_str(), static_cast<int>(text.size()));
    }
    // With DTS_UPDOWN that strip belongs to the up-down child, which paints itself.
    if (!UpDown())
    {
        RECT button = ButtonRect();
        DrawFrameControl(dc, &button, DFC_SCROLL,
                         DFCS_SCROLLCOMBOBOX | (m_calendar ? DFCS_PUSHED | DFCS_FLAT : 0) |
                             (enabled ? 0 : DFCS_INACTIVE));
    }
    SelectObject(dc, oldFont);
}

// After a call that can reach the parent, a case either returns at once or asks Alive with the
// local hwnd before it uses a member again.
LRESULT DateTimePicker::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const HWND hwnd = m_hwnd;
    switch (msg)
    {
    case WM_NCCREATE:
        // The picker draws in a sunken frame of its own.
        SetWindowLongPtrA(hwnd, GWL_EXSTYLE, GetWindowLongPtrA(hwnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
        break;
    case WM_CREATE:
        GetLocalTime(&m_st);
        // CompareTimes counts milliseconds, yet no field shows them; zero keeps an invisible
        // remainder out of the comparisons.
        m_st.wMilliseconds = 0;
        Rebuild();
        if (UpDown())
        {
            // The arrows step the selected field: the up-down only says which way, its own
            // position stays in the middle of a range it never reaches the ends of.
            const RECT r = ButtonRect();
            m_spin = CreateWindowExA(0, UPDOWN_CLASSA, nullptr, WS_CHILD | WS_VISIBLE, r.left, r.top,
                                     r.right - r.left, r.bottom - r.top, hwnd, nullptr, nullptr, nullptr);
            // Answering -1 to WM_CREATE makes the creation of the window fail.
            if (!Alive(hwnd))
                return -1;
            if (m_spin)
            {
                SendMessageA(m_spin, UDM_SETRANGE32, 0, 1000);
                SendMessageA(m_spin, UDM_SETPOS32, 0, 500);
            }
        }
        return 0;
    case WM_SIZE:
        // A child window does not follow its parent's size, so it is moved to the new right edge
        // here.
        if (m_spin)
        {
            const RECT r = ButtonRect();
            MoveWindow(m_spin, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_STYLECHANGED:
        Rebuild();
        return 0;
    case WM_SETFONT:
        // The handle is only kept and never deleted by this class; the program must keep the font
        // alive while the picker uses it. Null means the default GUI font.
        m_font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    case WM_GETDLGCODE:
        // Without these a dialog would use the arrow keys to move between its controls instead of
        // passing them on.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        PaintClient(hwnd, reinterpret_cast<HDC>(wParam), [&](HDC dc) { Paint(dc); });
        return 0;
    case WM_ENABLE:
        // A disabled picker cannot keep its calendar open; it closes as if dismissed, with no date
        // taken.
        if (!wParam)
            CloseUp(false, nullptr);
        if (Alive(hwnd))
        {
            InvalidateRect(hwnd, nullptr, TRUE);
            if (m_spin)
                InvalidateRect(m_spin, nullptr, TRUE);
        }
        return 0;
    case WM_SETFOCUS:
        m_focused = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        SendNotifyCode(hwnd, NM_SETFOCUS);
        return 0;
    // The order matters to the parent: it hears of the date completed by leaving the field, then
    // of the calendar closing, and of the lost focus last.
    case WM_KILLFOCUS:
        m_focused = false;
        if (!CommitTyped())
            return 0;
        CloseUp(false, nullptr);
        if (!Alive(hwnd))
            return 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        SendNotifyCode(hwnd, NM_KILLFOCUS);
        return 0;
    // Alt+Down arrives as a system key. The others go on to DefWindowProcA, which needs them for
    // menus.
    case WM_SYSKEYDOWN:
        if (wParam == VK_DOWN && !UpDown())
        {
            DropDown();
            return 0;
        }
        break;
    case WM_KEYDOWN:
        // The picker keeps the keyboard while the calendar is open and hands it the keys, so none
        // of them edits a field underneath.
        if (m_calendar)
        {
            SendMessageA(m_calendar, WM_KEYDOWN, wParam, lParam);
            return 0;
        }
        switch (wParam)
        {
        case VK_LEFT:
        case VK_RIGHT:
            if (CommitTyped() && Alive(hwnd))
                Select(NextEditable(m_sel, wParam == VK_LEFT ? -1 : 1));
            return 0;
        case VK_UP:
        // The plus and minus of the number pad also send a WM_CHAR, which Type ignores as neither
        // digit nor letter.
        case VK_ADD:
            Step(1);
            return 0;
        case VK_DOWN:
        case VK_SUBTRACT:
            Step(-1);
            return 0;
        case VK_HOME:
        // End starts one past the last entry and walks back to the last editable field.
        case VK_END:
            if (CommitTyped() && Alive(hwnd))
                Select(wParam == VK_HOME ? FirstEditable()
                                         : NextEditable(static_cast<int>(m_fields.size()), -1));
            return 0;
        case VK_F4:
            DropDown();
            return 0;
        case VK_SPACE:
            if (ShowNone())
                Change(m_st, !m_checked);
            return 0;
        default:
            return 0;
        }
    case WM_CHAR:
        // Space has done its work in WM_KEYDOWN.
        if (!m_calendar && wParam != VK_SPACE)
            Type(static_cast<char>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    // The class asks for double clicks, so the second of two quick clicks comes as this message;
    // treated as a plain press, it still toggles the box or the button.
    case WM_LBUTTONDBLCLK:
    {
        if (GetFocus() != hwnd)
        {
            SetFocus(hwnd);
            if (!Alive(hwnd))
                return 0;
        }
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const RECT box = CheckRect();
        // The whole height counts, and two pixels beyond the box: with a 13 pixel box, anything
        // left of x = 18.
        if (ShowNone() && p.x < box.right + 2)
        {
            Change(m_st, !m_checked);
            return 0;
        }
        // Tested before the fields, because long text can run on beneath the button.
        const RECT button = ButtonRect();
        if (!UpDown() && PtInRect(&button, p))
        {
            if (m_calendar)
                CloseUp(false, nullptr);
            else
                DropDown();
            return 0;
        }
        if (!CommitTyped() || !Alive(hwnd))
            return 0;
        // Measured after the commit, which may have changed the width of the text. A click on a
        // literal selects nothing.
        const std::vector<RECT> rects = FieldRects();
        for (size_t i = 0; i < rects.size(); ++i)
            if (IsEditable(m_fields[i].kind) && p.x >= rects[i].left && p.x < rects[i].right)
                Select(static_cast<int>(i));
        return 0;
    }
    case WM_NOTIFY:
    {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr && m_spin && hdr->hwndFrom == m_spin && hdr->code == UDN_DELTAPOS)
        {
            const NMUPDOWN* d = reinterpret_cast<const NMUPDOWN*>(lParam);
            // Only the sign is used, so an accelerated up-down that reports 5 still moves the
            // field by one.
            Step(d->iDelta > 0 ? 1 : -1);
            return 1; // refused: the up-down's position stays where it is
        }
        return 0;
    }
    case kCalendarDone:
        CloseUp(wParam != 0, reinterpret_cast<const SYSTEMTIME*>(lParam));
        return 0;
    case DTM_GETSYSTEMTIME:
    {
        SYSTEMTIME* st = reinterpret_cast<SYSTEMTIME*>(lParam);
        if (!st)
            return GDT_ERROR;
        // The caller's record is left untouched in this case.
        if (ShowNone() && !m_checked)
            return GDT_NONE;
        *st = m_st;
        return GDT_VALID;
    }
    case DTM_SETSYSTEMTIME:
    {
        // The date itself stays in m_st. A picker without a check box has no way to show "none"
        // and refuses.
        if (wParam == GDT_NONE)
        {
            if (!ShowNone())
                return FALSE;
            m_checked = false;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        const SYSTEMTIME* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
        if (wParam != GDT_VALID || !st || !IsValidDate(*st))
            return FALSE;
        // Set by the program: nothing is told to the parent.
        m_st = *st;
        if (m_min && CompareTimes(m_st, *m_min) < 0)
            m_st = *m_min;
        if (m_max && CompareTimes(m_st, *m_max) > 0)
            m_st = *m_max;
        m_st.wDayOfWeek = static_cast<WORD>(DayOfWeek(m_st.wYear, m_st.wMonth, m_st.wDay));
        m_checked = true;
        m_typed.clear();
        // An open calendar is moved along, or it would go on showing the old date.
        if (m_calendar)
            SendMessageA(m_calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&m_st));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    // An end that is not set is filled with zeros; the answer's flags tell which of the two
    // records mean something.
    case DTM_GETRANGE:
    {
        SYSTEMTIME* range = reinterpret_cast<SYSTEMTIME*>(lParam);
        if (!range)
            return 0;
        DWORD which = 0;
        range[0] = m_min.value_or(SYSTEMTIME{});
        range[1] = m_max.value_or(SYSTEMTIME{});
        which |= m_min ? GDTR_MIN : 0;
        which |= m_max ? GDTR_MAX : 0;
        return which;
    }
    case DTM_SETRANGE:
    {
        const SYSTEMTIME* range = reinterpret_cast<const SYSTEMTIME*>(lParam);
        if ((wParam & (GDTR_MIN | GDTR_MAX)) && !range)
            return FALSE;
        // Both ends are checked before either is stored, so a refused call leaves the old range
        // whole.
        if (((wParam & GDTR_MIN) && !IsValidDate(range[0])) ||
            ((wParam & GDTR_MAX) && !IsValidDate(range[1])))
            return FALSE;
        // An end whose flag is missing is removed, not kept: GDTR_MIN alone drops an earlier
        // maximum.
        m_min = (wParam & GDTR_MIN) ? std::optional<SYSTEMTIME>(range[0]) : std::nullopt;
        m_max = (wParam & GDTR_MAX) ? std::optional<SYSTEMTIME>(range[1]) : std::nullopt;
        if (m_min && CompareTimes(m_st, *m_min) < 0)
            m_st = *m_min;
        if (m_max && CompareTimes(m_st, *m_max) > 0)
            m_st = *m_max;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case DTM_SETFORMATA:
    {
        const char* picture = reinterpret_cast<const char*>(lParam);
        // A null or empty picture returns to the one for the style.
        m_picture = picture ? picture : "";
        // Makes Rebuild start at the first editable field, as an old index means nothing in a new
        // picture.
        m_sel = -1;
        Rebuild();
        return TRUE;
    }
    case DTM_GETMONTHCAL:
        return reinterpret_cast<LRESULT>(m_calendar);
    case WM_DESTROY:
        // The up-down is a child and goes with the picker; the calendar is destroyed by hand, its
        // handle cleared beforehand as in CloseUp.
        if (m_calendar)
        {
            HWND calendar = m_calendar;
            m_calendar = nullptr;
            DestroyWindow(calendar);
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK DateTimePickerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DateTimePicker* picker =
        StateForMessage<DateTimePicker>(hwnd, msg, [hwnd] { return new DateTimePicker(hwnd); });
    if (!picker)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    return picker->Handle(msg, wParam, lParam);
}

} // namespace

// The local static registers on the first call and repeats that answer afterwards. The calendar's
// class is tried only once the picker's own is in place, and both must succeed.
bool RegisterDateTimePickerClass()
{
    static const bool registered =
        RegisterControlClass(DATETIMEPICK_CLASSA, DateTimePickerProc, CS_DBLCLKS) &&
        RegisterMonthCalendarClass();
    return registered;
}

} // namespace win32::controls
