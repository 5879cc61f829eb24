// Keyboard focus and activation. Each thread has its active window (one of its top-level
// windows) and its focus window (the active window or one of its descendants, or none); the
// foreground window is the active window of the thread that gets the keyboard.
//
// Activating a window, in this order: it goes to the top, the window losing activation gets
// WM_NCACTIVATE (FALSE) and WM_ACTIVATE (WA_INACTIVE), every top-level window of the thread gets
// WM_ACTIVATEAPP when the program becomes active or inactive, the new window gets WM_NCACTIVATE
// (TRUE) and WM_ACTIVATE (WA_ACTIVE or WA_CLICKACTIVE). Its default handling gives it the focus;
// a focus that is left outside the new active window is taken away (WM_KILLFOCUS).
#pragma once
#include "message.h"
#include "wintypes.h"

#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5L
#endif

// Gives the calling thread's window the focus (null: no window has it): WM_KILLFOCUS to the
// window that had it, then WM_SETFOCUS. A window whose top-level window is not active is
// activated first. Fails (null) for a window of another thread or a disabled window. Returns
// the window that had the focus before the call.
HWND SetFocus(HWND hWnd);
HWND GetFocus();
// Activates a top-level window of the calling thread (a child window: its top-level window);
// null deactivates. Returns the window active before.
HWND SetActiveWindow(HWND hWnd);
HWND GetActiveWindow();
// Activates the window and gives its program the keyboard. A window of another of our processes
// is asked over to the front by its own process.
BOOL SetForegroundWindow(HWND hWnd);
// The window with the keyboard: ours, or while another program has the keyboard, that program's
// window (screenwindow.h); null when the display knows of none.
HWND GetForegroundWindow();

namespace win32::focus
{

// Forgets every thread's focus and activation (tests).
void Reset();

} // namespace win32::focus
