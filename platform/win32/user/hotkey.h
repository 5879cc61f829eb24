// Global hot keys: a key with modifiers that reaches a window as WM_HOTKEY wherever the keyboard
// is (on x11 the display grabs the key from the whole screen). The key press itself is then not
// delivered as a key message.
#pragma once
#include "message.h"
#include "wintypes.h"

#define MOD_ALT 0x0001
#define MOD_CONTROL 0x0002
#define MOD_SHIFT 0x0004
#define MOD_WIN 0x0008
#define MOD_NOREPEAT 0x4000

#define IDHOT_SNAPDESKTOP (-2)
#define IDHOT_SNAPWINDOW (-1)

#ifndef ERROR_HOTKEY_ALREADY_REGISTERED
#define ERROR_HOTKEY_ALREADY_REGISTERED 1409L
#endif
#ifndef ERROR_HOTKEY_NOT_REGISTERED
#define ERROR_HOTKEY_NOT_REGISTERED 1419L
#endif

// Registers the key (a virtual-key code) with the MOD_ modifiers for the calling thread's window
// (null: the thread itself gets WM_HOTKEY with no window). WM_HOTKEY carries the id in wParam and
// the modifiers (low word) and key (high word) in lParam. Fails with
// ERROR_HOTKEY_ALREADY_REGISTERED when the combination is taken (by us or another program).
// MOD_NOREPEAT: a held key gives one WM_HOTKEY only.
BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk);
BOOL UnregisterHotKey(HWND hWnd, int id);

namespace win32::hotkey
{

// Drops every hot key (tests).
void Reset();

} // namespace win32::hotkey
