// Sees every dialog template of its module before the dialog is made, and may hand back another
// template to make it from (a copy with another font, say).
#pragma once
#include "CObject.h"

class CWnd;

struct _AFX_OCC_DIALOG_INFO
{
    DLGTEMPLATE* m_pNewTemplate = nullptr;
    DLGITEMTEMPLATE** m_ppOleDlgItems = nullptr;
    UINT m_cItems = 0;
    void* m_pItemInfo = nullptr;
};

class COccManager : public CObject
{
  public:
    COccManager() = default;
    // The template to make the dialog from: the given one unless a manager replaces it.
    virtual const DLGTEMPLATE* PreCreateDialog(_AFX_OCC_DIALOG_INFO* pOccDialogInfo,
                                               const DLGTEMPLATE* pOrigTemplate);
    // Frees what PreCreateDialog made; called after the dialog exists.
    virtual void PostCreateDialog(_AFX_OCC_DIALOG_INFO* pOccDialogInfo);
    virtual BOOL IsDialogManager() const { return TRUE; }
};
