#include "CMemoryException.h"

#include <new>

IMPLEMENT_DYNAMIC(CMemoryException, CException)

BOOL CMemoryException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return AfxCopyErrorText("Out of memory.", lpszError, nMaxError);
}

void AFXAPI AfxThrowMemoryException()
{
    // When even the exception cannot be had, a static one that Delete() leaves alone is thrown.
    static CMemoryException s_spare(FALSE);
    CMemoryException* e = new (std::nothrow) CMemoryException;
    throw e ? e : &s_spare;
}
