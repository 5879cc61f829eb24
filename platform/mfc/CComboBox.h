// The combo box control.
#pragma once
#include "CWnd.h"

// Wraps a COMBOBOX window in typed calls that pack their arguments into CB_ messages and cast the
// reply. No items are kept here: strings, item data and the selection live in the control, so it
// must exist before it is filled or queried. Negative replies are errors, such as CB_ERR (-1). For
// owner drawing, OnChildNotify leads to the virtual DrawItem and MeasureItem.
class CComboBox : public CWnd
{
    DECLARE_DYNAMIC(CComboBox)
  public:
    CComboBox() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
    }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT, 0, 0)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL, 0, 0)); }
    // Passing -1 clears the selection, and the control then answers CB_ERR although nothing
    // failed.
    int SetCurSel(int nSelect)
    {
        return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect), 0));
    }
    // In a CBS_SORT combo the string lands at its sorted place, so use the returned index rather
    // than the old count.
    int AddString(LPCSTR lpszString)
    {
        return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString)));
    }
    // Does not sort, even with CBS_SORT. An index of -1 appends at the end.
    int InsertString(int nIndex, LPCSTR lpszString)
    {
        return static_cast<int>(
            SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszString)));
    }
    int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(CB_DELETESTRING, nIndex, 0)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT, 0, 0); }
    // Matches a prefix without regard to case, starting after nStartAfter and wrapping round; -1
    // searches from the top.
    int FindString(int nStartAfter, LPCSTR lpszString) const
    {
        return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(nStartAfter),
                                            reinterpret_cast<LPARAM>(lpszString)));
    }
    int FindStringExact(int nIndexStart, LPCSTR lpszFind) const
    {
        return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart),
                                            reinterpret_cast<LPARAM>(lpszFind)));
    }
    // Finds by prefix as FindString does, and leaves the selection alone when nothing matches.
    int SelectString(int nStartAfter, LPCSTR lpszString)
    {
        return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter),
                                            reinterpret_cast<LPARAM>(lpszString)));
    }
    int GetLBTextLen(int nIndex) const
    {
        return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex), 0));
    }
    void GetLBText(int nIndex, CString& rString) const
    {
        // The length leaves out the terminator: for "Red" it is 3, while CB_GETLBTEXT writes 4
        // bytes.
        const int n = GetLBTextLen(nIndex);
        // A bad index gives -1, which must not reach the buffer call as a length.
        if (n < 0)
        {
            rString.Empty();
            return;
        }
        SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex),
                    reinterpret_cast<LPARAM>(rString.GetBufferSetLength(n)));
        // Measures the text again up to its terminator, since the control may report a length
        // larger than the real one.
        rString.ReleaseBuffer();
    }
    DWORD_PTR GetItemData(int nIndex) const
    {
        return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
    }
    int SetItemData(int nIndex, DWORD_PTR dwItemData)
    {
        return static_cast<int>(
            SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
    }
    void ShowDropDown(BOOL bShowIt = TRUE) { SendMessage(CB_SHOWDROPDOWN, bShowIt, 0); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE, 0, 0)); }
    // Index -1 sets the height of the selection field instead of that of a list item.
    int SetItemHeight(int nIndex, UINT cyItemHeight)
    {
        return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), cyItemHeight));
    }
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) { (void)lpDrawItemStruct; }
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) { (void)lpMeasureItemStruct; }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
