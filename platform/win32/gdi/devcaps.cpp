#include "devcaps.h"

#include "dc.h"
#include "printdc.h"
#include "sysinfo.h"

namespace
{

constexpr int kPixelsPerInch = 96;

// Millimetres covered by a number of pixels at 96 pixels per inch.
int Millimetres(int pixels)
{
    return int((int64_t(pixels) * 254 + 5 * kPixelsPerInch) / (10 * kPixelsPerInch));
}

// The primary screen's size, as the window system's metrics report it.
int ScreenWidth()
{
    const RECT& r = win32::CurrentScreenLayout().primary;
    return r.right - r.left;
}

int ScreenHeight()
{
    const RECT& r = win32::CurrentScreenLayout().primary;
    return r.bottom - r.top;
}

// What the software renderer draws, the same for the screen, memory DCs and printer pages.
bool RendererCaps(int index, int& answer)
{
    switch (index)
    {
    case PLANES:
        answer = 1;
        return true;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
        answer = -1; // more than a palette holds
        return true;
    case CURVECAPS:
        answer = CC_CIRCLES | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_INTERIORS | CC_ROUNDRECT;
        return true;
    case LINECAPS:
        answer = LC_POLYLINE | LC_WIDE | LC_STYLED | LC_INTERIORS;
        return true;
    case POLYGONALCAPS:
        answer =
            PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_WIDE | PC_STYLED | PC_INTERIORS | PC_POLYPOLYGON;
        return true;
    case CLIPCAPS:
        answer = CP_RECTANGLE;
        return true;
    case RASTERCAPS:
        // A page is drawn whole, as a window is: no banding.
        answer = RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
                 RC_STRETCHDIB;
        return true;
    default:
        return false;
    }
}

} // namespace

int GetDeviceCaps(HDC hdc, int index)
{
    if (!win32::DCOf(hdc))
        return 0;
    if (int answer = 0; RendererCaps(index, answer))
        return answer;
    if (const win32::PrinterDC* printer = win32::PrinterDCOf(hdc))
        return printer->Caps(index);
    switch (index)
    {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        return Millimetres(ScreenWidth());
    case VERTSIZE:
        return Millimetres(ScreenHeight());
    case HORZRES:
    case DESKTOPHORZRES:
        return ScreenWidth();
    case VERTRES:
    case DESKTOPVERTRES:
        return ScreenHeight();
    case BITSPIXEL:
        return 32;
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kPixelsPerInch;
    case COLORRES:
        return 24;
    case VREFRESH:
        return 60;
    case BLTALIGNMENT:
        return 1;
    case SHADEBLENDCAPS:
        return SB_CONST_ALPHA | SB_PIXEL_ALPHA;
    default:
        return 0;
    }
}
