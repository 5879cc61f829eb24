// Tool tips of the windows that enable them: one tool-tip control per thread follows the mouse
// through PreTranslateMessage and asks the window under it for the tool (OnToolHitTest).
#include "AfxModuleState.h"
#include "CToolTipCtrl.h"
#include "CWnd.h"

namespace
{

bool IsMouseMessage(UINT m)
{
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

} // namespace

BOOL CWnd::EnableToolTips(BOOL bEnable)
{
    m_bToolTips = bEnable;
    if (!bEnable)
        CancelToolTips();
    return TRUE;
}

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    // The child under the point (in client coordinates), as a tool named by its window.
    HWND child = ::ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE);
    if (!child || child == m_hWnd)
        return -1;
    const int id = ::GetDlgCtrlID(child);
    if (id == -1)
        return -1;
    if (pTI && pTI->cbSize >= TTTOOLINFOA_V1_SIZE)
    {
        pTI->hwnd = m_hWnd;
        pTI->uId = reinterpret_cast<UINT_PTR>(child);
        pTI->uFlags |= TTF_IDISHWND;
        pTI->lpszText = LPSTR_TEXTCALLBACKA;
        // Tips of children that are not buttons sit centred below them.
        if (!(::SendMessageA(child, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON))
            pTI->uFlags |= TTF_NOTBUTTON | TTF_CENTERTIP;
    }
    return id;
}

void PASCAL CWnd::CancelToolTips(BOOL)
{
    auto& ts = afx::ThreadState();
    if (ts.toolTip && ts.toolTip->m_hWnd)
        ts.toolTip->Pop();
}

void CWnd::FilterToolTipMessage(MSG* pMsg)
{
    if (!IsMouseMessage(pMsg->message) || !m_hWnd)
        return;
    auto& ts = afx::ThreadState();
    if (!ts.toolTip)
        ts.toolTip = new CToolTipCtrl;
    if (!ts.toolTip->m_hWnd)
    {
        if (!ts.toolTip->Create(GetTopLevelParent() ? GetTopLevelParent() : this))
            return;
        ts.toolTip->Activate(TRUE);
    }
    CPoint point = pMsg->pt;
    ScreenToClient(&point);
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    const INT_PTR hit = OnToolHitTest(point, &ti);
    if (hit != ts.lastHit || ts.lastHitWnd != ti.hwnd || ts.lastToolId != ti.uId)
    {
        if (ts.lastHit != -1)
        {
            TOOLINFOA old{};
            old.cbSize = sizeof old;
            old.hwnd = ts.lastHitWnd;
            old.uId = ts.lastToolId;
            ts.toolTip->DelTool(&old);
        }
        ts.lastHit = hit;
        ts.lastHitWnd = hit != -1 ? ti.hwnd : nullptr;
        ts.lastToolId = hit != -1 ? ti.uId : 0;
        if (hit != -1)
        {
            if (!(ti.uFlags & TTF_IDISHWND) && ::IsRectEmpty(&ti.rect))
                ::GetClientRect(ti.hwnd, &ti.rect);
            TOOLINFOA added = ti;
            added.uFlags &= ~TTF_NOTBUTTON;
            ts.toolTip->AddTool(&added);
        }
    }
    if (hit != -1)
    {
        // A tool named by its window hears that window's messages; one named by a rectangle of
        // the window hears them in that window's coordinates.
        MSG relay = *pMsg;
        if (!(ti.uFlags & TTF_IDISHWND) && relay.hwnd != ti.hwnd && pMsg->message >= WM_MOUSEFIRST &&
            pMsg->message <= WM_MOUSELAST)
        {
            CPoint p = pMsg->pt;
            ::ScreenToClient(ti.hwnd, &p);
            relay.hwnd = ti.hwnd;
            relay.lParam = MAKELONG(p.x, p.y);
        }
        ts.toolTip->RelayEvent(&relay);
    }
}
