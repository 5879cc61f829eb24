// The base of the library's exceptions. They are thrown as pointers (throw new ...), and the
// catcher calls Delete() when it is done with one.
#pragma once
#include "CObject.h"

class CException : public CObject
{
    DECLARE_DYNAMIC(CException)
  public:
    explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}

    // Frees an exception made on the heap (auto-delete); one that is not is left alone.
    void Delete();
    // The text that says what happened, cut to nMaxError - 1 characters; FALSE when there is none.
    virtual BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;
    // Shows the text in a message box (nMessageID's string when there is no text).
    virtual int ReportError(UINT nType = MB_OK, UINT nMessageID = 0);

  protected:
    BOOL m_bAutoDelete;
};

// Copies text into a caller's buffer of nMax characters, cut and terminated.
BOOL AfxCopyErrorText(const char* text, LPSTR lpszError, UINT nMaxError);
