// The up-down arrows of a date-time picker with DTS_UPDOWN: a child of the picker that asks it to
// step the selected field with UDN_DELTAPOS (+1 for the upper arrow, -1 for the lower), once per
// press and then repeating while held, as an up-down control does.
#pragma once
#include "commctrl.h"

namespace win32::controls
{
// The record of UDN_DELTAPOS, laid out as the up-down control's.
struct SpinDelta
{
    NMHDR hdr;
    int iPos;
    int iDelta;
};
constexpr UINT kSpinDeltaPos = UDN_FIRST - 1;

HWND CreateDateTimeSpin(HWND picker, const RECT& where);
} // namespace win32::controls
