#include "CRichEditCtrl.h"

IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

BOOL AFXAPI AfxInitRichEdit2()
{
    // Loading the rich edit module registers its class; it stays loaded for the program's life.
    static const HMODULE module = ::LoadLibraryA("RICHED20.DLL");
    return module != nullptr;
}

BOOL AFXAPI AfxInitRichEdit()
{
    // The older module as well, for programs that ask for it; the control itself is the newer one.
    static const HMODULE older = ::LoadLibraryA("RICHED32.DLL");
    (void)older;
    return AfxInitRichEdit2();
}

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!AfxInitRichEdit2())
        return FALSE;
    return CWnd::Create(RICHEDIT_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}
