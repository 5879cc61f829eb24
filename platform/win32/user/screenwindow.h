// Windows of other programs, as far as this program sees them: the window that has the keyboard
// while another program has it (GetForegroundWindow) and the one under a point outside our own
// windows (WindowFromPoint). Each gets a handle of its own, which IsWindow, GetWindowRect,
// GetClientRect, ClientToScreen, ScreenToClient and GetWindowThreadProcessId answer from the
// display; they take no messages. They all belong to one thread of their own, the other
// programs' thread, which AttachThreadInput may join (GetCursor then gives the pointer the
// other program shows).
#pragma once
#include "Display.h"
#include "wintypes.h"

namespace win32::screenwindow
{

// The thread id every other program's window has here; no thread of ours has it.
constexpr DWORD kThreadId = 0x7FFF0001u;

// The handle of the display's window (the same one while the window lasts); null for id 0 or when
// no handle can be had.
HWND HandleOf(display::NativeId id);
// Whether the handle is one of these.
bool IsScreenWindow(HWND hwnd);
// The window as it is now; false when it is gone or the handle is none of these.
bool Describe(HWND hwnd, display::Driver::ScreenWindow& out);

// Drops every handle (tests).
void Reset();

} // namespace win32::screenwindow
