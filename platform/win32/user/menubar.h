// The menu bar of a top-level window: where its items lie in the non-client area (wrapping to
// further rows when the window is narrow), its painting, and SetMenu/GetMenu/DrawMenuBar.
#pragma once
#include "menu.h"

#include <vector>

BOOL SetMenu(HWND hWnd, HMENU hMenu);
// The bar of a top-level window; for a child window its control id as Windows returns it.
HMENU GetMenu(HWND hWnd);
// Lays the bar out again for the menu as it is now and repaints the frame.
BOOL DrawMenuBar(HWND hWnd);

namespace win32::menubar
{

// The menu a window shows as its bar: null for child windows, windows without a caption and
// handles that name no menu.
HMENU BarOf(HWND hwnd);

// The bar's height for a frame whose inner width is `width`: one row of SM_CYMENU per line of items.
int BarHeight(HMENU bar, int width);

// The bar band and the items' rectangles, in window coordinates. False without a bar.
bool BarLayout(HWND hwnd, RECT& band, std::vector<RECT>& items);

// The item of the bar under a screen point, -1 for none.
int BarItemAt(HWND hwnd, POINT screen);

// Paints the bar band into a window DC of the window (the highlighted item drawn selected).
void PaintBar(HWND hwnd, HDC hdc);

// Repaints only the bar, after its highlight changed.
void RedrawBar(HWND hwnd);

// The position of the bar item whose mnemonic is `key` (any case), -1 for none.
int BarMnemonic(HMENU bar, char key);

} // namespace win32::menubar
