// The status bar control.
#pragma once
#include "CWnd.h"

// Drives the status bar window through SB_ messages; pane layout and texts are kept by the
// control. SetParts lays out the panes that the text and rectangle calls then address by
// zero-based index.
class CStatusBarCtrl : public CWnd
{
    DECLARE_DYNAMIC(CStatusBarCtrl)
  public:
    CStatusBarCtrl() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create(STATUSCLASSNAMEA, nullptr, dwStyle, rect, pParentWnd, nID);
    }
    // pWidths holds the right edge of each pane in client coordinates, not its width; -1 extends a
    // pane to the window's right border.
    BOOL SetParts(int nParts, int* pWidths)
    {
        return static_cast<BOOL>(
            SendMessage(SB_SETPARTS, static_cast<WPARAM>(nParts), reinterpret_cast<LPARAM>(pWidths)));
    }
    // Fills at most nParts edges, but returns how many panes the bar has.
    int GetParts(int nParts, int* pParts) const
    {
        return static_cast<int>(
            SendMessage(SB_GETPARTS, static_cast<WPARAM>(nParts), reinterpret_cast<LPARAM>(pParts)));
    }
    BOOL SetText(LPCSTR lpszText, int nPane, int nType)
    {
        // The pane index sits in the low byte and the drawing type in the bits above it, so pane 2
        // with type 0x0100 is sent as 0x0102.
        return static_cast<BOOL>(
            SendMessage(SB_SETTEXTA, static_cast<WPARAM>(nPane | nType), reinterpret_cast<LPARAM>(lpszText)));
    }
    CString GetText(int nPane, int* pType = nullptr) const
    {
        // One reply carries both answers: the text length in the low word and the drawing type in
        // the high word.
        const LRESULT info = SendMessage(SB_GETTEXTLENGTHA, static_cast<WPARAM>(nPane), 0);
        CString text;
        const int n = LOWORD(info);
        // The buffer has n characters plus the string's own terminator, which is where the
        // control's closing zero lands.
        SendMessage(SB_GETTEXTA, static_cast<WPARAM>(nPane),
                    reinterpret_cast<LPARAM>(text.GetBufferSetLength(n)));
        text.ReleaseBuffer();
        if (pType)
            *pType = HIWORD(info);
        return text;
    }
    BOOL GetRect(int nPane, LPRECT lpRect) const
    {
        return static_cast<BOOL>(
            SendMessage(SB_GETRECT, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(lpRect)));
    }
    void SetMinHeight(int nMin) { SendMessage(SB_SETMINHEIGHT, static_cast<WPARAM>(nMin), 0); }
    BOOL SetSimple(BOOL bSimple = TRUE) { return static_cast<BOOL>(SendMessage(SB_SIMPLE, bSimple, 0)); }
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) { (void)lpDrawItemStruct; }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
