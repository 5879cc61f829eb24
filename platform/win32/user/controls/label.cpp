/*
 * Draws a control's caption with DrawTextA, twice with an offset when disabled, and hands back the
 * DC with the text colour and background mode it came with.
 */
#include "controls/label.h"

#include "draw.h"
#include "rect.h"
#include "sysmetrics.h"
#include "text.h"

namespace win32::controls
{

int DrawControlText(HDC hdc, std::string_view text, RECT rect, UINT format, bool enabled, bool hideAccel)
{
    if (hideAccel)
        format |= DT_HIDEPREFIX;
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    int height = 0;
    if (enabled)
        height = DrawTextA(hdc, text.data(), int(text.size()), &rect, format);
    else
    {
        const COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
        // The light copy goes first so that the grey text lands on top; its height is ignored.
        RECT shadow = rect;
        OffsetRect(&shadow, 1, 1);
        DrawTextA(hdc, text.data(), int(text.size()), &shadow, format);
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
        height = DrawTextA(hdc, text.data(), int(text.size()), &rect, format);
        SetTextColor(hdc, old);
    }
    SetBkMode(hdc, oldMode);
    return height;
}

} // namespace win32::controls
