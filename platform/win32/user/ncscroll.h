// The scroll bars of ordinary windows (WS_HSCROLL / WS_VSCROLL): their state, drawn in the
// non-client area and pressed there. The Set/Get functions of scroll.h reach them.
#pragma once
#include "window.h"

namespace win32::wnd
{

// Draws the window's visible bars into a DC of the whole window.
void DrawNonClientScrollBars(HWND hwnd, HDC windowDC);
// A press on HTHSCROLL or HTVSCROLL at `screen`: tracks it with WM_HSCROLL / WM_VSCROLL to the
// window itself (null lParam).
void TrackNonClientScrollBar(HWND hwnd, WPARAM hit, POINT screen);
// The window is being destroyed: its bars' state goes.
void ForgetScrollBars(HWND hwnd);

} // namespace win32::wnd
