/*
 * Resolves system colours at call time: 0x8000000F is negative, so GetSysColor gets index 15.
 */
#include "TColor.h"

COLORREF ColorToRGB(TColor color)
{
    if (color < 0)
        return GetSysColor(color & 0xFF);
    return static_cast<COLORREF>(color);
}
