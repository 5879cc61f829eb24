// The rich edit control (window class "RichEdit20A"); AfxInitRichEdit makes it available.
#pragma once
#include "CWnd.h"
#include "controls/richedit.h"

// Drives the rich edit control by messages; the text, selection and formats live in the control.
// Create loads the module that registers the window class before it makes the window.
class CRichEditCtrl : public CWnd
{
    DECLARE_DYNAMIC(CRichEditCtrl)
  public:
    CRichEditCtrl() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // 0 and -1 select the whole text.
    void SetSel(long nStartChar, long nEndChar)
    {
        // The range goes in a structure, so positions are full 32-bit values.
        CHARRANGE r{static_cast<LONG>(nStartChar), static_cast<LONG>(nEndChar)};
        SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
    }
    void GetSel(long& nStartChar, long& nEndChar) const
    {
        CHARRANGE r{};
        SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
        nStartChar = r.cpMin;
        nEndChar = r.cpMax;
    }
    void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE)
    {
        SendMessage(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText));
    }
    // 0 asks for the control's default limit, not for an empty text.
    void LimitText(long nChars = 0) { SendMessage(EM_EXLIMITTEXT, 0, nChars); }
    DWORD GetEventMask() const { return static_cast<DWORD>(SendMessage(EM_GETEVENTMASK, 0, 0)); }
    // The mask decides which notifications the parent receives; the former mask is returned so
    // that a caller can restore it.
    DWORD SetEventMask(DWORD dwEventMask)
    {
        return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, dwEventMask));
    }
    // With bSysColor set, cr is ignored and the system's window background is used. Returns the
    // former colour.
    COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr)
    {
        return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, bSysColor, static_cast<LPARAM>(cr)));
    }
    BOOL SetDefaultCharFormat(CHARFORMATA& cf)
    {
        // The control tells the structure's version by its size, so it is filled in here, in the
        // caller's own object. The caller still sets dwMask, which says which members count.
        cf.cbSize = sizeof cf;
        return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)));
    }
    BOOL SetSelectionCharFormat(CHARFORMATA& cf)
    {
        cf.cbSize = sizeof cf;
        return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));
    }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE)
    {
        return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly, 0));
    }
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT, 0, 0)); }
    // Makes the control send its parent EN_REQUESTRESIZE with the size the text needs.
    void RequestResize() { SendMessage(EM_REQUESTRESIZE, 0, 0); }
    long GetTextLength() const { return static_cast<long>(SendMessage(WM_GETTEXTLENGTH, 0, 0)); }
};

// Makes the rich edit control's window class available to the module; TRUE when it is.
BOOL AFXAPI AfxInitRichEdit();
// The load is tried once; later calls repeat the first outcome, even a failure.
BOOL AFXAPI AfxInitRichEdit2();
