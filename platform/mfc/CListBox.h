// The list box control.
#pragma once
#include "CWnd.h"

// Wraps a list box window: the calls become LB_ messages, and strings, selection and item data
// live in the control. Failures come back as the control's own LB_ERR, which is -1.
class CListBox : public CWnd
{
    DECLARE_DYNAMIC(CListBox)
  public:
    CListBox() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
    }
    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT, 0, 0)); }
    // LB_ERR when nothing is selected; meant for single-selection boxes.
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL, 0, 0)); }
    int GetCaretIndex() const { return static_cast<int>(SendMessage(LB_GETCARETINDEX, 0, 0)); }
    // With bScroll FALSE the item is scrolled until fully visible, with TRUE until at least part
    // of it shows.
    int SetCaretIndex(int nIndex, BOOL bScroll = TRUE)
    {
        return static_cast<int>(SendMessage(LB_SETCARETINDEX, static_cast<WPARAM>(nIndex), bScroll));
    }
    // Passing -1 clears the selection, and the control answers LB_ERR for that even though it
    // worked.
    int SetCurSel(int nSelect)
    {
        return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(nSelect), 0));
    }
    int GetSel(int nIndex) const
    {
        return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(nIndex), 0));
    }
    // Here the flag goes in wParam and the index in lParam, the reverse of the calls around it. It
    // serves multiple-selection boxes, where index -1 means all items.
    int SetSel(int nIndex, BOOL bSelect = TRUE)
    {
        return static_cast<int>(SendMessage(LB_SETSEL, bSelect, nIndex));
    }
    // LB_ERR for a single-selection box.
    int GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT, 0, 0)); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX, 0, 0)); }
    int SetTopIndex(int nIndex)
    {
        return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(nIndex), 0));
    }
    // Answers the index the string got, which in a box with LBS_SORT depends on the sort order.
    int AddString(LPCSTR lpszItem)
    {
        return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem)));
    }
    // Puts the string at nIndex without sorting, even with LBS_SORT; -1 appends.
    int InsertString(int nIndex, LPCSTR lpszItem)
    {
        return static_cast<int>(
            SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszItem)));
    }
    int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(LB_DELETESTRING, nIndex, 0)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT, 0, 0); }
    // Matches the beginning of an item, ignoring case. The search starts behind nStartAfter and
    // wraps round to the top, so -1 searches from the first item.
    int FindString(int nStartAfter, LPCSTR lpszItem) const
    {
        return static_cast<int>(
            SendMessage(LB_FINDSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszItem)));
    }
    // Same search order as FindString, but the whole string must match.
    int FindStringExact(int nIndexStart, LPCSTR lpszFind) const
    {
        return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart),
                                            reinterpret_cast<LPARAM>(lpszFind)));
    }
    int GetTextLen(int nIndex) const
    {
        return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(nIndex), 0));
    }
    void GetText(int nIndex, CString& rString) const
    {
        const int n = GetTextLen(nIndex);
        // An index out of range gives an empty string.
        if (n < 0)
        {
            rString.Empty();
            return;
        }
        // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes, so the buffer must have
        // room for n + 1 characters; ReleaseBuffer then sets the length from the terminator.
        SendMessage(LB_GETTEXT, static_cast<WPARAM>(nIndex),
                    reinterpret_cast<LPARAM>(rString.GetBufferSetLength(n)));
        rString.ReleaseBuffer();
    }
    // LB_ERR on failure looks the same as stored data of -1.
    DWORD_PTR GetItemData(int nIndex) const
    {
        return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
    }
    int SetItemData(int nIndex, DWORD_PTR dwItemData)
    {
        return static_cast<int>(
            SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
    }
    int GetItemRect(int nIndex, LPRECT lpRect) const
    {
        return static_cast<int>(
            SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)));
    }
    // nIndex counts only with LBS_OWNERDRAWVARIABLE; otherwise it must be 0 and the height holds
    // for all items.
    int SetItemHeight(int nIndex, UINT cyItemHeight)
    {
        return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), cyItemHeight));
    }
    int GetItemHeight(int nIndex) const
    {
        return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex), 0));
    }
    // Empty by default, like MeasureItem; owner-drawn boxes override them.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) { (void)lpDrawItemStruct; }
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) { (void)lpMeasureItemStruct; }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
