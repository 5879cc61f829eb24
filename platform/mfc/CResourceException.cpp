/*
 * Gives the exception its fixed text and a help context of 0; each throw makes a new object,
 * thrown by pointer.
 */
#include "CResourceException.h"

IMPLEMENT_DYNAMIC(CResourceException, CException)

BOOL CResourceException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return AfxCopyErrorText("A required resource was unavailable.", lpszError, nMaxError);
}

void AFXAPI AfxThrowResourceException()
{
    throw new CResourceException;
}
