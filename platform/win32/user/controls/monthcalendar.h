// The month calendar the date-time picker drops down: a month of days to pick one from, the
// months before and after one click away. It tells its owner (the picker) when a day is picked or
// the calendar is left without one.
#pragma once
#include "controls/datetimepicker.h"

// The day picked (lParam: SYSTEMTIME*) or kept (lParam 0); wParam 1 picked, 0 cancelled.
#define MCM_FIRST 0x1000
#define MCM_GETCURSEL (MCM_FIRST + 1)
#define MCM_SETCURSEL (MCM_FIRST + 2)

namespace win32::controls
{
// Sent to the owner when the calendar is done: wParam TRUE with lParam the SYSTEMTIME picked,
// FALSE (lParam 0) when it was left without a pick.
constexpr UINT kCalendarDone = WM_USER + 0x150;

bool RegisterMonthCalendarClass();
// Opens the calendar under the picker's window, showing the month of the date; it takes the
// mouse until it is done. The owner forwards its keys with WM_KEYDOWN.
HWND OpenMonthCalendar(HWND owner, const SYSTEMTIME& date);
} // namespace win32::controls
