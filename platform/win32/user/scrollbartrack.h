// Pressing a scroll bar: arrows and pages repeat while held (after the keyboard's delay, at its
// rate), the thumb follows the pointer; the owner hears WM_HSCROLL / WM_VSCROLL all along and
// SB_ENDSCROLL at the release.
#pragma once
#include "scrollbarmodel.h"

#include <functional>

namespace win32::wnd
{

struct ScrollBarTarget
{
    HWND owner = nullptr;  // the window that holds the mouse while tracking
    HWND notify = nullptr; // receives WM_HSCROLL / WM_VSCROLL
    HWND ctl = nullptr;    // their lParam: the control, null for a window's own bar
    bool vertical = false;
    // The bar now (its owner changes it while handling the notifications): its state, its
    // rectangle on the screen and whether it is enabled. False when it is gone.
    std::function<bool(ScrollBarModel&, RECT&, bool&)> read;
    // The thumb is dragged (drawn at trackPos) or not any more.
    std::function<void(bool, int)> setTrack;
    // Draws the bar with that part pressed.
    std::function<void(ScrollPart)> redraw;
};

struct ScrollRepeatDelays
{
    UINT first; // ms before the first repeat
    UINT next;  // ms between repeats
};
// From the keyboard's delay and repeat rate, the one place the system keeps them.
ScrollRepeatDelays GetScrollRepeatDelays();

// Runs the press that started at `start` (screen coordinates) until the button is released,
// the mouse capture is lost or the owner is destroyed.
void TrackScrollBar(const ScrollBarTarget& t, POINT start);

} // namespace win32::wnd
