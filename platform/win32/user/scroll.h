// Scrolling a window's client area: its pixels move inside the top-level surface and what comes
// into view is invalidated. ScrollWindow moves the child windows along when it scrolls the whole
// client area; ScrollWindowEx moves them only with SW_SCROLLCHILDREN.
#pragma once
#include "window.h"
#include "wintypes.h"

#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004
#define SW_SMOOTHSCROLL 0x0010

// Scrolls (lpRect: part of the client area, null the whole of it, which also moves the child
// windows and the pending update region), invalidating and erasing what is uncovered.
BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect, const RECT* lpClipRect);
// Returns the kind of the uncovered region (also in hrgnUpdate and prcUpdate, client
// coordinates) or ERROR. Only SW_INVALIDATE invalidates it, only SW_ERASE erases it.
int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN hrgnUpdate,
                   LPRECT prcUpdate, UINT flags);
// Scrolls the pixels a DC reaches (logical coordinates); the uncovered region goes to hrgnUpdate
// and lprcUpdate.
BOOL ScrollDC(HDC hDC, int dx, int dy, const RECT* lprcScroll, const RECT* lprcClip, HRGN hrgnUpdate,
              LPRECT lprcUpdate);
