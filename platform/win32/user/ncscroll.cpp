/*
 * Keeps the scroll state of windows' own horizontal and vertical bars, paints the bars beside the
 * client area and runs the mouse tracking on them. A setter changes the model in g_bars under
 * g_lock, lets go of the lock, then adjusts the window style where needed and repaints. The style
 * bit says whether a bar is shown; the map only holds what it shows. The position and range
 * functions go through SetScrollInfo and GetScrollInfo. Requests for SB_CTL bypass the map and go
 * to the control window itself.
 */
#include "ncscroll.h"

#include "error.h"
#include "message.h"
#include "paint.h"
#include "scrollbarmodel.h"
#include "scrollbartrack.h"
#include "sysmetrics.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

using namespace win32::wnd;

namespace
{

// Both arrays are indexed directly by SB_HORZ (0) and SB_VERT (1), so a bar number must have
// passed WindowBar, or come from a fixed choice, before it is used here.
struct Bars
{
    ScrollBarModel bar[2];                 // SB_HORZ, SB_VERT
    bool autoDisabled[2] = {false, false}; // disabled by SIF_DISABLENOSCROLL, not by EnableScrollBar
};

// Guards g_bars. It is not recursive, so painting, style changes and sent messages, which can lead
// back into these functions, happen after it is released.
std::mutex g_lock;
std::map<HWND, Bars> g_bars;

DWORD StyleBit(int bar)
{
    return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
}

DWORD StyleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
}

// The bar's rectangle in window coordinates (and the window's origin on the screen).
bool BarRect(HWND hwnd, int bar, RECT& out, POINT& origin)
{
    RECT window{}, client{};
    if (!GetWindowRect(hwnd, &window) || !GetClientRect(hwnd, &client))
        return false;
    POINT tl{0, 0};
    ClientToScreen(hwnd, &tl);
    // The client area's offset inside the window. With the window at x 100, the client origin at
    // screen x 104 and a client width of 200, l is 4 and r is 204, so the vertical bar starts at
    // 204, just outside the client area.
    const int l = tl.x - window.left, t = tl.y - window.top;
    const int r = l + client.right, b = t + client.bottom;
    if (bar == SB_VERT)
        out = RECT{r, t, r + GetSystemMetrics(SM_CXVSCROLL), b};
    else
        out = RECT{l, b, r, b + GetSystemMetrics(SM_CYHSCROLL)};
    origin = POINT{window.left, window.top};
    return true;
}

void DrawBar(HWND hwnd, HDC hdc, int bar, ScrollPart pressed)
{
    if (!(StyleOf(hwnd) & StyleBit(bar)))
        return;
    RECT r{};
    POINT origin{};
    if (!BarRect(hwnd, bar, r, origin))
        return;
    // Painting works on a copy, so the lock is not held while drawing. A window that has the style
    // but no stored state yet is drawn from a default model.
    ScrollBarModel model;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = g_bars.find(hwnd);
        if (it != g_bars.end())
            model = it->second.bar[bar];
    }
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const ScrollBarLayout layout = model.Layout(r, bar == SB_VERT, enabled);
    model.Paint(hdc, layout, POINT{0, 0}, enabled, pressed, DefaultScrollTrackBrush());
}

void RedrawBar(HWND hwnd, int bar, ScrollPart pressed = ScrollPart::None)
{
    if (!IsWindowVisible(hwnd))
        return;
    if (HDC hdc = GetWindowDC(hwnd))
    {
        DrawBar(hwnd, hdc, bar, pressed);
        ReleaseDC(hwnd, hdc);
    }
}

// Adds or removes style bits. An unchanged style returns early, which spares a frame recalculation
// on every scroll update; a changed one needs SWP_FRAMECHANGED, so that the client area gives up
// or regains the bar's strip.
void SetShown(HWND hwnd, DWORD bits, bool show)
{
    const DWORD style = StyleOf(hwnd);
    const DWORD next = show ? (style | bits) : (style & ~bits);
    if (next == style)
        return;
    SetWindowLongPtrA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(next));
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool ValidInfo(LPCSCROLLINFO si)
{
    // The size without nTrackPos is taken too, as the older form of the record.
    return si && (si->cbSize == sizeof(SCROLLINFO) || si->cbSize == sizeof(SCROLLINFO) - sizeof(int));
}

// Checks the window and the bar number and sets the last error on failure. SB_CTL and SB_BOTH fail
// here too, so callers must deal with those before calling.
bool WindowBar(HWND hwnd, int bar)
{
    if (!IsWindow(hwnd))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (bar != SB_HORZ && bar != SB_VERT)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

} // namespace

