// The default window procedure: the non-client area of the standard frame (its size, hit test
// and painting), moving and sizing with the mouse, the system commands, window text, background
// erasing with the class brush, and the defaults of activation and cursors.
//
// The standard frame follows the styles: WS_THICKFRAME a sizing border, WS_DLGFRAME (and
// WS_CAPTION) a fixed frame, WS_BORDER a thin line, WS_CAPTION a title bar with the buttons of
// WS_SYSMENU, WS_MINIMIZEBOX and WS_MAXIMIZEBOX, WS_EX_CLIENTEDGE and WS_EX_STATICEDGE sunken
// edges, WS_VSCROLL and WS_HSCROLL room for scroll bars.
#pragma once
#include "message.h"
#include "wintypes.h"

LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

inline LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hWnd, Msg, wParam, lParam);
}
