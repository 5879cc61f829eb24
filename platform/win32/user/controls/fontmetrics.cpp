/*
 * Selects a font into a window's DC just long enough to read its text metrics.
 */
#include "controls/fontmetrics.h"

namespace win32::controls
{

TEXTMETRICA FontMetricsOn(HWND hwnd, HGDIOBJ font)
{
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return tm;
}

} // namespace win32::controls
