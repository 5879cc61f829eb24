#include "CRichEditCtrl.h"

IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

BOOL AFXAPI AfxInitRichEdit2()
{
    // The platform's rich edit class registers itself the first time it is asked for.
    WNDCLASSA wc{};
    return ::GetClassInfoA(nullptr, RICHEDIT_CLASSA, &wc);
}

BOOL AFXAPI AfxInitRichEdit()
{
    return AfxInitRichEdit2();
}

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!AfxInitRichEdit2())
        return FALSE;
    return CWnd::Create(RICHEDIT_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}
