// The caption of the default non-client area: its buttons' places, its look (text, small icon,
// button glyphs, active and inactive colours) and the mouse on its buttons.
#pragma once
#include "windows.h"

#include <string>

namespace win32::wnd
{

// The caption buttons of a caption band (window coordinates), right to left. A box whose
// neighbour is asked for is shown disabled; the help button takes the maximise button's place.
struct CaptionButtons
{
    RECT close{}, max{}, min{}, help{}, sysMenu{};
    bool hasClose = false, hasMax = false, hasMin = false, hasHelp = false, hasSysMenu = false;
    bool maxEnabled = false, minEnabled = false;
};
CaptionButtons CaptionButtonsOf(const RECT& band, DWORD style, DWORD exStyle);

// The hit code of a point of the caption band: a button's, the system menu's or HTCAPTION.
LRESULT CaptionHit(const CaptionButtons& b, POINT p);

// What the caption shows.
struct CaptionLook
{
    std::string text;
    HICON icon = nullptr; // the small icon, or null for the application icon
    DWORD style = 0;
    DWORD exStyle = 0;
    bool active = false;
};

// Paints the caption band (window coordinates of `hdc`, a window DC of `hwnd`).
void PaintCaption(HWND hwnd, HDC hdc, const RECT& band, const CaptionLook& look);

// Follows the mouse after a press on a caption button (HTCLOSE, HTMINBUTTON, HTMAXBUTTON,
// HTHELP) at `start` (screen): the button looks pressed while the pointer is on it. True when
// the button was released on it, which is when it acts.
bool TrackCaptionButton(HWND hwnd, LRESULT hit, POINT start);

} // namespace win32::wnd
