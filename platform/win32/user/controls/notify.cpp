#include "controls/notify.h"

#include "dialog.h"
#include "window.h"

namespace win32::controls
{

LRESULT SendNotify(HWND control, UINT code, NMHDR* record)
{
    if (!record)
        return 0;
    HWND parent = GetParent(control); // null for a window that is gone
    if (!parent)
        return 0;
    record->hwndFrom = control;
    // GetDlgCtrlID's answer without its extra look-ups: a popup has no id.
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(control, GWL_STYLE));
    record->idFrom = (style & WS_CHILD) ? static_cast<UINT_PTR>(GetWindowLongPtrA(control, GWLP_ID)) : 0;
    record->code = code;
    return SendMessageA(parent, WM_NOTIFY, record->idFrom, reinterpret_cast<LPARAM>(record));
}

LRESULT SendNotifyCode(HWND control, UINT code)
{
    NMHDR record{};
    return SendNotify(control, code, &record);
}

} // namespace win32::controls

void InitCommonControls() {}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}
