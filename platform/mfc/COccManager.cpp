/*
 * The default manager hands back the original template and allocates nothing, so PostCreateDialog
 * has nothing to free.
 */
#include "COccManager.h"

const DLGTEMPLATE* COccManager::PreCreateDialog(_AFX_OCC_DIALOG_INFO* pOccDialogInfo,
                                                const DLGTEMPLATE* pOrigTemplate)
{
    if (pOccDialogInfo)
        pOccDialogInfo->m_pNewTemplate = nullptr;
    return pOrigTemplate;
}

void COccManager::PostCreateDialog(_AFX_OCC_DIALOG_INFO*) {}
