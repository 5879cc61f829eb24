// The progress bar: a position inside a range (full 32 bits), drawn as a run of blocks or as one
// smooth bar, left to right or bottom to top.
#include "controls/progress.h"

#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/paintclient.h"
#include "windows.h"

#include <algorithm>
#include <cstdint>

namespace
{

struct State
{
    // The ends are stored as the program gave them, even when low is above high; Clamp and the
    // span checks deal with that case.
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;
    // CLR_DEFAULT stands for the system colour, looked up at each paint.
    COLORREF bar = CLR_DEFAULT;
    COLORREF back = CLR_DEFAULT;
};

State* StateOf(HWND hwnd)
{
    return win32::controls::ControlState<State>(hwnd);
}

// Takes 64 bits so that callers can add a step or delta to a position near the limits of int
// without overflow; the result fits because both ends are ints.
int Clamp(const State& s, int64_t v)
{
    // A range given upside down still holds the position between its ends.
    const int lo = std::min(s.low, s.high), hi = std::max(s.low, s.high);
    return static_cast<int>(std::clamp<int64_t>(v, lo, hi));
}

void Paint(HWND hwnd, HDC hdc)
{
    const State* s = StateOf(hwnd);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
    RECT client{};
    GetClientRect(hwnd, &client);
    // Only a brush created here is deleted below; system colour brushes belong to the system.
    HBRUSH back = s && s->back != CLR_DEFAULT ? CreateSolidBrush(s->back) : nullptr;
    FillRect(hdc, &client, back ? back : GetSysColorBrush(COLOR_3DFACE));
    if (back)
        DeleteObject(back);
    if (s)
    {
        RECT inner = client;
        InflateRect(&inner, -1, -1);
        const bool vertical = (style & PBS_VERTICAL) != 0;
        const int length = vertical ? inner.bottom - inner.top : inner.right - inner.left;
        const int64_t span = static_cast<int64_t>(s->high) - s->low;
        // 64-bit arithmetic, since the span alone can exceed an int. In a range of 0 to 100,
        // position 50 on a length of 198 fills 50 * 198 / 100 = 99 pixels. An empty or reversed
        // range fills nothing.
        const int filled = span > 0 && length > 0
                               ? static_cast<int>((static_cast<int64_t>(s->pos) - s->low) * length / span)
                               : 0;
        HBRUSH bar = s->bar != CLR_DEFAULT ? CreateSolidBrush(s->bar) : nullptr;
        HBRUSH fill = bar ? bar : GetSysColorBrush(COLOR_HIGHLIGHT);
        if (style & PBS_SMOOTH)
        {
            RECT r = inner;
            if (vertical)
                r.top = r.bottom - filled;
            else
                r.right = r.left + filled;
            FillRect(hdc, &r, fill);
        }
        else
        {
            // Blocks two thirds as long as the bar is thick, two pixels apart; the last one shown
            // whole once the position reaches into it.
            const int thick = vertical ? inner.right - inner.left : inner.bottom - inner.top;
            // With a thickness of 15, blocks are 10 long and start every 12 pixels. For 99 filled
            // pixels the ninth starts at 96 and is drawn whole to 106. The minimum of 2 keeps
            // blocks visible on a very thin bar.
            const int block = std::max(2, thick * 2 / 3), gap = 2;
            for (int at = 0; at < filled; at += block + gap)
            {
                // Cuts the last block off at the end of the bar.
                const int end = std::min(at + block, length);
                RECT r = inner;
                if (vertical)
                {
                    // Vertical bars measure from the bottom, so they grow upwards.
                    r.bottom = inner.bottom - at;
                    r.top = inner.bottom - end;
                }
                else
                {
                    r.left = inner.left + at;
                    r.right = inner.left + end;
                }
                FillRect(hdc, &r, fill);
            }
        }
        if (bar)
            DeleteObject(bar);
    }
}

// Returns the position before the change, as the messages that end here require, and repaints only
// if clamping left a different value.
LRESULT SetPos(HWND hwnd, State& s, int64_t pos)
{
    const int old = s.pos;
    s.pos = Clamp(s, pos);
    if (s.pos != old)
        InvalidateRect(hwnd, nullptr, FALSE);
    return old;
}

LRESULT SetRange(HWND hwnd, State& s, int low, int high)
{
    // The old range is packed into 16 bits per end, so larger values lose their upper half: a high
    // end of 70000 comes back as 4464. PBM_GETRANGE gives the full values.
    const LRESULT old = MAKELONG(LOWORD(s.low), LOWORD(s.high));
    s.low = low;
    s.high = high;
    // The old position may lie outside the new range, so it is pulled to the nearest end.
    s.pos = Clamp(s, s.pos);
    InvalidateRect(hwnd, nullptr, FALSE);
    return old;
}

// The slot is the state's bar or back field, changed in place. Passing CLR_DEFAULT brings the
// system colour back.
LRESULT SetColour(HWND hwnd, COLORREF& slot, LPARAM colour)
{
    const COLORREF old = slot;
    slot = static_cast<COLORREF>(colour);
    InvalidateRect(hwnd, nullptr, FALSE);
    return old;
}

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    State* s = StateOf(hwnd);
    // These messages are handled before the null check on s, because some arrive when no state is
    // attached; Paint then draws just the background.
    switch (msg)
    {
    case WM_NCCREATE:
        // The state is attached before any later message can look for it. The frame style is set
        // here too, ahead of the first calculation of the client area.
        win32::controls::AttachControlState(hwnd, new State);
        // The bar sits in a thin sunken frame of its own.
        SetWindowLongPtrA(hwnd, GWL_EXSTYLE, GetWindowLongPtrA(hwnd, GWL_EXSTYLE) | WS_EX_STATICEDGE);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        // s is dangling after this, so the case returns without reaching the second switch.
        win32::controls::FreeControlState(hwnd, s);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        win32::controls::PaintClient(hwnd, reinterpret_cast<HDC>(wParam),
                                     [hwnd](HDC dc) { Paint(hwnd, dc); });
        return 0;
    case WM_SIZE:
        // The filled length depends on the size, so the whole bar is redrawn.
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        return 0;
    }
    if (!s)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg)
    {
    case PBM_SETRANGE:
        // The packed form carries unsigned words, so each end is between 0 and 65535; negative or
        // larger ends need PBM_SETRANGE32.
        return SetRange(hwnd, *s, LOWORD(lParam), HIWORD(lParam));
    case PBM_SETRANGE32:
        return SetRange(hwnd, *s, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE:
        if (auto* range = reinterpret_cast<PBRANGE*>(lParam))
        {
            range->iLow = s->low;
            range->iHigh = s->high;
        }
        // A non-zero wParam asks for the low end, zero for the high end; the record is optional.
        return wParam ? s->low : s->high;
    case PBM_SETPOS:
        return SetPos(hwnd, *s, static_cast<int>(wParam));
    case PBM_GETPOS:
        return s->pos;
    case PBM_DELTAPOS:
        // The cast to int lets a negative delta move the bar back.
        return SetPos(hwnd, *s, static_cast<int64_t>(s->pos) + static_cast<int>(wParam));
    case PBM_SETSTEP:
    {
        const int old = s->step;
        s->step = static_cast<int>(wParam);
        return old;
    }
    case PBM_STEPIT:
    {
        // Past the end the bar starts over from the beginning.
        int64_t next = static_cast<int64_t>(s->pos) + s->step;
        const int64_t span = static_cast<int64_t>(s->high) - s->low;
        // From 95 in a range of 0 to 100, a step of 10 gives 105 and wraps to 5. Landing exactly
        // on 100 does not wrap, so the full bar is shown once. A step of -10 from 5 gives -5 and
        // wraps to 100 - 105 % 100 = 95. With an empty or reversed range nothing wraps and SetPos
        // clamps.
        if (span > 0 && next > s->high)
            next = s->low + (next - s->low) % span;
        else if (span > 0 && next < s->low)
            next = s->high - (s->high - next) % span;
        const int old = s->pos;
        SetPos(hwnd, *s, next);
        return old;
    }
    case PBM_SETBARCOLOR:
        return SetColour(hwnd, s->bar, lParam);
    case PBM_SETBKCOLOR:
        return SetColour(hwnd, s->back, lParam);
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace

namespace win32::controls
{

bool RegisterProgressClass()
{
    // Registered once, on the first call; later calls return the same answer, even a failure.
    static const bool registered =
        RegisterControlClass(PROGRESS_CLASSA, ProgressProc, CS_HREDRAW | CS_VREDRAW);
    return registered;
}

} // namespace win32::controls
