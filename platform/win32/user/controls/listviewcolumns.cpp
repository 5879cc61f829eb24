// The list view's columns: our record of each and the header's item of the same index, and their
// widths.
#include "controls/listviewimpl.h"

#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/notify.h"
#include "windows.h"

#include <algorithm>
#include <cstring>

namespace win32::controls::list
{

// Keeps the list's column records and the header's items in step, and works out column widths.
// InsertColumn, SetColumnWidth and SetColumn change the record first and then let ToHeader copy it
// to the header's item of the same index, so the two must have equal numbering. The left-to-right
// order is not in the record: it is sent to the header and read through ColumnOrder. Automatic
// widths come from AutoWidth, which measures titles and item texts with StringWidth in the list's
// font and may call the parent for texts.
int StringWidth(ListView* lv, const char* text)
{
    if (!text)
        return 0;
    HDC dc = GetDC(lv->hwnd);
    HGDIOBJ old = SelectObject(dc, lv->font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(lv->hwnd, dc);
    return size.cx;
}

namespace
{

// Columns: our record of each and the header's item of the same index.
void ToHeader(ListView* lv, int index, bool insert, int order = -1)
{
    // Without a header the records alone describe the columns.
    if (!lv->header)
        return;
    const Column& c = lv->columns[size_t(index)];
    HDITEMA hd{};
    hd.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM;
    hd.cxy = c.width;
    hd.pszText = const_cast<char*>(c.text.c_str());
    hd.fmt = HDF_STRING | (c.fmt & LVCFMT_JUSTIFYMASK);
    // Both an index and LVCFMT_IMAGE are needed; an index alone shows no image.
    if (c.image >= 0 && (c.fmt & LVCFMT_IMAGE))
    {
        hd.mask |= HDI_IMAGE;
        hd.iImage = c.image;
        hd.fmt |= HDF_IMAGE;
    }
    if (c.fmt & LVCFMT_BITMAP_ON_RIGHT)
        hd.fmt |= HDF_BITMAP_ON_RIGHT;
    // The order is sent only for a new item and only when given; -1 leaves the placement to the
    // header. SetColumn sends a changed order itself.
    if (insert && order >= 0)
    {
        hd.mask |= HDI_ORDER;
        hd.iOrder = order;
    }
    if (insert)
    {
        SendMessageA(lv->header, HDM_INSERTITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&hd));
        return;
    }
    // Keep the sort arrow and the owner-draw flag the parent put on the header's item.
    HDITEMA cur{};
    cur.mask = HDI_FORMAT;
    SendMessageA(lv->header, HDM_GETITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&cur));
    hd.fmt |= cur.fmt & (HDF_SORTUP | HDF_SORTDOWN | HDF_OWNERDRAW | HDF_BITMAP);
    SendMessageA(lv->header, HDM_SETITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&hd));
}

} // namespace

int InsertColumn(ListView* lv, int index, const LVCOLUMNA* in)
{
    if (!in || index < 0 || lv->columns.size() >= 4096)
        return -1;
    // An index past the end appends: with three columns, 10 becomes 3. The clamped value is
    // returned.
    index = std::min(index, int(lv->columns.size()));
    Column c;
    if (in->mask & LVCF_FMT)
        c.fmt = in->fmt;
    if (in->mask & LVCF_WIDTH)
        c.width = std::max(0, in->cx);
    if ((in->mask & LVCF_TEXT) && in->pszText && in->pszText != LPSTR_TEXTCALLBACKA)
        c.text = in->pszText;
    // Unless told otherwise, the column shows the sub-item with the number of its clamped index.
    c.subItem = (in->mask & LVCF_SUBITEM) ? std::max(0, in->iSubItem) : index;
    if (in->mask & LVCF_IMAGE)
        c.image = in->iImage;
    // The record goes in first because ToHeader reads it from lv->columns.
    lv->columns.insert(lv->columns.begin() + index, c);
    ToHeader(lv, index, true, (in->mask & LVCF_ORDER) ? in->iOrder : -1);
    InvalidateAll(lv);
    return index;
}

