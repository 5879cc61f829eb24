// The input layer of the window system: display events become mouse and keyboard messages. The
// message pump hands every display event to HandleDisplayEvent and tells the layer which input
// messages a thread takes; the window code tells it when windows go away or change visibility.
// The programs' functions are in mouse.h, keyboard.h, focus.h, cursor.h and hotkey.h.
#pragma once
#include "Display.h"
#include "cursor.h"
#include "focus.h"
#include "hotkey.h"
#include "keyboard.h"
#include "message.h"
#include "mouse.h"
#include "wintypes.h"

namespace win32::input
{

// Turns one event of the display driver into window messages (posted to the queues of the
// windows' threads) and keeps the key and button states. Events that are not input (painting,
// moves of native windows, the clipboard, dropped files) are left alone.
void HandleDisplayEvent(const display::Event& e);

// The calling thread takes an input message (mouse or keyboard) from its queue: its key states
// (GetKeyState) follow it. The pump calls it for every message it removes; others are ignored.
void OnMessageRead(const MSG& msg);
// A key message read from the input queue goes to the window that has the focus when it is read:
// keys typed after a click reach the control the click focused. Only within the same top-level
// window, so a key never jumps to another window.
void RetargetKeyInput(MSG& msg);

// The window is being destroyed: focus, capture, activation, mouse tracking and hot keys leave it
// and its descendants.
void OnWindowDestroying(HWND hwnd);

// The window was shown or hidden; a hidden window gives focus and activation back (the focus to
// its parent, the activation to its owner or the next window) and its mouse tracking ends.
void OnWindowVisibilityChanged(HWND hwnd, bool visible);

// TranslateMessage: posts WM_CHAR (WM_SYSCHAR for WM_SYSKEYDOWN) for a key-down message that
// types something, one message per byte of its UTF-8 text, with the key message's lParam. The
// text is the one the display reported with the key, else (headless display) what the key types
// in the US layout with the thread's key states. True when a character message was posted.
bool TranslateKey(const MSG& msg);

// Forgets the whole input state: capture, tracking, focus and activation, hot keys, key states,
// the pointer's confinement and cursors (tests).
void Reset();

} // namespace win32::input
