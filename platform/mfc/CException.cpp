/*
 * Gives exceptions their default behaviour: they free themselves on request, have no text, and
 * show a message box in which a derived class's own text takes precedence.
 */
#include "CException.h"

#include "AfxGlobals.h"
#include "CString.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CException, CObject)

void CException::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (lpszError && nMaxError)
        *lpszError = '\0';
    return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID)
{
    char text[512];
    if (GetErrorMessage(text, sizeof text))
        return AfxMessageBox(text, nType);
    if (nMessageID)
        return AfxMessageBox(nMessageID, nType);
    return AfxMessageBox("An unsupported operation was attempted.", nType);
}

BOOL AfxCopyErrorText(const char* text, LPSTR lpszError, UINT nMaxError)
{
    if (!lpszError || nMaxError == 0)
        return FALSE;
    // nMaxError is at least 1 here, so the subtraction cannot wrap; a buffer of 4 holds 3
    // characters and the terminator.
    const size_t n = std::min<size_t>(std::strlen(text), nMaxError - 1);
    std::memcpy(lpszError, text, n);
    lpszError[n] = '\0';
    return TRUE;
}
