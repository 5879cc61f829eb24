#include "controls/notify.h"

#include "dialog.h"
#include "window.h"

namespace win32::controls
{

LRESULT SendNotify(HWND control, UINT code, NMHDR* record)
{
    if (!record || !IsWindow(control))
        return 0;
    HWND parent = GetParent(control);
    if (!parent)
        return 0;
    record->hwndFrom = control;
    record->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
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
