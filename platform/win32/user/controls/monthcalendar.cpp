/*
 * Draws a six-week month grid and turns mouse presses and forwarded keys into a date for the owner
 * window. OpenMonthCalendar creates the popup, fills in its state, shows it without activating it
 * and then takes the mouse capture. CalendarProc handles what follows: keys go through MoveSel,
 * presses are matched against the same layout constants that Paint draws with, and FirstShown and
 * CellDate map a cell to its date for both. Each way of leaving ends in Finish, which reports to
 * the owner once. The month on show and the selected day are separate state, so browsing does not
 * change the selection.
 */
#include "controls/monthcalendar.h"

#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/datefields.h"
#include "controls/paintclient.h"
#include "windows.h"
#include "wintime.h"

#include <algorithm>
#include <string>

namespace win32::controls
{

namespace
{

// Layout in client pixels. Paint and the hit test in WM_LBUTTONDOWN both work from these values,
// so a change here moves the drawing and the click areas together.
constexpr int kCell = 24;
constexpr int kRow = 17;
constexpr int kPad = 4;
constexpr int kTitle = 22;
constexpr int kWidth = 7 * kCell + 2 * kPad;
// Title, one row of day names and six rows of days. Six are needed because a 31-day month that
// starts on a Saturday has 6 days before it, and 6 + 31 = 37 cells do not fit in five weeks.
constexpr int kHeight = kTitle + kRow + 6 * kRow + 2 * kPad;

struct Calendar
{
    HWND owner = nullptr;
    // The selected day. Its time of day is carried along when the date changes, so the owner gets
    // back the time it passed in.
    SYSTEMTIME sel{};
    // The month on show, which the arrows can move away from the month of sel.
    int year = 2000;
    int month = 1;
    // Set by the first Finish; from then on no further result is sent.
    bool done = false;
};

Calendar* StateOf(HWND hwnd)
{
    return ControlState<Calendar>(hwnd);
}

// The square of the previous or next button, at the left or right end of the title. Used for
// drawing and for hit testing.
RECT Arrow(bool next)
{
    return next ? RECT{kWidth - kPad - 18, kPad + 2, kWidth - kPad, kPad + 18}
                : RECT{kPad, kPad + 2, kPad + 18, kPad + 18};
}

// The first day shown: the Sunday on or before the month's first.
void FirstShown(const Calendar& c, int& y, int& m, int& d)
{
    const int lead = DayOfWeek(c.year, c.month, 1);
    y = c.year;
    m = c.month;
    // A month starting on a Wednesday has lead 3, so d is -2; adding the 31 days of the month
    // before gives 29, the Sunday that opens the grid. With lead 0 the grid opens on the first
    // itself.
    d = 1 - lead;
    if (d < 1)
    {
        m -= 1;
        if (m < 1)
        {
            m = 12;
            y -= 1;
        }
        d += DaysInMonth(y, m);
    }
}

// The date of the cell at (column, row) of the grid.
SYSTEMTIME CellDate(const Calendar& c, int column, int row)
{
    int y, m, d;
    FirstShown(c, y, m, d);
    // Walks day by day from the first cell, at most 41 steps, so month and year ends are crossed
    // by the plain carry below.
    for (int i = 0; i < row * 7 + column; ++i)
    {
        if (++d > DaysInMonth(y, m))
        {
            d = 1;
            if (++m > 12)
            {
                m = 1;
                ++y;
            }
        }
    }
    // Starts from the selection to keep its time fields; only the date fields are replaced.
    SYSTEMTIME st = c.sel;
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wDayOfWeek = static_cast<WORD>(DayOfWeek(y, m, d));
    return st;
}

void ShowMonthOf(Calendar& c, const SYSTEMTIME& st)
{
    c.year = st.wYear;
    c.month = st.wMonth;
}

// Ends the calendar and tells the owner. Callers must not use the state afterwards, since the
// owner may destroy the window while it handles the message.
void Finish(HWND hwnd, Calendar& c, bool picked)
{
    if (c.done)
        return;
    // Must be set before ReleaseCapture: that call sends WM_CAPTURECHANGED, which enters Finish
    // again as a cancel and would otherwise report before the real result.
    c.done = true;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    // A local copy, so the pointer stays good during the send even if the calendar's state goes
    // away. The owner has to copy the date before it returns.
    SYSTEMTIME st = c.sel;
    SendMessageA(c.owner, kCalendarDone, picked ? TRUE : FALSE, picked ? reinterpret_cast<LPARAM>(&st) : 0);
}

// Works on a copy and stores it only when the year ends up within 1601 to 9999; otherwise
// selection and view stay as they were.
void MoveSel(HWND hwnd, Calendar& c, int days, int months)
{
    SYSTEMTIME st = c.sel;
    if (months != 0)
    {
        // Counts months from 0 so that division gives the year carry. January with -1 gives m =
        // -1, a carry of (-1 - 11) / 12 = -1 and month 12; December with +1 gives m = 12, a carry
        // of 1 and month 1.
        int m = st.wMonth - 1 + months;
        int y = st.wYear + (m < 0 ? (m - 11) / 12 : m / 12);
        m = ((m % 12) + 12) % 12 + 1;
        if (y < 1601 || y > 9999)
            return;
        st.wYear = static_cast<WORD>(y);
        st.wMonth = static_cast<WORD>(m);
        // Shortens the day to fit the new month: 31 March moved back one month becomes 28 or 29
        // February.
        st.wDay = static_cast<WORD>(std::min<int>(st.wDay, DaysInMonth(y, m)));
    }
    for (int i = 0; i < std::abs(days); ++i)
    {
        if (days > 0 && ++st.wDay > DaysInMonth(st.wYear, st.wMonth))
        {
            st.wDay = 1;
            if (++st.wMonth > 12)
            {
                st.wMonth = 1;
                ++st.wYear;
            }
        }
        else if (days < 0 && --st.wDay < 1)
        {
            if (--st.wMonth < 1)
            {
                st.wMonth = 12;
                --st.wYear;
            }
            st.wDay = static_cast<WORD>(DaysInMonth(st.wYear, st.wMonth));
        }
    }
    if (st.wYear < 1601 || st.wYear > 9999)
        return;
    st.wDayOfWeek = static_cast<WORD>(DayOfWeek(st.wYear, st.wMonth, st.wDay));
    c.sel = st;
    ShowMonthOf(c, st);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Paint(HWND hwnd, Calendar& c, HDC dc)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    RECT title{kPad, kPad, kWidth - kPad, kPad + kTitle - 2};
    FillRect(dc, &title, GetSysColorBrush(COLOR_BTNFACE));
    RECT prev = Arrow(false);
    RECT next = Arrow(true);
    DrawFrameControl(dc, &prev, DFC_SCROLL, DFCS_SCROLLLEFT | DFCS_FLAT);
    DrawFrameControl(dc, &next, DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_FLAT);
    SYSTEMTIME first{};
    first.wYear = static_cast<WORD>(c.year);
    first.wMonth = static_cast<WORD>(c.month);
    // The title needs a date that exists in the shown month. The selected day might not, such as
    // the 31st in a 30-day month, so the first is used.
    first.wDay = 1;
    char text[64] = {};
    GetDateFormatA(LOCALE_USER_DEFAULT, 0, &first, "MMMM yyyy", text, sizeof text);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextA(dc, text, -1, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The days' names, from the week of the month's first Sunday.
    int y0, m0, d0;
    FirstShown(c, y0, m0, d0);
    for (int col = 0; col < 7; ++col)
    {
        const SYSTEMTIME day = CellDate(c, col, 0);
        char name[16] = {};
        GetDateFormatA(LOCALE_USER_DEFAULT, 0, &day, "ddd", name, sizeof name);
        name[2] = 0;
        RECT cell{kPad + col * kCell, kPad + kTitle, kPad + (col + 1) * kCell, kPad + kTitle + kRow};
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        DrawTextA(dc, name, -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, kPad, kPad + kTitle + kRow - 1, nullptr);
    LineTo(dc, kWidth - kPad, kPad + kTitle + kRow - 1);
    // The pen has to be out of the DC before it can be deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 7; ++col)
        {
            const SYSTEMTIME day = CellDate(c, col, row);
            RECT cell{kPad + col * kCell, kPad + kTitle + kRow + row * kRow, kPad + (col + 1) * kCell,
                      kPad + kTitle + kRow + (row + 1) * kRow};
            // Compares the date alone, so the time held in sel plays no part.
            const bool selected =
                day.wYear == c.sel.wYear && day.wMonth == c.sel.wMonth && day.wDay == c.sel.wDay;
            COLORREF ink = GetSysColor(day.wMonth == c.month ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
            if (selected)
            {
                FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
                ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
            }
            const std::string number = std::to_string(day.wDay);
            SetTextColor(dc, ink);
            DrawTextA(dc, number.c_str(), -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
}

LRESULT CALLBACK CalendarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Calendar* c = StateForMessage<Calendar>(hwnd, msg, [] { return new Calendar; });
    if (!c)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg)
    {
    case WM_MOUSEACTIVATE:
        // Keeps activation with the owner, which goes on receiving the keys and forwards them
        // here.
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        // Paint fills the whole client area, so erasing first would only flicker.
        return 1;
    case WM_PAINT:
        PaintClient(hwnd, reinterpret_cast<HDC>(wParam), [&](HDC dc) { Paint(hwnd, *c, dc); });
        return 0;
    case MCM_GETCURSEL:
        if (SYSTEMTIME* st = reinterpret_cast<SYSTEMTIME*>(lParam))
        {
            *st = c->sel;
            return TRUE;
        }
        return FALSE;
    case MCM_SETCURSEL:
        // A null or invalid date is refused and leaves the state alone. Setting a date does not
        // count as a pick, so the owner is not told.
        if (const SYSTEMTIME* st = reinterpret_cast<const SYSTEMTIME*>(lParam); st && IsValidDate(*st))
        {
            c->sel = *st;
            ShowMonthOf(*c, *st);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_KEYDOWN:
        switch (wParam)
        {
        case VK_LEFT:
            MoveSel(hwnd, *c, -1, 0);
            break;
        case VK_RIGHT:
            MoveSel(hwnd, *c, 1, 0);
            break;
        case VK_UP:
            MoveSel(hwnd, *c, -7, 0);
            break;
        case VK_DOWN:
            MoveSel(hwnd, *c, 7, 0);
            break;
        case VK_PRIOR:
            MoveSel(hwnd, *c, 0, -1);
            break;
        case VK_NEXT:
            MoveSel(hwnd, *c, 0, 1);
            break;
        case VK_RETURN:
            Finish(hwnd, *c, true);
            break;
        case VK_ESCAPE:
        case VK_F4:
            Finish(hwnd, *c, false);
            break;
        default:
            break;
        }
        return 0;
    case WM_LBUTTONDOWN:
    {
        // While the mouse is captured, presses outside the window arrive too, with coordinates
        // that can be negative, hence the signed macros.
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT client{};
        GetClientRect(hwnd, &client);
        if (!PtInRect(&client, p))
        {
            Finish(hwnd, *c, false); // a press anywhere else leaves it
            return 0;
        }
        const RECT prev = Arrow(false);
        const RECT next = Arrow(true);
        if (PtInRect(&prev, p) || PtInRect(&next, p))
        {
            // The month moves; the day picked stays until another is clicked.
            int m = c->month + (PtInRect(&next, p) ? 1 : -1);
            int y = c->year;
            if (m < 1)
            {
                m = 12;
                --y;
            }
            else if (m > 12)
            {
                m = 1;
                ++y;
            }
            if (y >= 1601 && y <= 9999)
            {
                c->year = y;
                c->month = m;
            }
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        // A press at (100, 80) gives column 96 / 24 = 4 and row 37 / 17 = 2.
        const int col = (p.x - kPad) / kCell;
        const int row = (p.y - kPad - kTitle - kRow) / kRow;
        // The test on p.y is needed because division rounds towards zero: at y = 40 the row is -3
        // / 17 = 0, and a press on the day names would pick from the first week.
        if (p.y >= kPad + kTitle + kRow && col >= 0 && col < 7 && row >= 0 && row < 6)
        {
            // The selection is stored and the repaint requested before Finish, which reads sel and
            // may cost the window its life.
            c->sel = CellDate(*c, col, row);
            ShowMonthOf(*c, c->sel);
            InvalidateRect(hwnd, nullptr, TRUE);
            Finish(hwnd, *c, true);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Losing the mouse to another window counts as leaving without a pick. After a Finish of
        // our own, the done flag makes this call do nothing.
        if (reinterpret_cast<HWND>(lParam) != hwnd)
            Finish(hwnd, *c, false);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

bool RegisterMonthCalendarClass()
{
    // Registers on the first call and keeps the answer, so a failure is not tried again.
    static const bool registered = RegisterControlClass(MONTHCAL_CLASSA, CalendarProc, 0);
    return registered;
}

// The date is taken as given, without the check MCM_SETCURSEL makes, so the caller must pass a
// valid one. Returns null when the class or the window cannot be made.
HWND OpenMonthCalendar(HWND owner, const SYSTEMTIME& date)
{
    if (!RegisterMonthCalendarClass())
        return nullptr;
    RECT r{};
    GetWindowRect(owner, &r);
    // Under the picker, its right edge with the picker's when right-aligned, else its left edge.
    const bool right = (GetWindowLongPtrA(owner, GWL_STYLE) & DTS_RIGHTALIGN) != 0;
    // One pixel of border on each side, which leaves the client area exactly kWidth by kHeight.
    const int w = kWidth + 2;
    const int h = kHeight + 2;
    const int x = right ? static_cast<int>(r.right) - w : static_cast<int>(r.left);
    HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, MONTHCAL_CLASSA, nullptr,
                                WS_POPUP | WS_BORDER, x, r.bottom, w, h, owner, nullptr, nullptr, nullptr);
    if (!hwnd)
        return nullptr;
    Calendar* c = StateOf(hwnd);
    // The owner and date go in before the window is shown and captures the mouse, because from
    // then on a message can paint it or finish it.
    c->owner = owner;
    c->sel = date;
    ShowMonthOf(*c, date);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    SetCapture(hwnd);
    return hwnd;
}

} // namespace win32::controls
