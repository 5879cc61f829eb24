// Colours of the class library. A TColor is a window-system colour (0x00BBGGRR) when it is not
// negative; a negative value 0x80000000 | COLOR_xxx names a system colour, resolved when drawing
// (ColorToRGB) so it follows the system's current scheme.
#pragma once
#include "windows.h"

#include <cstdint>

using TColor = int32_t;

namespace vcl_detail
{
// Puts the top bit over a COLOR_xxx index, which makes the result negative: COLOR_WINDOW is 5 and
// gives 0x80000005. ColorToRGB keeps just the low byte, so an index has to lie within 0 to 255.
constexpr TColor SysColor(int index)
{
    // The OR is done unsigned because 0x80000000 is beyond the positive range of int32_t; the cast
    // keeps the bits and turns the top one into the sign.
    return static_cast<TColor>(0x80000000u | unsigned(index));
}
} // namespace vcl_detail

// Red sits in the low byte, the reverse of the RRGGBB order used on the web: clRed is 0x0000FF and
// clBlue is 0xFF0000.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
// The same value as clSilver, so the two cannot be told apart once stored, nor both be case labels
// of one switch.
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
// Blue 0xF0, green 0xCA, red 0xA6.
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
// Not colours: "draw nothing" and "the control's own default".
constexpr TColor clNone = 0x1FFFFFFF;
// Positive like clNone, so ColorToRGB passes either through unchanged; a caller has to test for
// them before converting.
constexpr TColor clDefault = 0x20000000;

// COLOR_SCROLLBAR is 0, so the marker bit alone tells this value from clBlack.
constexpr TColor clScrollBar = vcl_detail::SysColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = vcl_detail::SysColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = vcl_detail::SysColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = vcl_detail::SysColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = vcl_detail::SysColor(COLOR_MENU);
// Comparing TColors compares these names, not what is on screen: clWindow differs from clWhite
// even when the scheme's window colour is white.
constexpr TColor clWindow = vcl_detail::SysColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = vcl_detail::SysColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = vcl_detail::SysColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = vcl_detail::SysColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = vcl_detail::SysColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = vcl_detail::SysColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = vcl_detail::SysColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = vcl_detail::SysColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = vcl_detail::SysColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = vcl_detail::SysColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = vcl_detail::SysColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = vcl_detail::SysColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = vcl_detail::SysColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = vcl_detail::SysColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = vcl_detail::SysColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = vcl_detail::SysColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = vcl_detail::SysColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = vcl_detail::SysColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = vcl_detail::SysColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = vcl_detail::SysColor(COLOR_INFOBK);
constexpr TColor clHotLight = vcl_detail::SysColor(COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = vcl_detail::SysColor(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = vcl_detail::SysColor(COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = vcl_detail::SysColor(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = vcl_detail::SysColor(COLOR_MENUBAR);

// The window-system colour of a TColor: system colours through GetSysColor, others unchanged.
COLORREF ColorToRGB(TColor color);
