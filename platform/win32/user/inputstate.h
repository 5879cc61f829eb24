// Links between the files of the input layer (cursor, keyboard, mouse, focus, hot keys, input);
// not for the program's code.
#pragma once
#include "Display.h"
#include "message.h"
#include "wintypes.h"

namespace win32::input::detail
{

// The current cursor or the show count changed: the display shows the new shape over our window
// under the pointer.
void CursorChanged();

// SetCursorPos or ClipCursor moved the pointer: the display's pointer follows and the windows get
// the move as if the user made it.
void PointerWarped(POINT pt);

// True once the display driver is in use (an event came from it or a window was shown), so that
// pointer calls made before need not start one.
bool DriverInUse();
void SetDriverInUse();

// The MK_ flags of the mouse buttons and modifier keys as they are now.
WPARAM CurrentMouseKeyFlags();

} // namespace win32::input::detail

namespace win32::mouse::detail
{

// Display events of the pointer: MouseMove, ButtonDown, ButtonUp, Wheel, PointerLeave.
void HandlePointerEvent(const display::Event& e);
// The native window whose cursor shows now: the capture's, else the one under the pointer.
display::NativeId PointerNative();
// The window is hidden or destroyed: tracking, the pointer's window and (when destroyed) the
// capture leave it and its descendants.
void WindowGone(HWND hwnd, bool destroyed);

} // namespace win32::mouse::detail

namespace win32::focus::detail
{

// Where a key goes: the focus window of the thread that has the keyboard, else its active window
// (then as a system key). The keyboard's thread is the foreground window's, else the one of the
// native window the display named. Null when no window takes keys.
HWND KeyTarget(display::NativeId nativeWindow, bool& asSystemKey);
// The active window of a thread.
HWND ActiveWindowOfThread(DWORD threadId);
// A press on a window of an inactive top-level window activates it (WA_CLICKACTIVE); runs on the
// top-level window's thread.
void ActivateByClick(HWND topLevel);
// The display gave the keyboard to one of our native windows, or took it away to another program.
void DisplayFocusIn(display::NativeId nativeWindow);
void DisplayFocusOut(display::NativeId nativeWindow);
// The window is hidden or about to be destroyed: focus and activation move on.
void WindowGone(HWND hwnd, bool destroyed);

} // namespace win32::focus::detail

namespace win32::hotkey::detail
{

// A key went down with the modifiers (MOD_ bits) held: true when it is a hot key (its WM_HOTKEY
// is posted unless a repeat of a MOD_NOREPEAT key) and the key is not to be delivered.
bool KeyPressed(UINT vk, UINT modifiers, bool repeat);
// The window is destroyed: its hot keys go.
void WindowGone(HWND hwnd);

} // namespace win32::hotkey::detail
