// Painting: update regions, WM_PAINT and WM_ERASEBKGND, the device contexts of windows and the
// composition of child windows into their top-level window's surface, which is presented to
// the display when the thread's message loop goes idle.
//
// A window's update region collects what needs painting; the thread's queue gives WM_PAINT for
// a window with a non-empty update region once nothing else waits. BeginPaint sends WM_NCPAINT
// (when the frame was invalidated) and WM_ERASEBKGND (when erasing was asked for), validates
// the update region and returns a DC clipped to it.
#pragma once
#include "dc.h"
#include "window.h"
#include "wintypes.h"

#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

#define DCX_WINDOW 0x00000001L
#define DCX_CACHE 0x00000002L
#define DCX_NORESETATTRS 0x00000004L
#define DCX_CLIPCHILDREN 0x00000008L
#define DCX_CLIPSIBLINGS 0x00000010L
#define DCX_PARENTCLIP 0x00000020L
#define DCX_EXCLUDERGN 0x00000040L
#define DCX_INTERSECTRGN 0x00000080L
#define DCX_EXCLUDEUPDATE 0x00000100L
#define DCX_INTERSECTUPDATE 0x00000200L
#define DCX_LOCKWINDOWUPDATE 0x00000400L
#define DCX_VALIDATE 0x00200000L

struct PAINTSTRUCT
{
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// Adds the rectangle (client coordinates; null: the whole client area) to the update region.
// Child windows share the invalidation unless the window has WS_CLIPCHILDREN.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
BOOL ValidateRgn(HWND hWnd, HRGN hRgn);
// The bounds of the update region in client coordinates; TRUE when it is not empty. With
// bErase, a pending erase is done first.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
// Copies the update region (client coordinates) into hRgn; returns its kind.
int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
// Takes the update region of hWnd out of what hDC draws.
int ExcludeUpdateRgn(HDC hDC, HWND hWnd);
// Sends WM_PAINT at once when the update region is not empty (child windows too).
BOOL UpdateWindow(HWND hWnd);
// Invalidates or validates (rectangle or region in client coordinates; with RDW_FRAME and
// neither, the whole window) and paints at once as the RDW_ flags say.
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
// Stops painting of the window until called again with null.
BOOL LockWindowUpdate(HWND hWndLock);

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
// A DC of the client area (GetDC) or of the whole window (GetWindowDC); null hWnd gives a DC of
// the screen that draws nowhere, and blits from it read what the screen shows at the time, every
// program's windows included (they fail with ERROR_ACCESS_DENIED where the display cannot read
// the screen). Give it back with ReleaseDC.
HDC GetDC(HWND hWnd);
HDC GetWindowDC(HWND hWnd);
HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags);
int ReleaseDC(HWND hWnd, HDC hDC);
// The window a DC of GetDC, GetWindowDC or BeginPaint belongs to.
HWND WindowFromDC(HDC hDC);