namespace
{

int AutoWidth(ListView* lv, int index, bool useHeader)
{
    const Column& c = lv->columns[size_t(index)];
    int width = 0;
    // The title counts only when it was asked for or when there are no items to measure.
    if (useHeader || lv->count == 0)
        width = StringWidth(lv, c.text.c_str()) + 16;
    // The shown rows are measured; texts on request are not asked for all items.
    int first = 0;
    int last = 0;
    VisibleRange(lv, &first, &last);
    if (!OwnerData(lv))
    {
        first = 0;
        last = lv->count;
    }
    int images = 0;
    if (c.subItem == 0 && lv->small)
    {
        int cx = 0;
        int cy = 0;
        ImageList_GetIconSize(lv->small, &cx, &cy);
        // Images take room only in the column of sub-item 0. With small and state images 16 wide
        // this is 16 + 2 + 16 = 34, and a text of 50 then needs 50 + 12 + 34 = 96.
        images = cx + 2;
    }
    if (c.subItem == 0 && lv->state)
    {
        int cx = 0;
        int cy = 0;
        ImageList_GetIconSize(lv->state, &cx, &cy);
        images += cx;
    }
    // The count is read on each pass, since TextOf may run parent code that deletes items.
    for (int i = first; i < last && i < lv->count; ++i)
    {
        const Item& item = lv->items[size_t(i)];
        // Must match TextOf, which also asks the parent for a sub-item that was never set.
        const bool callback = c.subItem == 0 ? item.textCallback
                                             : size_t(c.subItem) > item.subs.size() ||
                                                   item.subs[size_t(c.subItem - 1)].textCallback;
        if (callback && !OwnerData(lv))
        {
            // Only the shown ones are asked.
            int a = 0;
            int b = 0;
            VisibleRange(lv, &a, &b);
            if (i < a || i >= b)
                continue;
        }
        const std::string text = TextOf(lv, i, c.subItem);
        // The parent may have destroyed the window or removed the column while giving the text.
        // SetColumnWidth therefore checks the index again after this returns.
        if (!IsWindow(lv->hwnd) || lv->dead || index >= int(lv->columns.size()))
            return 0;
        width = std::max(width, StringWidth(lv, text.c_str()) + 12 + images);
    }
    return width;
}

} // namespace

bool SetColumnWidth(ListView* lv, int index, int cx)
{
    if (View(lv) == LV_VIEW_LIST)
    {
        // The list view has one width for all its cells, set through index 0; the negative
        // automatic codes are refused.
        if (index != 0 || cx < 0)
            return false;
        lv->listWidth = cx;
        InvalidateAll(lv);
        return true;
    }
    if (index < 0 || index >= int(lv->columns.size()))
        return false;
    if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER)
    {
        const bool useHeader = cx == LVSCW_AUTOSIZE_USEHEADER;
        const bool last = index == int(lv->columns.size()) - 1;
        cx = AutoWidth(lv, index, useHeader);
        if (index >= int(lv->columns.size()))
            return false;
        // The last column fills the rest of the control when it is asked to fit its title.
        if (last && useHeader)
        {
            RECT rc{};
            GetClientRect(lv->hwnd, &rc);
            // In a client area of 300 with columns of 100, 80 and 60, the others take 240 - 60 =
            // 180, so the last one gets 120 unless its title needs more.
            cx = std::max(cx, int(rc.right) - (TotalWidth(lv) - lv->columns[size_t(index)].width));
        }
    }
    lv->columns[size_t(index)].width = std::max(0, cx);
    ToHeader(lv, index, false);
    InvalidateAll(lv);
    return true;
}

LRESULT GetColumn(ListView* lv, int index, LVCOLUMNA* out)
{
    if (!out || index < 0 || index >= int(lv->columns.size()))
        return FALSE;
    const Column& c = lv->columns[size_t(index)];
    if (out->mask & LVCF_FMT)
        out->fmt = c.fmt;
    if (out->mask & LVCF_WIDTH)
        out->cx = c.width;
    if (out->mask & LVCF_TEXT)
        CopyText(c.text, out->pszText, out->cchTextMax);
    if (out->mask & LVCF_SUBITEM)
        out->iSubItem = c.subItem;
    if (out->mask & LVCF_IMAGE)
        out->iImage = c.image;
    if (out->mask & LVCF_ORDER)
    {
        const std::vector<int> order = ColumnOrder(lv);
        // The order lists column indexes from left to right, so the position is searched for: in
        // 2, 0, 1 column 0 has order 1.
        out->iOrder = int(std::find(order.begin(), order.end(), index) - order.begin());
    }
    return TRUE;
}

LRESULT SetColumn(ListView* lv, int index, const LVCOLUMNA* in)
{
    if (!in || index < 0 || index >= int(lv->columns.size()))
        return FALSE;
    Column& c = lv->columns[size_t(index)];
    if (in->mask & LVCF_FMT)
        c.fmt = in->fmt;
    if (in->mask & LVCF_WIDTH)
        c.width = std::max(0, in->cx);
    // A null text clears the title. LPSTR_TEXTCALLBACKA is a marker and not a readable string, so
    // it leaves the title alone.
    if ((in->mask & LVCF_TEXT) && in->pszText != LPSTR_TEXTCALLBACKA)
        c.text = in->pszText ? in->pszText : "";
    if (in->mask & LVCF_SUBITEM)
        c.subItem = std::max(0, in->iSubItem);
    if (in->mask & LVCF_IMAGE)
        c.image = in->iImage;
    ToHeader(lv, index, false);
    // Sent separately because ToHeader passes an order only when inserting.
    if (in->mask & LVCF_ORDER && lv->header)
    {
        HDITEMA hd{};
        hd.mask = HDI_ORDER;
        hd.iOrder = in->iOrder;
        SendMessageA(lv->header, HDM_SETITEMA, WPARAM(index), reinterpret_cast<LPARAM>(&hd));
    }
    InvalidateAll(lv);
    return TRUE;
}

} // namespace win32::controls::list