namespace win32::wnd
{

void DrawNonClientScrollBars(HWND hwnd, HDC windowDC)
{
    DrawBar(hwnd, windowDC, SB_HORZ, ScrollPart::None);
    DrawBar(hwnd, windowDC, SB_VERT, ScrollPart::None);
}

void TrackNonClientScrollBar(HWND hwnd, WPARAM hit, POINT screen)
{
    const int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
    ScrollBarTarget t;
    t.owner = hwnd;
    t.notify = hwnd;
    t.ctl = nullptr;
    t.vertical = bar == SB_VERT;
    // Tells the tracker the current state, and returns false once the window is gone or has lost
    // the bar. BarRect answers in window coordinates while the press is in screen coordinates,
    // hence the shift by the window's origin.
    t.read = [hwnd, bar](ScrollBarModel& model, RECT& rect, bool& enabled)
    {
        POINT origin{};
        if (!IsWindow(hwnd) || !(StyleOf(hwnd) & StyleBit(bar)) || !BarRect(hwnd, bar, rect, origin))
            return false;
        rect = RECT{rect.left + origin.x, rect.top + origin.y, rect.right + origin.x, rect.bottom + origin.y};
        std::lock_guard<std::mutex> guard(g_lock);
        model = g_bars[hwnd].bar[bar];
        enabled = IsWindowEnabled(hwnd) != FALSE;
        return true;
    };
    // Uses find rather than operator[], so a window forgotten in the middle of tracking does not
    // get a new entry.
    t.setTrack = [hwnd, bar](bool tracking, int pos)
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = g_bars.find(hwnd);
        if (it == g_bars.end())
            return;
        it->second.bar[bar].tracking = tracking;
        it->second.bar[bar].trackPos = it->second.bar[bar].Clamp(pos);
    };
    t.redraw = [hwnd, bar](ScrollPart pressed) { RedrawBar(hwnd, bar, pressed); };
    TrackScrollBar(t, screen);
}

// Without this the entry would outlive the window, and a later window with the same handle value
// would start with its bars.
void ForgetScrollBars(HWND hwnd)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_bars.erase(hwnd);
}

} // namespace win32::wnd

int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw)
{
    if (!ValidInfo(lpsi))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (nBar == SB_CTL)
        return static_cast<int>(
            SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(lpsi)));
    if (!WindowBar(hwnd, nBar))
        return 0;
    int pos = 0;
    bool scrollable = false;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        Bars& bars = g_bars[hwnd];
        ScrollBarModel& m = bars.bar[nBar];
        // The model's answer is what the caller gets back, whatever happens to the style
        // afterwards.
        pos = m.Set(*lpsi);
        scrollable = m.Scrollable();
        // Not needed any more: disabled with SIF_DISABLENOSCROLL (enabled again once it is
        // needed), hidden otherwise.
        if (lpsi->fMask & (SIF_RANGE | SIF_PAGE))
        {
            if ((lpsi->fMask & SIF_DISABLENOSCROLL) && !scrollable)
            {
                // Remembers whether this call did the disabling. If EnableScrollBar had already
                // disabled both arrows, the flag stays false and a later, larger range does not
                // enable them again. If an earlier call here did it, the flag stays true.
                bars.autoDisabled[nBar] = m.disabledArrows != ESB_DISABLE_BOTH || bars.autoDisabled[nBar];
                m.disabledArrows = ESB_DISABLE_BOTH;
            }
            else if (scrollable && bars.autoDisabled[nBar])
            {
                m.disabledArrows = ESB_ENABLE_BOTH;
                bars.autoDisabled[nBar] = false;
            }
        }
    }
    // Only a change of range or page can hide the bar. A call with SIF_POS alone leaves the style
    // as it is, and SIF_DISABLENOSCROLL keeps the bar visible even when there is nothing to
    // scroll.
    if ((lpsi->fMask & (SIF_RANGE | SIF_PAGE)) && !(lpsi->fMask & SIF_DISABLENOSCROLL))
        SetShown(hwnd, StyleBit(nBar), scrollable);
    else if (lpsi->fMask & SIF_DISABLENOSCROLL)
        SetShown(hwnd, StyleBit(nBar), true);
    // Comes after the style change, because DrawBar looks at the style and draws nothing for a bar
    // that was just hidden.
    if (redraw)
        RedrawBar(hwnd, nBar);
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi)
{
    // A mask that asks for nothing is an error, not an empty success.
    if (!ValidInfo(lpsi) || !(lpsi->fMask & SIF_ALL))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (nBar == SB_CTL)
        return SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpsi)) ? TRUE : FALSE;
    if (!WindowBar(hwnd, nBar))
        return FALSE;
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_bars.find(hwnd);
    if (it == g_bars.end() && !(StyleOf(hwnd) & StyleBit(nBar)))
        return FALSE; // the window never had that bar
    ScrollBarModel model = it == g_bars.end() ? ScrollBarModel() : it->second.bar[nBar];
    if (lpsi->cbSize != sizeof(SCROLLINFO))
    {
        SCROLLINFO full = *lpsi;
        full.fMask &= ~SIF_TRACKPOS;
        model.Get(full);
        std::memcpy(lpsi, &full, lpsi->cbSize);
        return TRUE;
    }
    model.Get(*lpsi);
    return TRUE;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw)
{
    if (nBar == SB_CTL)
        return static_cast<int>(SendMessageA(hWnd, SBM_SETPOS, static_cast<WPARAM>(nPos), bRedraw));
    SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
    // The old position is read before the write, since SetScrollInfo's result is not used here. It
    // counts as 0 when the window has neither state nor style for the bar.
    const int old = GetScrollInfo(hWnd, nBar, &si) ? si.nPos : 0;
    si.nPos = nPos;
    if (!WindowBar(hWnd, nBar))
        return 0;
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return old;
}

