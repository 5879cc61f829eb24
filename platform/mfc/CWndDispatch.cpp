// How a window object's messages find their handlers: commands and notifications first go back to
// the control that sent them (reflection), then through the tables.
#include "AfxModuleState.h"
#include "AfxMsgMap.h"
#include "CMenu.h"
#include "CWnd.h"

namespace
{

// Routes a message that reached a window object. OnWndMsg is the entry: it hands commands to
// OnCommand and notifications to OnNotify, gives owner-drawn menu items to their menu object, and
// looks up the rest in the message table. Before the parent's own handlers run, ReflectLastMsg
// finds the control's permanent object, which replays the message held in the thread state through
// OnChildNotify. A FALSE return at any stage means unhandled, and the search goes on or the caller
// is told so.
bool IsCtlColor(UINT message)
{
    // The WM_CTLCOLOR messages have consecutive numbers, so a range test covers them all.
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

// The control a parent's message is about, or null.
HWND ControlOf(UINT message, WPARAM wParam, LPARAM lParam, HWND parent)
{
    switch (message)
    {
    case WM_COMMAND:
        return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY:
        return lParam ? reinterpret_cast<NMHDR*>(lParam)->hwndFrom : nullptr;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // Null when the window's own standard scroll bar sent the message, so nothing is reflected
        // then.
        return reinterpret_cast<HWND>(lParam);
    case WM_DRAWITEM:
    {
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        return dis && dis->CtlType != ODT_MENU ? dis->hwndItem : nullptr;
    }
    case WM_MEASUREITEM:
    {
        auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
        // WM_MEASUREITEM carries no window handle, only the control's id, which is why the parent
        // is needed for the lookup.
        return mis && mis->CtlType != ODT_MENU ? ::GetDlgItem(parent, static_cast<int>(mis->CtlID)) : nullptr;
    }
    default:
        return IsCtlColor(message) ? reinterpret_cast<HWND>(lParam) : nullptr;
    }
    (void)wParam;
}

// The id a WM_NOTIFY names: for a tool tip that names its tool by window, that window's id.
UINT NotifyId(WPARAM wParam, LPARAM lParam)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    UINT id = static_cast<UINT>(hdr->idFrom);
    if (hdr->code == TTN_NEEDTEXTA)
    {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
        // With this flag idFrom holds a window handle, which would match no id in a message table,
        // so it is turned into the child's control id.
        if (info->uFlags & TTF_IDISHWND)
            id = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(hdr->idFrom)));
    }
    (void)wParam;
    return id;
}

} // namespace

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Reflected messages are looked up under WM_REFLECT_BASE plus the message, with id 0, so they
    // cannot be confused with what the control receives as a parent itself.
    AFX_MSGCALL call{message, wParam, lParam, 0, 0, 0};
    BOOL handled = FALSE;
    if (message == WM_COMMAND)
        handled = OnCmdMsg(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0, call);
    else if (message == WM_NOTIFY)
        handled = OnCmdMsg(WM_REFLECT_BASE + WM_NOTIFY, reinterpret_cast<NMHDR*>(lParam)->code, 0, call);
    else if (IsCtlColor(message))
        handled = OnCmdMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, call);
    else if (message == WM_DRAWITEM || message == WM_MEASUREITEM || message == WM_HSCROLL ||
             message == WM_VSCROLL)
        handled = OnCmdMsg(WM_REFLECT_BASE + message, 0, 0, call);
    // When nothing handled the message, the caller's result is left untouched.
    if (handled && pResult)
        *pResult = call.lResult;
    return handled;
}

BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    // A window without a permanent object yields FALSE, and the parent goes on with its own
    // handling.
    CWnd* child = FromHandlePermanent(hWndChild);
    if (!child)
        return FALSE;
    return child->SendChildNotifyLastMsg(pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult)
{
    // This relies on lastSentMsg still being the message the parent is handling, so reflect before
    // sending anything else.
    const MSG& m = afx::ThreadState().lastSentMsg;
    return OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    HWND control = reinterpret_cast<HWND>(lParam);
    const UINT nID = LOWORD(wParam);
    // For example, wParam 0x030003E9 from a control gives id 1001 and code 0x0300. An accelerator
    // puts 1 in the high word; forcing 0 lets it share the menu command's entry.
    const UINT nCode = control ? HIWORD(wParam) : 0; // 0: a menu or accelerator command
    if (control && ReflectLastMsg(control))
        return TRUE;
    AFX_MSGCALL call{WM_COMMAND, wParam, lParam, nID, nCode, 0};
    return OnCmdMsg(WM_COMMAND, nCode, nID, call);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    // A control that handles the notification has already stored its result, and the parent's
    // table is not searched.
    if (hdr->hwndFrom && ReflectLastMsg(hdr->hwndFrom, pResult))
        return TRUE;
    const UINT nID = NotifyId(wParam, lParam);
    AFX_MSGCALL call{WM_NOTIFY, wParam, lParam, nID, hdr->code, 0};
    if (!OnCmdMsg(WM_NOTIFY, hdr->code, nID, call))
        return FALSE;
    *pResult = call.lResult;
    return TRUE;
}

// Writes *pResult only when it returns TRUE.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT result = 0;
    if (message == WM_COMMAND)
    {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY)
    {
        if (!OnNotify(wParam, lParam, &result))
            return FALSE;
        *pResult = result;
        return TRUE;
    }
    // Owner-drawn menus: their own object draws and measures the item.
    if (message == WM_DRAWITEM && lParam && reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->CtlType == ODT_MENU)
    {
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        // For a menu item, hwndItem holds the menu's handle, not a window's.
        if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(dis->hwndItem)))
        {
            menu->DrawItem(dis);
            *pResult = TRUE;
            return TRUE;
        }
    }
    if (message == WM_MEASUREITEM && lParam &&
        reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)->CtlType == ODT_MENU)
    {
        auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
        // The measure message names no menu, so the owner is found by item id; if there is none,
        // the table below is tried.
        if (CMenu* menu = CMenu::FindPermanentMenuOfItem(mis->itemID))
        {
            menu->MeasureItem(mis);
            *pResult = TRUE;
            return TRUE;
        }
    }
    // The control hears of its own drawing, colours and scrolling before its parent does.
    if (HWND control = ControlOf(message, wParam, lParam, m_hWnd))
    {
        // The first test keeps a window from reflecting a message to itself. Drawing and measuring
        // answer TRUE whatever the handler returned; other messages pass its result on, such as a
        // brush for colours.
        if (control != m_hWnd && ReflectLastMsg(control, &result))
        {
            *pResult = message == WM_DRAWITEM || message == WM_MEASUREITEM ? TRUE : result;
            return TRUE;
        }
    }
    // All colour messages share one table key, while the call keeps the original message so their
    // kinds can still be told apart.
    const UINT key = IsCtlColor(message) ? WM_CTLCOLOR : message;
    AFX_MSGCALL call{message, wParam, lParam, 0, 0, 0};
    for (const AFX_MSGMAP_ENTRY* e = FindMessageEntry(key, 0, 0); e; e = FindMessageEntry(key, 0, 0, e))
    {
        // A handler that returns false declines the message, and the search resumes after its
        // entry.
        if (e->pfn(this, call))
        {
            *pResult = call.lResult;
            return TRUE;
        }
    }
    return FALSE;
}
