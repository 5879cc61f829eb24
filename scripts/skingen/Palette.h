// The one palette of the skin set: neutral surfaces, one blue accent, one ink.
#pragma once
#include "windows.h"

namespace skingen::palette
{

// Surfaces are neutral greys (red equals blue), so they read the same whichever byte order a
// reader of the packed colours in "General.skin" assumes.
constexpr COLORREF kSurface = RGB(0xED, 0xED, 0xED);  // dialogs, tool bars, menu bar
constexpr COLORREF kPanel = RGB(0xF3, 0xF3, 0xF3);    // tool option bar
constexpr COLORREF kBarLine = RGB(0xC9, 0xC9, 0xC9);  // bar edges and dividers
constexpr COLORREF kBarLight = RGB(0xFB, 0xFB, 0xFB); // highlight beside a line
constexpr COLORREF kInk = RGB(0x2E, 0x34, 0x3B);      // glyphs
constexpr COLORREF kAccent = RGB(0x35, 0x84, 0xE4);
constexpr COLORREF kAccentDark = RGB(0x1C, 0x5F, 0xB0);
// Button states on a surface.
constexpr COLORREF kHotFill = RGB(0xE4, 0xEF, 0xFC);
constexpr COLORREF kHotLine = RGB(0xA3, 0xC4, 0xEE);
constexpr COLORREF kPressedFill = RGB(0xC4, 0xDA, 0xF5);
constexpr COLORREF kDownFill = RGB(0xD3, 0xE4, 0xF9);
// Window frame: active slate blue, inactive grey.
constexpr COLORREF kTitleTop = RGB(0x52, 0x79, 0xB0);
constexpr COLORREF kTitleBottom = RGB(0x3B, 0x5E, 0x92);
constexpr COLORREF kTitleTopInactive = RGB(0xC4, 0xC7, 0xCC);
constexpr COLORREF kTitleBottomInactive = RGB(0xB0, 0xB4, 0xBA);
constexpr COLORREF kFrameOutline = RGB(0x25, 0x3A, 0x5A);
constexpr COLORREF kFrameOutlineInactive = RGB(0x8A, 0x8E, 0x94);
// Scroll bars.
constexpr COLORREF kTrack = RGB(0xEE, 0xEF, 0xF1);
constexpr COLORREF kTrackLine = RGB(0xDA, 0xDC, 0xDF);
constexpr COLORREF kThumb = RGB(0xC3, 0xC7, 0xCD);
constexpr COLORREF kThumbHot = RGB(0xA9, 0xAF, 0xB7);
constexpr COLORREF kThumbPressed = RGB(0x8C, 0x9B, 0xB0);
// Edit fields.
constexpr COLORREF kEditLine = RGB(0xA4, 0xA9, 0xB0);

} // namespace skingen::palette
