// Thrown when memory cannot be had.
#pragma once
#include "CException.h"

// An exception thrown by pointer, so handlers catch CMemoryException*; bAutoDelete is FALSE for
// the static spare that must not be deleted.
class CMemoryException : public CException
{
    DECLARE_DYNAMIC(CMemoryException)
  public:
    explicit CMemoryException(BOOL bAutoDelete = TRUE) : CException(bAutoDelete) {}
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
};

[[noreturn]] void AFXAPI AfxThrowMemoryException();
