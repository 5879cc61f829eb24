/*
 * Gives the exception a fixed text and no help context, and throws it as a heap pointer, as MFC
 * catch blocks expect.
 */
#include "CInvalidArgException.h"

IMPLEMENT_DYNAMIC(CInvalidArgException, CException)

BOOL CInvalidArgException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return AfxCopyErrorText("An invalid argument was encountered.", lpszError, nMaxError);
}

void AFXAPI AfxThrowInvalidArgException()
{
    throw new CInvalidArgException;
}
