// Messages of the calling thread's queue. For now the queue holds the timer messages; the window
// system adds posted, sent and input messages in front of them.
#pragma once
#include "wintypes.h"

struct POINT
{
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;

#define WM_NULL 0x0000
#define WM_TIMER 0x0113

// A WM_TIMER message whose lParam is a timer procedure (one that was given to SetTimer) calls
// that procedure with the message's window, id and time. Other messages without a window are
// not dispatched; those of windows go to their window procedures once windows exist.
LRESULT DispatchMessageA(const MSG* lpMsg);

inline LRESULT DispatchMessage(const MSG* lpMsg)
{
    return DispatchMessageA(lpMsg);
}
