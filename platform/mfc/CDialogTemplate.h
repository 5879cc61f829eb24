// An editable copy of a dialog template in global memory: loaded from a module's resource (or
// set from memory), with its font changed by SetFont, and handed over by Detach (the receiver
// frees it with GlobalFree).
#pragma once
#include "CString.h"

class CDialogTemplate
{
  public:
    explicit CDialogTemplate(const DLGTEMPLATE* pTemplate = nullptr);
    explicit CDialogTemplate(HGLOBAL hGlobal);
    ~CDialogTemplate();
    CDialogTemplate(const CDialogTemplate&) = delete;
    CDialogTemplate& operator=(const CDialogTemplate&) = delete;

    // The dialog resource of that name in the calling module.
    BOOL Load(LPCSTR lpDialogTemplateID);
    BOOL Load(UINT nID) { return Load(MAKEINTRESOURCEA(nID)); }
    HGLOBAL Detach();
    BOOL SetTemplate(const DLGTEMPLATE* pTemplate, UINT cb);
    // Gives the template the face and point size (DS_SETFONT is set; an extended template keeps its
    // weight and italic fields).
    BOOL SetFont(LPCSTR lpFaceName, WORD nFontSize);
    BOOL GetFont(CString& strFaceName, WORD& nFontSize) const;
    static BOOL PASCAL GetFont(const DLGTEMPLATE* pTemplate, CString& strFaceName, WORD& nFontSize);
    static UINT PASCAL GetTemplateSize(const DLGTEMPLATE* pTemplate);
    static BOOL PASCAL IsDialogEx(const DLGTEMPLATE* pTemplate)
    {
        return reinterpret_cast<const WORD*>(pTemplate)[1] == 0xFFFF;
    }

    HGLOBAL m_hTemplate = nullptr;
    DWORD m_dwTemplateSize = 0;
    BOOL m_bSystemFont = FALSE;
};
