// The device context a control paints on when asked to.
#pragma once
#include "windows.h"

namespace win32::controls
{

// Calls paint(dc) with `given` when the message brought a DC (WM_PAINT's wParam, WM_PRINTCLIENT), else with
// the window's own from BeginPaint, ended afterwards. Nothing is drawn when there is no DC to draw on.
template <class Paint> void PaintClient(HWND hwnd, HDC given, Paint&& paint)
{
    if (given)
    {
        paint(given);
        return;
    }
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc)
        paint(dc);
    EndPaint(hwnd, &ps);
}

} // namespace win32::controls
