// The list view control.
#pragma once
#include "CHeaderCtrl.h"
#include "CImageList.h"

// Wraps a list view window: the calls become LVM_ messages, and rows, columns and item data live
// in the control. Rows and columns count from 0. The calls that take plain arguments pack them
// into a zeroed LVITEMA or LVCOLUMNA, whose mask, where the message uses one, names the fields
// that count.
class CListCtrl : public CWnd
{
    DECLARE_DYNAMIC(CListCtrl)
  public:
    CListCtrl() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create(WC_LISTVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
    }
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT, 0, 0)); }
    int InsertItem(const LVITEMA* pItem)
    {
        return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(pItem)));
    }
    int InsertItem(int nItem, LPCSTR lpszItem)
    {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = nItem;
        // The field is non-const because the same structure also receives text; on insertion the
        // control only reads it.
        item.pszText = const_cast<LPSTR>(lpszItem);
        return InsertItem(&item);
    }
    BOOL DeleteItem(int nItem)
    {
        return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(nItem), 0));
    }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS, 0, 0)); }
    BOOL GetItem(LVITEMA* pItem) const
    {
        return static_cast<BOOL>(SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(pItem)));
    }
    BOOL SetItem(const LVITEMA* pItem)
    {
        return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(pItem)));
    }
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText)
    {
        // No mask is needed: LVM_SETITEMTEXT takes the row from wParam and uses only iSubItem and
        // pszText. Subitem 0 is the item's own label.
        LVITEMA item{};
        item.iSubItem = nSubItem;
        item.pszText = const_cast<LPSTR>(lpszText);
        return static_cast<BOOL>(
            SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
    }
    CString GetItemText(int nItem, int nSubItem) const
    {
        // Zeroed, so a failed request yields an empty string. Text is cut to 1023 characters and
        // the terminator.
        char buffer[1024] = {};
        LVITEMA item{};
        item.iSubItem = nSubItem;
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item));
        return CString(buffer);
    }
    BOOL SetItemData(int nItem, DWORD_PTR dwData)
    {
        LVITEMA item{};
        // With LVIF_PARAM alone in the mask, text, image and state stay as they are.
        item.mask = LVIF_PARAM;
        item.iItem = nItem;
        item.lParam = static_cast<LPARAM>(dwData);
        return SetItem(&item);
    }
    DWORD_PTR GetItemData(int nItem) const
    {
        LVITEMA item{};
        item.mask = LVIF_PARAM;
        item.iItem = nItem;
        // The zeroed structure makes a missing row answer 0, which cannot be told from stored data
        // of 0.
        GetItem(&item);
        return static_cast<DWORD_PTR>(item.lParam);
    }
    UINT GetItemState(int nItem, UINT nMask) const
    {
        return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(nItem), nMask));
    }
    // Changes only the bits in nMask: LVIS_SELECTED in both arguments selects the row, and state 0
    // with that mask deselects it. Row -1 applies the change to all rows.
    BOOL SetItemState(int nItem, UINT nState, UINT nMask)
    {
        LVITEMA item{};
        item.state = nState;
        item.stateMask = nMask;
        return static_cast<BOOL>(
            SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
    }
    // Searches behind nItem, which is itself left out, so -1 begins with row 0 for a flag such as
    // LVNI_SELECTED; answers -1 when no row fits.
    int GetNextItem(int nItem, int nFlags) const
    {
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(nItem), nFlags));
    }
    int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1)
    {
        LVCOLUMNA col{};
        col.mask = LVCF_TEXT | LVCF_FMT;
        col.fmt = nFormat;
        col.pszText = const_cast<LPSTR>(lpszColumnHeading);
        // Here -1 stands for not given: the field stays out of the mask and the control ignores
        // it. The same holds for nSubItem below.
        if (nWidth != -1)
        {
            col.mask |= LVCF_WIDTH;
            col.cx = nWidth;
        }
        if (nSubItem != -1)
        {
            col.mask |= LVCF_SUBITEM;
            col.iSubItem = nSubItem;
        }
        return static_cast<int>(
            SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(&col)));
    }
    BOOL DeleteColumn(int nCol)
    {
        return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(nCol), 0));
    }
    int GetColumnWidth(int nCol) const
    {
        return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol), 0));
    }
    // cx may also be LVSCW_AUTOSIZE or LVSCW_AUTOSIZE_USEHEADER, with which the control fits the
    // width itself.
    BOOL SetColumnWidth(int nCol, int cx)
    {
        return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol), cx));
    }
    CHeaderCtrl* GetHeaderCtrl() const
    {
        return static_cast<CHeaderCtrl*>(
            FromHandle(reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER, 0, 0))));
    }
    // Answers the list of that kind before (a temporary object when none of the program's has it).
    CImageList* SetImageList(CImageList* pImageList, int nImageListType)
    {
        // A null pImageList takes the list away. Unless the control has LVS_SHAREIMAGELISTS, it
        // destroys its image lists along with itself, so a list owned by a CImageList needs that
        // style or a Detach.
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
            SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(nImageListType),
                        reinterpret_cast<LPARAM>(pImageList ? pImageList->m_hImageList : nullptr))));
    }
    CImageList* GetImageList(int nImageListType) const
    {
        // Null when no list of that kind is set.
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
            SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(nImageListType), 0)));
    }
    UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT, 0, 0)); }
    // The selected rows in order: a position is the row's index plus one, null after the last.
    POSITION GetFirstSelectedItemPosition() const { return PositionOf(GetNextItem(-1, LVNI_SELECTED)); }
    // pos must not be null. With rows 2 and 5 selected, the first position is 3: this call answers
    // 2 and, finding row 5, sets pos to 6; the next call answers 5 and sets pos to null.
    int GetNextSelectedItem(POSITION& pos) const
    {
        const int item = static_cast<int>(reinterpret_cast<intptr_t>(pos)) - 1;
        // The next row is looked up now, before the caller handles this one, so deselecting the
        // answered row does not disturb the walk. Deleting it shifts the rows below, and pos then
        // no longer fits.
        pos = PositionOf(GetNextItem(item, LVNI_SELECTED));
        return item;
    }
    // The zero wParam means that all extended styles are replaced, so to add one, pass the value
    // of GetExtendedStyle with the new bit set. Answers the styles held before.
    DWORD SetExtendedStyle(DWORD dwNewStyle)
    {
        return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle));
    }
    DWORD GetExtendedStyle() const
    {
        return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    }
    // With bPartialOK TRUE a row that is partly visible counts as visible and nothing scrolls.
    BOOL EnsureVisible(int nItem, BOOL bPartialOK)
    {
        return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOK));
    }
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
    {
        // The message reads the wanted part, an LVIR_ code, from left before it overwrites the
        // rectangle.
        lpRect->left = static_cast<LONG>(nCode);
        return static_cast<BOOL>(
            SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpRect)));
    }
    // The caller sets pt in client coordinates; the control fills in the rest and answers the row,
    // or -1 when none is there.
    int HitTest(LVHITTESTINFO* pHitTestInfo) const
    {
        return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(pHitTestInfo)));
    }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX, 0, 0)); }
    // In list and report view, counts only the rows that fit completely.
    int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE, 0, 0)); }
    BOOL SetBkColor(COLORREF cr)
    {
        return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(cr)));
    }
    BOOL SetTextColor(COLORREF cr)
    {
        return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(cr)));
    }
    // CLR_NONE draws the text without a background of its own.
    BOOL SetTextBkColor(COLORREF cr)
    {
        return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(cr)));
    }
    // Only marks the rows for repainting; they are drawn at the next WM_PAINT, which UpdateWindow
    // can bring on at once.
    BOOL RedrawItems(int nFirst, int nLast)
    {
        return static_cast<BOOL>(SendMessage(LVM_REDRAWITEMS, static_cast<WPARAM>(nFirst), nLast));
    }
    BOOL Scroll(CSize size)
    {
        return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), size.cy));
    }
    // Does nothing by default; override it to paint the rows of an owner-drawn list.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) { (void)lpDrawItemStruct; }
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  private:
    // The shift by one keeps row 0 apart from the null position: row 0 becomes 1, row 4 becomes 5,
    // and a search's -1 becomes null. GetNextSelectedItem subtracts it again, so both must change
    // together.
    static POSITION PositionOf(int item)
    {
        return item < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(item) + 1);
    }
};
