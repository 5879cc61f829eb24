// Accelerator tables: keys that send commands to a window before the key reaches it.
#pragma once
#include "window.h"

DECLARE_BROVISTA_HANDLE(HACCEL);

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct ACCEL
{
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
typedef ACCEL* LPACCEL;

// An accelerator table resource; null when missing or damaged.
HACCEL LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName);
// A table of cAccel entries; null for none or a null array.
HACCEL CreateAcceleratorTableA(LPACCEL paccel, int cAccel);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
// With a null array the entry count; otherwise copies at most cAccelEntries and returns how many.
int CopyAcceleratorTableA(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries);
// A key message that matches an entry becomes WM_COMMAND (high word 1) sent to the window; TRUE
// then, and the caller does not dispatch the message.
int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);

inline HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR lpTableName)
{
    return LoadAcceleratorsA(hInstance, lpTableName);
}
inline HACCEL CreateAcceleratorTable(LPACCEL paccel, int cAccel)
{
    return CreateAcceleratorTableA(paccel, cAccel);
}
inline int CopyAcceleratorTable(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries)
{
    return CopyAcceleratorTableA(hAccelSrc, lpAccelDst, cAccelEntries);
}
inline int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg)
{
    return TranslateAcceleratorA(hWnd, hAccTable, lpMsg);
}

namespace win32
{
// A table resource of known size: 8-byte entries, the last marked with 0x80; null when damaged.
HACCEL LoadAcceleratorsFromBytes(const void* data, std::size_t size);
} // namespace win32
