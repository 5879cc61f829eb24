// Layered windows (WS_EX_LAYERED): the whole window mixed with what lies beneath it by one alpha
// and/or a colour key (SetLayeredWindowAttributes, declared in window.h), or pixels with their own
// alpha handed over whole (UpdateLayeredWindow). A layered window shows nothing until one of the
// two has been called, and WS_EX_TRANSPARENT lets the mouse through it.
#pragma once
#include "Display.h"
#include "bitblt.h"
#include "window.h"

// hdcDst is not used: the pixels go to the window's own surface. Position and size change as
// SetWindowPos would change them; hdcSrc null keeps the pixels (the size must then stay).
BOOL UpdateLayeredWindow(HWND hWnd, HDC hdcDst, POINT* pptDst, SIZE* psize, HDC hdcSrc, POINT* pptSrc,
                         COLORREF crKey, BLENDFUNCTION* pblend, DWORD dwFlags);

namespace win32::wnd
{
struct Window;

namespace layered
{
// How the display mixes the window with what lies beneath it.
display::Layering LayeringOf(const Window* w);
// Tells the window's native window; called with the lock held.
void SendToNative(Window* w);
// The layered style came or went: the layering starts anew (nothing shows until it is set).
void Reset(Window* w);
// Whether the mouse passes through the top-level window to what lies beneath it.
bool LetsMouseThrough(const Window* w);
} // namespace layered
} // namespace win32::wnd
