// Thrown when a window-system or GDI object cannot be made.
#pragma once
#include "CException.h"

class CResourceException : public CException
{
    DECLARE_DYNAMIC(CResourceException)
  public:
    CResourceException() = default;
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
};

[[noreturn]] void AFXAPI AfxThrowResourceException();
