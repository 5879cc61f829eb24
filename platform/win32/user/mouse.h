// The mouse: capture, leave and hover tracking, and the double-click settings. The display's
// pointer events become window messages in input.cpp; the routing rules are these:
// - a window holding the capture gets every move and button message as a client message, its
//   coordinates relative to its client area even outside it (negative ones included);
// - otherwise the window under the pointer is asked WM_NCHITTEST and gets a client message
//   (HTCLIENT) or a non-client one carrying the hit code and the screen point; a disabled window
//   passes the pointer to its parent, a disabled top-level window gets nothing but WM_SETCURSOR
//   with HTERROR;
// - WM_SETCURSOR comes before each message (not while the mouse is captured), WM_MOUSEACTIVATE
//   before a press on a window that is not the active one (every child window); both name the
//   client message (WM_MOUSEMOVE, WM_LBUTTONDOWN, ...) and the hit code;
// - a second press within the double-click time and rectangle becomes a double click for
//   classes with CS_DBLCLKS (always in the non-client area);
// - the wheel goes to the focus window with the screen point.
#pragma once
#include "message.h"
#include "wintypes.h"

#ifndef GET_X_LPARAM
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#endif
#ifndef MAKELPARAM
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#endif
#ifndef MAKEWPARAM
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#endif
#ifndef GET_WHEEL_DELTA_WPARAM
#define GET_WHEEL_DELTA_WPARAM(wParam) ((short)HIWORD(wParam))
#define GET_KEYSTATE_WPARAM(wParam) (LOWORD(wParam))
#define GET_XBUTTON_WPARAM(wParam) (HIWORD(wParam))
#endif
#ifndef XBUTTON1
#define XBUTTON1 0x0001
#define XBUTTON2 0x0002
#endif

#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define TME_NONCLIENT 0x00000010
#define TME_QUERY 0x40000000
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF

struct TRACKMOUSEEVENT
{
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
typedef TRACKMOUSEEVENT* LPTRACKMOUSEEVENT;

// The calling thread's window gets the mouse until ReleaseCapture; the window that held it before
// gets WM_CAPTURECHANGED. Returns that window (null when it was another thread's).
HWND SetCapture(HWND hWnd);
// Ends the calling thread's capture (WM_CAPTURECHANGED to the window that held it); the window
// under the pointer then gets a move, as after a real one.
BOOL ReleaseCapture();
// The calling thread's capture window, or null.
HWND GetCapture();

// Asks for one WM_MOUSELEAVE when the pointer leaves the window's client area (TME_NONCLIENT:
// WM_NCMOUSELEAVE for its non-client area) and/or one WM_MOUSEHOVER (WM_NCMOUSEHOVER) when it
// rests there for the hover time. A leave request while the pointer is already elsewhere posts
// the leave at once. One window is tracked for each kind of area; a request for another window
// ends the tracking of the one before without a message. TME_CANCEL ends the requests named,
// TME_QUERY fills the record with the tracking in force.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);
inline BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack)
{
    return TrackMouseEvent(lpEventTrack);
}

// Milliseconds between the presses of a double click; 500 until set (0 sets it back to 500).
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT uInterval);

namespace win32::mouse
{

// The hover time that HOVER_DEFAULT stands for, and the size of the rectangle the pointer must
// stay in; the double-click rectangle.
constexpr UINT kDefaultHoverTime = 400;
constexpr int kHoverWidth = 4, kHoverHeight = 4;
constexpr int kDoubleClickWidth = 4, kDoubleClickHeight = 4;

// Forgets capture, tracking, the last press and the pointer's window (tests).
void Reset();

} // namespace win32::mouse
