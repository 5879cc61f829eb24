// The keyboard: virtual-key codes, the key states (the system's state now and each thread's
// state as of the last input message it took), the key messages' lParam and the translation
// of a key into the character it types (a US layout, unless the display told us the text).
#pragma once
#include "message.h"
#include "wintypes.h"

#include <string>

// Key messages. The window core's message.h holds the full list; these guards let either
// header come first.
#ifndef WM_KEYDOWN
#define WM_KEYDOWN 0x0100
#endif
#ifndef WM_KEYUP
#define WM_KEYUP 0x0101
#endif
#ifndef WM_CHAR
#define WM_CHAR 0x0102
#endif
#ifndef WM_DEADCHAR
#define WM_DEADCHAR 0x0103
#endif
#ifndef WM_SYSKEYDOWN
#define WM_SYSKEYDOWN 0x0104
#endif
#ifndef WM_SYSKEYUP
#define WM_SYSKEYUP 0x0105
#endif
#ifndef WM_SYSCHAR
#define WM_SYSCHAR 0x0106
#endif
#ifndef WM_SYSDEADCHAR
#define WM_SYSDEADCHAR 0x0107
#endif
#ifndef WM_KEYFIRST
#define WM_KEYFIRST 0x0100
#endif
#ifndef WM_KEYLAST
#define WM_KEYLAST 0x0109
#endif

// Virtual-key codes.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_XBUTTON1 0x05
#define VK_XBUTTON2 0x06
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
// '0' to '9' and 'A' to 'Z' are their own ASCII codes.
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_SLEEP 0x5F
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_F13 0x7C
#define VK_F14 0x7D
#define VK_F15 0x7E
#define VK_F16 0x7F
#define VK_F17 0x80
#define VK_F18 0x81
#define VK_F19 0x82
#define VK_F20 0x83
#define VK_F21 0x84
#define VK_F22 0x85
#define VK_F23 0x86
#define VK_F24 0x87
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_BROWSER_BACK 0xA6
#define VK_BROWSER_FORWARD 0xA7
#define VK_VOLUME_MUTE 0xAD
#define VK_VOLUME_DOWN 0xAE
#define VK_VOLUME_UP 0xAF
#define VK_OEM_1 0xBA      // ;:
#define VK_OEM_PLUS 0xBB   // =+
#define VK_OEM_COMMA 0xBC  // ,<
#define VK_OEM_MINUS 0xBD  // -_
#define VK_OEM_PERIOD 0xBE // .>
#define VK_OEM_2 0xBF      // /?
#define VK_OEM_3 0xC0      // `~
#define VK_OEM_4 0xDB      // [{
#define VK_OEM_5 0xDC      // \|
#define VK_OEM_6 0xDD      // ]}
#define VK_OEM_7 0xDE      // '"
#define VK_OEM_8 0xDF
#define VK_OEM_102 0xE2 // the extra key of 102-key keyboards: <>
#define VK_PROCESSKEY 0xE5

// Bits of the key messages' lParam.
#define KF_EXTENDED 0x0100
#define KF_ALTDOWN 0x2000
#define KF_REPEAT 0x4000
#define KF_UP 0x8000

#define MAPVK_VK_TO_VSC 0
#define MAPVK_VSC_TO_VK 1
#define MAPVK_VK_TO_CHAR 2
#define MAPVK_VSC_TO_VK_EX 3

// The calling thread's state of the key as of the last input message it took from its queue:
// the high bit (the result is negative) while the key is down, bit 0 while a toggle key (Caps
// Lock, Num Lock, Scroll Lock) is on.
SHORT GetKeyState(int nVirtKey);
// The state of the key now, whatever the queue holds: the high bit while it is down; bit 0 when
// it was pressed since the last call of this function.
SHORT GetAsyncKeyState(int vKey);
// The 256 bytes of the calling thread's key states (bit 7 down, bit 0 toggled).
BOOL GetKeyboardState(BYTE* lpKeyState);
// Replaces the calling thread's key states (the system's state is not changed).
BOOL SetKeyboardState(const BYTE* lpKeyState);
// Scan codes and virtual keys of the US layout; MAPVK_VK_TO_CHAR gives the unshifted character.
UINT MapVirtualKeyA(UINT uCode, UINT uMapType);
inline UINT MapVirtualKey(UINT uCode, UINT uMapType)
{
    return MapVirtualKeyA(uCode, uMapType);
}

namespace win32::keyboard
{

// The system's key states, changed by the display's key and button events.
void SetAsyncKeyDown(UINT vk, bool down);
bool IsAsyncKeyDown(UINT vk);
// Forgets every key and button state (tests); toggles go off.
void ResetKeyStates();

// The calling thread takes an input message from its queue: its key states follow it.
void UpdateThreadKeyState(const MSG& msg);

// The scan code of a virtual key in the US layout (set 1), 0 when it has none; whether the key
// is one of the extended keys (bit 24 of lParam).
UINT ScanCodeOf(UINT vk);
bool IsExtendedKey(UINT vk);

// The generic key of a left or right one (VK_LSHIFT gives VK_SHIFT); other keys stand as they are.
UINT GenericOf(UINT vk);

// The lParam of a key message: repeat count, scan code, extended, context (Alt down), previous
// state and transition.
LPARAM MakeKeyLParam(UINT repeat, UINT scan, bool extended, bool altDown, bool wasDown, bool up);

// The character bytes (UTF-8) that the key types with the given states, in the US layout; empty
// when it types none. Ctrl with a letter gives the control character.
std::string CharsForKey(UINT vk, bool shift, bool control, bool alt, bool capsLock, bool numLock);

} // namespace win32::keyboard
