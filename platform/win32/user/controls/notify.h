// Sending a common control's notifications to its parent.
#pragma once
#include "commctrl.h"

namespace win32::controls
{

// Fills the head of the record (the control, its id, the code) and sends WM_NOTIFY to the control's
// parent (the owner of a popup). Returns the parent's answer, 0 when there is no parent. The caller
// must check IsWindow(control) afterwards before touching the control again: the parent may destroy
// it in its answer.
LRESULT SendNotify(HWND control, UINT code, NMHDR* record);

// The same for a notification that carries nothing but its head.
LRESULT SendNotifyCode(HWND control, UINT code);

} // namespace win32::controls
