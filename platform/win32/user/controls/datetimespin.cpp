/*
 * Draws two arrows in a small child window and turns presses on them into step notifications for
 * its parent. A press records the held arrow, captures the mouse and starts a timer, whose ticks
 * repeat the step until the button is released or the capture is lost. The window keeps no value
 * of its own; the parent decides what a step means.
 */
#include "controls/datetimespin.h"

#include "controls/builtin.h"
#include "controls/notify.h"
#include "windows.h"

namespace win32::controls
{

namespace
{

constexpr const char* kClassName = "DateTimeSpin";
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 100;

// Which arrow is held: 1 the upper, -1 the lower, 0 none; kept in the window's bytes.
int Held(HWND hwnd)
{
    return static_cast<int>(GetWindowLongPtrA(hwnd, 0));
}

void SetHeld(HWND hwnd, int held)
{
    SetWindowLongPtrA(hwnd, 0, held);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void Step(HWND hwnd, int delta)
{
    SpinDelta record{};
    record.iDelta = delta;
    SendNotify(hwnd, kSpinDeltaPos, &record.hdr);
}

LRESULT CALLBACK SpinProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r{};
        GetClientRect(hwnd, &r);
        RECT up = r;
        // The same midpoint decides a press: in a height of 21, y = 9 is the upper arrow and y =
        // 10 the lower.
        up.bottom = (r.top + r.bottom) / 2;
        RECT down = r;
        down.top = up.bottom;
        const UINT grey = IsWindowEnabled(GetParent(hwnd)) ? 0 : DFCS_INACTIVE;
        DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | grey | (Held(hwnd) == 1 ? DFCS_PUSHED : 0));
        DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | grey | (Held(hwnd) == -1 ? DFCS_PUSHED : 0));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        RECT r{};
        GetClientRect(hwnd, &r);
        const int delta = GET_Y_LPARAM(lParam) < (r.top + r.bottom) / 2 ? 1 : -1;
        SetHeld(hwnd, delta);
        SetCapture(hwnd);
        SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
        // Sent last, as the parent's handler runs inside the call.
        Step(hwnd, delta);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kRepeatTimer && Held(hwnd) != 0 && GetCapture() == hwnd)
        {
            // Setting a timer with the same id replaces it, so the long first wait gives way to
            // the short one. Holding for 650 ms steps at 0, 400, 500 and 600.
            SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
            Step(hwnd, Held(hwnd));
        }
        return 0;
    case WM_LBUTTONUP:
        // Releasing sends WM_CAPTURECHANGED, which already stops the timer; the fall through
        // repeats that without effect.
        if (GetCapture() == hwnd)
            ReleaseCapture();
        [[fallthrough]];
    case WM_CAPTURECHANGED:
        KillTimer(hwnd, kRepeatTimer);
        SetHeld(hwnd, 0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

HWND CreateDateTimeSpin(HWND picker, const RECT& where)
{
    static const bool registered = RegisterControlClass(kClassName, SpinProc, CS_DBLCLKS);
    if (!registered)
        return nullptr;
    return CreateWindowExA(0, kClassName, nullptr, WS_CHILD | WS_VISIBLE, where.left, where.top,
                           where.right - where.left, where.bottom - where.top, picker, nullptr, nullptr, nullptr);
}

} // namespace win32::controls
