#include "controls/notify.h"

#include "wndtree.h"

#include "dialog.h"
#include "window.h"

namespace win32::controls
{

LRESULT SendNotify(HWND control, UINT code, NMHDR* record)
{
    if (!record)
        return 0;
    // The parent (the owner of a popup) and the control's id in one look at the window tree: a
    // list filled with many items sends a notification for each.
    HWND parent = nullptr;
    UINT_PTR id = 0;
    {
        win32::wnd::Guard guard(win32::wnd::Lock());
        win32::wnd::Window* w = win32::wnd::Get(control, false);
        if (!w)
            return 0;
        if (w->IsChild())
        {
            parent = w->parent->hwnd;
            id = w->id;
        }
        else if (w->style & WS_POPUP)
            parent = w->owner;
    }
    if (!parent)
        return 0;
    record->hwndFrom = control;
    record->idFrom = id;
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