int GetScrollPos(HWND hWnd, int nBar)
{
    if (nBar == SB_CTL)
        return static_cast<int>(SendMessageA(hWnd, SBM_GETPOS, 0, 0));
    SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hWnd, nBar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    // Subtracts in 64 bits because the span may not fit an int: from -2000000000 to 2000000000 it
    // is 4000000000, which is above 0x7FFFFFFF and is refused.
    if (static_cast<int64_t>(nMaxPos) - nMinPos > 0x7FFFFFFF)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (nBar == SB_CTL)
    {
        SendMessageA(hWnd, bRedraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(nMinPos),
                     nMaxPos);
        return IsWindow(hWnd);
    }
    if (!WindowBar(hWnd, nBar))
        return FALSE;
    // SIF_RANGE without SIF_DISABLENOSCROLL means that this call can also show or hide the bar.
    SCROLLINFO si{sizeof(si), SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos)
{
    if (!lpMinPos || !lpMaxPos)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpMinPos = *lpMaxPos = 0;
    if (nBar == SB_CTL)
    {
        SendMessageA(hWnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos),
                     reinterpret_cast<LPARAM>(lpMaxPos));
        return IsWindow(hWnd);
    }
    SCROLLINFO si{sizeof(si), SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hWnd, nBar, &si))
        return FALSE;
    *lpMinPos = si.nMin;
    *lpMaxPos = si.nMax;
    return TRUE;
}

// Changes only the style; range, position and disabled arrows are kept for when the bar returns. A
// later SetScrollInfo with a range or page may override the choice.
BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow)
{
    if (wBar == SB_CTL)
    {
        if (!IsWindow(hWnd))
            return FALSE;
        ShowWindow(hWnd, bShow ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    // WindowBar rejects SB_BOTH, so SB_HORZ stands in for it to get the window checked.
    if (!WindowBar(hWnd, wBar == SB_BOTH ? SB_HORZ : wBar))
        return FALSE;
    const DWORD bits = wBar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : StyleBit(wBar);
    SetShown(hWnd, bits, bShow != FALSE);
    return TRUE;
}

// Returns TRUE only if some bar really changed. For SB_BOTH with the horizontal bar already in the
// wanted state, just the vertical one is updated and redrawn, and the result is still TRUE.
BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows)
{
    wArrows &= ESB_DISABLE_BOTH;
    if (wSBflags == SB_CTL)
        return SendMessageA(hWnd, SBM_ENABLE_ARROWS, wArrows, 0) ? TRUE : FALSE;
    if (!WindowBar(hWnd, wSBflags == SB_BOTH ? SB_HORZ : static_cast<int>(wSBflags)))
        return FALSE;
    bool changed = false;
    for (int bar : {SB_HORZ, SB_VERT})
    {
        if (wSBflags != SB_BOTH && static_cast<int>(wSBflags) != bar)
            continue;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            Bars& bars = g_bars[hWnd];
            ScrollBarModel& m = bars.bar[bar];
            // This continue also leaves the inner scope, which releases the lock before the next
            // bar takes it.
            if (m.disabledArrows == wArrows)
                continue;
            bars.autoDisabled[bar] = false; // the caller's choice from now on
            m.disabledArrows = wArrows;
        }
        changed = true;
        RedrawBar(hWnd, bar);
    }
    return changed ? TRUE : FALSE;
}
