// The "SysListView32" class: items with sub-items in four views (report with its header, icons,
// small icons, list), texts and images the parent may supply on request, single and extended
// selection, and the notifications that let the parent follow or refuse each step.
#include "controls/listview.h"

#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/listviewimpl.h"
#include "controls/mergesort.h"
#include "controls/notify.h"
#include "windows.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>

namespace win32::controls::list
{

namespace
{

constexpr UINT_PTR kEditTimer = 1;
constexpr int kDispText = 260;
constexpr int kMaxItems = 1 << 22; // bounds LVM_SETITEMCOUNT and insertions

bool Valid(const ListView* lv, int index)
{
    return index >= 0 && index < lv->count;
}

void InvalidateItem(ListView* lv, int index)
{
    if (!Valid(lv, index) || lv->allInvalid)
        return;
    RECT rc = ItemBounds(lv, index);
    if (View(lv) == LV_VIEW_DETAILS)
    {
        RECT client{};
        GetClientRect(lv->hwnd, &client);
        rc.left = client.left;
        rc.right = client.right;
    }
    InvalidateRect(lv->hwnd, &rc, TRUE);
}

void InvalidateAll(ListView* lv)
{
    if (lv->allInvalid)
        return;
    lv->allInvalid = true;
    InvalidateRect(lv->hwnd, nullptr, TRUE);
}

void SetRawState(ListView* lv, int index, UINT state)
{
    Item& item = lv->items[size_t(index)];
    if ((item.state & LVIS_SELECTED) && !(state & LVIS_SELECTED))
        --lv->selected;
    else if (!(item.state & LVIS_SELECTED) && (state & LVIS_SELECTED))
        ++lv->selected;
    if (state & LVIS_FOCUSED)
        lv->focus = index;
    else if (lv->focus == index)
        lv->focus = -1;
    item.state = state;
}

// Changes one item's state with LVN_ITEMCHANGING (which may refuse) and LVN_ITEMCHANGED. False
// when the control did not outlive a notification.
bool ChangeOne(ListView* lv, int index, UINT state, UINT mask)
{
    if (!Valid(lv, index))
        return true;
    const UINT old = lv->items[size_t(index)].state;
    const UINT now = (old & ~mask) | (state & mask);
    if (now == old)
        return true;
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = lv->items[size_t(index)].lParam;
    LRESULT refuse = 0;
    if (!Send(lv, LVN_ITEMCHANGING, &nm.hdr, &refuse))
        return false;
    if (refuse || !Valid(lv, index))
        return true;
    SetRawState(lv, index, (lv->items[size_t(index)].state & ~mask) | (state & mask));
    InvalidateItem(lv, index);
    nm = NMLISTVIEW{};
    nm.iItem = index;
    nm.uNewState = lv->items[size_t(index)].state;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = lv->items[size_t(index)].lParam;
    return Send(lv, LVN_ITEMCHANGED, &nm.hdr);
}

// Takes the given bits from every item that has them, except one.
bool ClearAll(ListView* lv, UINT bits, int except)
{
    for (int i = 0; i < lv->count; ++i)
        if (i != except && (lv->items[size_t(i)].state & bits))
            if (!ChangeOne(lv, i, 0, bits))
                return false;
    return true;
}

// LVM_SETITEMSTATE for one item: a single selection or a focus moves off the other item first.
bool SetState(ListView* lv, int index, UINT state, UINT mask)
{
    if (index < 0)
    {
        // Every item; the focus belongs to one item and is not given to all.
        mask &= ~UINT(LVIS_FOCUSED);
        if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (Style(lv) & LVS_SINGLESEL))
            mask &= ~UINT(LVIS_SELECTED);
        for (int i = 0; i < lv->count; ++i)
            if (!ChangeOne(lv, i, state, mask))
                return false;
        return true;
    }
    if (!Valid(lv, index))
        return true;
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED) && lv->focus != index && Valid(lv, lv->focus))
        if (!ChangeOne(lv, lv->focus, 0, LVIS_FOCUSED))
            return false;
    if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (Style(lv) & LVS_SINGLESEL))
        if (!ClearAll(lv, LVIS_SELECTED, index))
            return false;
    return ChangeOne(lv, index, state, mask);
}

// The focus and the selection on one item only, as a plain click or arrow key makes them.
bool SelectOnly(ListView* lv, int index)
{
    if (!ClearAll(lv, LVIS_SELECTED, index))
        return false;
    if (!SetState(lv, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED))
        return false;
    lv->mark = index;
    return true;
}

// Shift: the items from the mark to the index are selected, the others not (unless kept).
bool SelectRange(ListView* lv, int index, bool keep)
{
    if (Style(lv) & LVS_SINGLESEL)
        return SelectOnly(lv, index);
    const int anchor = Valid(lv, lv->mark) ? lv->mark : index;
    const int lo = std::min(anchor, index);
    const int hi = std::max(anchor, index);
    if (!keep)
        for (int i = 0; i < lv->count; ++i)
            if ((i < lo || i > hi) && (lv->items[size_t(i)].state & LVIS_SELECTED))
                if (!ChangeOne(lv, i, 0, LVIS_SELECTED))
                    return false;
    for (int i = lo; i <= hi && i < lv->count; ++i)
        if (!ChangeOne(lv, i, LVIS_SELECTED, LVIS_SELECTED))
            return false;
    return SetState(lv, index, LVIS_FOCUSED, LVIS_FOCUSED);
}

void CopyText(const std::string& text, LPSTR out, int size)
{
    if (!out || size <= 0)
        return;
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

void FixIndexesAfterInsert(ListView* lv, int index)
{
    if (lv->focus >= index)
        ++lv->focus;
    if (lv->mark >= index)
        ++lv->mark;
    if (lv->editing >= index)
        ++lv->editing;
}

void FixIndexesAfterDelete(ListView* lv, int index)
{
    if (lv->focus == index)
        lv->focus = -1;
    else if (lv->focus > index)
        --lv->focus;
    if (lv->mark == index)
        lv->mark = -1;
    else if (lv->mark > index)
        --lv->mark;
    if (lv->editing > index)
        --lv->editing;
}

// Where LVS_SORTASCENDING or LVS_SORTDESCENDING put a new item with this text.
int SortedPlace(ListView* lv, const std::string& text)
{
    const bool down = Style(lv) & LVS_SORTDESCENDING;
    int lo = 0;
    int hi = lv->count;
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        const Item& m = lv->items[size_t(mid)];
        const int c = m.textCallback ? 0 : strcasecmp(m.text.c_str(), text.c_str());
        if (down ? c >= 0 : c <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int Insert(ListView* lv, const LVITEMA* in)
{
    if (!in || in->iSubItem != 0 || OwnerData(lv) || lv->count >= kMaxItems)
        return -1;
    Item item;
    if (in->mask & LVIF_TEXT)
    {
        if (in->pszText == LPSTR_TEXTCALLBACKA)
            item.textCallback = true;
        else if (in->pszText)
            item.text = in->pszText;
    }
    if (in->mask & LVIF_IMAGE)
        item.image = in->iImage;
    if (in->mask & LVIF_PARAM)
        item.lParam = in->lParam;
    if (in->mask & LVIF_INDENT)
        item.indent = std::max(0, in->iIndent);
    int index = std::clamp(in->iItem, 0, lv->count);
    if ((Style(lv) & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !item.textCallback)
        index = SortedPlace(lv, item.text);
    const UINT state = (in->mask & LVIF_STATE) ? (in->state & in->stateMask) : 0;
    lv->items.insert(lv->items.begin() + index, std::move(item));
    ++lv->count;
    FixIndexesAfterInsert(lv, index);
    if (state & LVIS_FOCUSED && Valid(lv, lv->focus))
        lv->items[size_t(lv->focus)].state &= ~UINT(LVIS_FOCUSED);
    if ((state & LVIS_SELECTED) && (Style(lv) & LVS_SINGLESEL))
        for (int i = 0; i < lv->count; ++i)
            if (lv->items[size_t(i)].state & LVIS_SELECTED)
                SetRawState(lv, i, lv->items[size_t(i)].state & ~UINT(LVIS_SELECTED));
    SetRawState(lv, index, state);
    InvalidateAll(lv);
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.lParam = lv->items[size_t(index)].lParam;
    if (!Send(lv, LVN_INSERTITEM, &nm.hdr))
        return -1;
    return index;
}

bool DeleteItem(ListView* lv, int index)
{
    if (!Valid(lv, index))
        return false;
    if (lv->editing == index)
        EndEdit(lv, true);
    if (!IsWindow(lv->hwnd) || lv->dead || !Valid(lv, index))
        return false;
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.lParam = OwnerData(lv) ? 0 : lv->items[size_t(index)].lParam;
    if (!Send(lv, LVN_DELETEITEM, &nm.hdr) || !Valid(lv, index))
        return false;
    SetRawState(lv, index, 0);
    lv->items.erase(lv->items.begin() + index);
    --lv->count;
    FixIndexesAfterDelete(lv, index);
    InvalidateAll(lv);
    return true;
}

bool DeleteAll(ListView* lv)
{
    if (lv->edit)
        EndEdit(lv, true);
    if (!IsWindow(lv->hwnd) || lv->dead)
        return false;
    if (lv->count == 0)
        return true;
    NMLISTVIEW nm{};
    nm.iItem = -1;
    LRESULT quiet = 0;
    if (!Send(lv, LVN_DELETEALLITEMS, &nm.hdr, &quiet))
        return false;
    if (!quiet && !OwnerData(lv))
        for (int i = 0; i < lv->count; ++i)
        {
            nm = NMLISTVIEW{};
            nm.iItem = i;
            nm.lParam = lv->items[size_t(i)].lParam;
            if (!Send(lv, LVN_DELETEITEM, &nm.hdr))
                return false;
        }
    lv->items.clear();
    lv->count = 0;
    lv->focus = lv->mark = -1;
    lv->selected = 0;
    lv->top = lv->hpos = lv->vpos = 0;
    InvalidateAll(lv);
    return true;
}

LRESULT GetItem(ListView* lv, LVITEMA* out)
{
    if (!out || !Valid(lv, out->iItem) || out->iSubItem < 0)
        return FALSE;
    const int index = out->iItem;
    const int sub = out->iSubItem;
    if (out->mask & LVIF_TEXT)
    {
        const std::string text = TextOf(lv, index, sub);
        if (!Valid(lv, index))
            return FALSE;
        CopyText(text, out->pszText, out->cchTextMax);
    }
    if (out->mask & LVIF_IMAGE)
        out->iImage = ImageOf(lv, index, sub);
    if (!Valid(lv, index))
        return FALSE;
    const Item& item = lv->items[size_t(index)];
    if (out->mask & LVIF_STATE)
        out->state = item.state & out->stateMask;
    if (out->mask & LVIF_PARAM)
        out->lParam = item.lParam;
    if (out->mask & LVIF_INDENT)
        out->iIndent = item.indent;
    return TRUE;
}

Cell* CellOf(ListView* lv, int index, int sub)
{
    Item& item = lv->items[size_t(index)];
    if (sub > 4096)
        return nullptr;
    if (int(item.subs.size()) < sub)
    {
        // Room for every column at once: filling a row column by column allocates once.
        item.subs.reserve(std::max(size_t(sub), lv->columns.size() > 0 ? lv->columns.size() - 1 : 0));
        item.subs.resize(size_t(sub));
    }
    return &item.subs[size_t(sub - 1)];
}

LRESULT SetItem(ListView* lv, const LVITEMA* in)
{
    if (!in || !Valid(lv, in->iItem) || in->iSubItem < 0)
        return FALSE;
    const int index = in->iItem;
    if (OwnerData(lv))
    {
        if ((in->mask & LVIF_STATE) && in->iSubItem == 0)
            SetState(lv, index, in->state, in->stateMask);
        return TRUE;
    }
    if (in->iSubItem > 0)
    {
        Cell* cell = CellOf(lv, index, in->iSubItem);
        if (!cell)
            return FALSE;
        if (in->mask & LVIF_TEXT)
        {
            cell->textCallback = in->pszText == LPSTR_TEXTCALLBACKA;
            cell->text = in->pszText && !cell->textCallback ? in->pszText : "";
        }
        if (in->mask & LVIF_IMAGE)
            cell->image = in->iImage;
        InvalidateItem(lv, index);
        return TRUE;
    }
    const UINT changed = in->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT);
    if (changed)
    {
        NMLISTVIEW nm{};
        nm.iItem = index;
        nm.uChanged = changed;
        nm.uNewState = nm.uOldState = lv->items[size_t(index)].state;
        nm.lParam = lv->items[size_t(index)].lParam;
        LRESULT refuse = 0;
        if (!Send(lv, LVN_ITEMCHANGING, &nm.hdr, &refuse))
            return FALSE;
        if (refuse || !Valid(lv, index))
            return FALSE;
        Item& item = lv->items[size_t(index)];
        if (in->mask & LVIF_TEXT)
        {
            item.textCallback = in->pszText == LPSTR_TEXTCALLBACKA;
            item.text = in->pszText && !item.textCallback ? in->pszText : "";
        }
        if (in->mask & LVIF_IMAGE)
            item.image = in->iImage;
        if (in->mask & LVIF_PARAM)
            item.lParam = in->lParam;
        if (in->mask & LVIF_INDENT)
            item.indent = std::max(0, in->iIndent);
        InvalidateItem(lv, index);
        nm.lParam = item.lParam;
        if (!Send(lv, LVN_ITEMCHANGED, &nm.hdr) || !Valid(lv, index))
            return FALSE;
    }
    if (in->mask & LVIF_STATE)
        if (!SetState(lv, index, in->state, in->stateMask))
            return FALSE;
    return TRUE;
}

int NextItem(ListView* lv, int start, UINT flags)
{
    const UINT direction = flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT);
    const UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
    auto matches = [&](int i)
    {
        const UINT s = lv->items[size_t(i)].state;
        return (!(want & LVNI_FOCUSED) || (s & LVIS_FOCUSED)) &&
               (!(want & LVNI_SELECTED) || (s & LVIS_SELECTED)) && (!(want & LVNI_CUT) || (s & LVIS_CUT)) &&
               (!(want & LVNI_DROPHILITED) || (s & LVIS_DROPHILITED));
    };
    if (direction)
    {
        int i = start;
        while (true)
        {
            i = Neighbour(lv, i, direction);
            if (!Valid(lv, i))
                return -1;
            if (matches(i))
                return i;
        }
    }
    if ((want & LVNI_FOCUSED) && !(want & ~UINT(LVNI_FOCUSED)))
        return lv->focus > start && Valid(lv, lv->focus) ? lv->focus : -1;
    if ((want & LVNI_SELECTED) && lv->selected == 0)
        return -1;
    for (int i = std::max(0, start + 1); i < lv->count; ++i)
        if (matches(i))
            return i;
    return -1;
}

int FindItem(ListView* lv, int start, const LVFINDINFOA* find)
{
    if (!find || lv->count == 0)
        return -1;
    const int from = std::clamp(start + 1, 0, lv->count);
    const int span = (find->flags & LVFI_WRAP) ? lv->count : lv->count - from;
    const bool partial = find->flags & (LVFI_PARTIAL | LVFI_SUBSTRING);
    const size_t keyLength = find->psz ? std::strlen(find->psz) : 0;
    for (int k = 0; k < span; ++k)
    {
        const int i = (from + k) % lv->count;
        if (find->flags & LVFI_PARAM)
        {
            if (!OwnerData(lv) && lv->items[size_t(i)].lParam == find->lParam)
                return i;
            continue;
        }
        if (!(find->flags & (LVFI_STRING | LVFI_PARTIAL | LVFI_SUBSTRING)) || !find->psz)
            return -1;
        const std::string text = TextOf(lv, i, 0);
        if (!IsWindow(lv->hwnd) || lv->dead || i >= lv->count)
            return -1;
        if (partial ? strncasecmp(text.c_str(), find->psz, keyLength) == 0
                    : strcasecmp(text.c_str(), find->psz) == 0)
            return i;
    }
    return -1;
}

// Sorts through the parent's comparison; by data (LVM_SORTITEMS) or by index (LVM_SORTITEMSEX).
// The items stay in place while the comparison runs, so it may read them by their indexes.
bool Sort(ListView* lv, PFNLVCOMPARE compare, LPARAM data, bool byIndex)
{
    if (!compare || OwnerData(lv))
        return false;
    if (lv->edit && !EndEdit(lv, false))
        return false;
    HWND hwnd = lv->hwnd;
    const int n = lv->count;
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::vector<LPARAM> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        keys[size_t(i)] = byIndex ? LPARAM(i) : lv->items[size_t(i)].lParam;
    MergeSort(order, [&](int a, int b) { return compare(keys[size_t(a)], keys[size_t(b)], data) < 0; });
    if (!IsWindow(hwnd) || lv->dead || lv->count != n)
        return false;
    std::vector<Item> sorted;
    sorted.reserve(size_t(n));
    int focus = -1;
    int mark = -1;
    for (int i = 0; i < n; ++i)
    {
        const int from = order[size_t(i)];
        if (from == lv->focus)
            focus = i;
        if (from == lv->mark)
            mark = i;
        sorted.push_back(std::move(lv->items[size_t(from)]));
    }
    lv->items = std::move(sorted);
    lv->focus = focus;
    lv->mark = mark;
    InvalidateAll(lv);
    return true;
}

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

// Columns: our record of each and the header's item of the same index.
void ToHeader(ListView* lv, int index, bool insert, int order = -1)
{
    if (!lv->header)
        return;
    const Column& c = lv->columns[size_t(index)];
    HDITEMA hd{};
    hd.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | HDI_LPARAM;
    hd.cxy = c.width;
    hd.pszText = const_cast<char*>(c.text.c_str());
    hd.fmt = HDF_STRING | (c.fmt & LVCFMT_JUSTIFYMASK);
    if (c.image >= 0 && (c.fmt & LVCFMT_IMAGE))
    {
        hd.mask |= HDI_IMAGE;
        hd.iImage = c.image;
        hd.fmt |= HDF_IMAGE;
    }
    if (c.fmt & LVCFMT_BITMAP_ON_RIGHT)
        hd.fmt |= HDF_BITMAP_ON_RIGHT;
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

int InsertColumn(ListView* lv, int index, const LVCOLUMNA* in)
{
    if (!in || index < 0 || lv->columns.size() >= 4096)
        return -1;
    index = std::min(index, int(lv->columns.size()));
    Column c;
    if (in->mask & LVCF_FMT)
        c.fmt = in->fmt;
    if (in->mask & LVCF_WIDTH)
        c.width = std::max(0, in->cx);
    if ((in->mask & LVCF_TEXT) && in->pszText && in->pszText != LPSTR_TEXTCALLBACKA)
        c.text = in->pszText;
    c.subItem = (in->mask & LVCF_SUBITEM) ? std::max(0, in->iSubItem) : index;
    if (in->mask & LVCF_IMAGE)
        c.image = in->iImage;
    lv->columns.insert(lv->columns.begin() + index, c);
    ToHeader(lv, index, true, (in->mask & LVCF_ORDER) ? in->iOrder : -1);
    InvalidateAll(lv);
    return index;
}

int AutoWidth(ListView* lv, int index, bool useHeader)
{
    const Column& c = lv->columns[size_t(index)];
    int width = 0;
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
        images = cx + 2;
    }
    if (c.subItem == 0 && lv->state)
    {
        int cx = 0;
        int cy = 0;
        ImageList_GetIconSize(lv->state, &cx, &cy);
        images += cx;
    }
    for (int i = first; i < last && i < lv->count; ++i)
    {
        const Item& item = lv->items[size_t(i)];
        const bool callback = c.subItem == 0 ? item.textCallback
                                             : size_t(c.subItem) <= item.subs.size() &&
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
        if (!IsWindow(lv->hwnd) || lv->dead || index >= int(lv->columns.size()))
            return 0;
        width = std::max(width, StringWidth(lv, text.c_str()) + 12 + images);
    }
    return width;
}

bool SetColumnWidth(ListView* lv, int index, int cx)
{
    if (View(lv) == LV_VIEW_LIST)
    {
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
    if ((in->mask & LVCF_TEXT) && in->pszText != LPSTR_TEXTCALLBACKA)
        c.text = in->pszText ? in->pszText : "";
    if (in->mask & LVCF_SUBITEM)
        c.subItem = std::max(0, in->iSubItem);
    if (in->mask & LVCF_IMAGE)
        c.image = in->iImage;
    ToHeader(lv, index, false);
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

UINT KeyFlags()
{
    UINT flags = 0;
    if (GetKeyState(VK_CONTROL) < 0)
        flags |= LVKF_CONTROL;
    if (GetKeyState(VK_SHIFT) < 0)
        flags |= LVKF_SHIFT;
    if (GetKeyState(VK_MENU) < 0)
        flags |= LVKF_ALT;
    return flags;
}

bool SendActivate(ListView* lv, UINT code, const LVHITTESTINFO& hit)
{
    NMITEMACTIVATE nm{};
    nm.iItem = hit.iItem;
    nm.iSubItem = hit.iSubItem;
    nm.ptAction = hit.pt;
    nm.uKeyFlags = KeyFlags();
    if (Valid(lv, hit.iItem))
    {
        nm.uNewState = nm.uOldState = lv->items[size_t(hit.iItem)].state;
        nm.lParam = OwnerData(lv) ? 0 : lv->items[size_t(hit.iItem)].lParam;
    }
    return Send(lv, code, &nm.hdr);
}

// Moves the focus by keyboard: alone with Ctrl, extending from the mark with Shift, else with
// the selection.
void GoTo(ListView* lv, int index)
{
    if (lv->count == 0)
        return;
    index = std::clamp(index, 0, lv->count - 1);
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    bool alive = true;
    if (shift)
        alive = SelectRange(lv, index, ctrl);
    else if (ctrl && !(Style(lv) & LVS_SINGLESEL))
        alive = SetState(lv, index, LVIS_FOCUSED, LVIS_FOCUSED);
    else
        alive = SelectOnly(lv, index);
    if (alive && Valid(lv, index))
        EnsureVisible(lv, index, false);
}

void TypeAhead(ListView* lv, char ch)
{
    const DWORD now = DWORD(GetMessageTime());
    if (now - lv->searchTime > 1000)
        lv->search.clear();
    lv->searchTime = now;
    lv->search += ch;
    if (lv->count == 0)
        return;
    // The same letter again steps through the items starting with it.
    std::string key = lv->search;
    if (std::all_of(key.begin(), key.end(), [&](char c) { return std::tolower(c) == std::tolower(key[0]); }))
        key = key.substr(0, 1);
    LVFINDINFOA find{};
    find.flags = LVFI_PARTIAL | LVFI_WRAP;
    find.psz = key.c_str();
    const int start = key.size() == 1 ? lv->focus : lv->focus - 1;
    const int found = FindItem(lv, start, &find);
    if (Valid(lv, found) && IsWindow(lv->hwnd))
    {
        SelectOnly(lv, found);
        if (Valid(lv, found))
            EnsureVisible(lv, found, false);
    }
}

void KeyDown(ListView* lv, WPARAM vk)
{
    HWND hwnd = lv->hwnd;
    NMLVKEYDOWN kd{};
    kd.wVKey = WORD(vk);
    if (!Send(lv, LVN_KEYDOWN, &kd.hdr))
        return;
    const int focus = lv->focus;
    const int view = View(lv);
    const int page = std::max(1, PageCount(lv));
    auto neighbour = [&](UINT direction)
    {
        if (!Valid(lv, focus))
            return 0;
        const int n = Neighbour(lv, focus, direction);
        return n < 0 ? focus : n;
    };
    switch (vk)
    {
    case VK_UP:
        GoTo(lv, neighbour(LVNI_ABOVE));
        break;
    case VK_DOWN:
        GoTo(lv, neighbour(LVNI_BELOW));
        break;
    case VK_LEFT:
        if (view == LV_VIEW_DETAILS)
            ScrollBy(lv, -8, 0);
        else
            GoTo(lv, neighbour(LVNI_TOLEFT));
        break;
    case VK_RIGHT:
        if (view == LV_VIEW_DETAILS)
            ScrollBy(lv, 8, 0);
        else
            GoTo(lv, neighbour(LVNI_TORIGHT));
        break;
    case VK_HOME:
        GoTo(lv, 0);
        break;
    case VK_END:
        GoTo(lv, lv->count - 1);
        break;
    case VK_PRIOR:
    {
        // First to the top of the page, then a page up.
        const int topIndex = TopIndex(lv);
        GoTo(lv, focus > topIndex ? topIndex : focus - page);
        break;
    }
    case VK_NEXT:
    {
        const int bottom = TopIndex(lv) + page - 1;
        GoTo(lv, focus < bottom && focus >= 0 ? bottom : focus + page);
        break;
    }
    case VK_SPACE:
        if (Valid(lv, focus))
        {
            if (GetKeyState(VK_CONTROL) < 0 && !(Style(lv) & LVS_SINGLESEL))
            {
                const UINT s = lv->items[size_t(focus)].state & LVIS_SELECTED;
                SetState(lv, focus, s ^ LVIS_SELECTED, LVIS_SELECTED);
                lv->mark = focus;
            }
            else if (GetKeyState(VK_SHIFT) < 0)
                SelectRange(lv, focus, false);
            else
                SetState(lv, focus, LVIS_SELECTED, LVIS_SELECTED);
        }
        break;
    case VK_RETURN:
    {
        NMHDR nm{};
        if (Send(lv, NM_RETURN, &nm) && IsWindow(hwnd) && lv->selected > 0)
        {
            LVHITTESTINFO hit{};
            hit.iItem = focus;
            SendActivate(lv, LVN_ITEMACTIVATE, hit);
        }
        break;
    }
    case VK_F2:
        if (Valid(lv, focus) && (Style(lv) & LVS_EDITLABELS))
            BeginEdit(lv, focus);
        break;
    case 'A':
        if (GetKeyState(VK_CONTROL) < 0 && !(Style(lv) & LVS_SINGLESEL))
            SetState(lv, -1, LVIS_SELECTED, LVIS_SELECTED);
        break;
    default:
        break;
    }
}

void Press(ListView* lv, LPARAM lParam, bool right)
{
    HWND hwnd = lv->hwnd;
    KillTimer(hwnd, kEditTimer);
    if (lv->edit && !EndEdit(lv, false))
        return;
    if (GetFocus() != hwnd)
    {
        SetFocus(hwnd);
        if (!IsWindow(hwnd) || lv->dead)
            return;
    }
    LVHITTESTINFO hit{};
    hit.pt = POINT{short(LOWORD(lParam)), short(HIWORD(lParam))};
    HitTest(lv, &hit, false);
    const int index = (hit.flags & LVHT_ONITEM) ? hit.iItem : -1;
    lv->pressed = -1;
    lv->pressRight = right;
    lv->pressAt = hit.pt;
    lv->editOnRelease = false;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool single = Style(lv) & LVS_SINGLESEL;
    SetCapture(hwnd);
    if (!Valid(lv, index))
    {
        // A press on empty space clears the selection unless it is being extended.
        if (!ctrl && !shift)
            ClearAll(lv, LVIS_SELECTED, -1);
        return;
    }
    const bool wasSelected = lv->items[size_t(index)].state & LVIS_SELECTED;
    lv->editOnRelease = !right && !ctrl && !shift && wasSelected && index == lv->focus && lv->selected == 1 &&
                        (hit.flags & LVHT_ONITEMLABEL) && (Style(lv) & LVS_EDITLABELS);
    bool alive = true;
    if (shift && !single)
        alive = SelectRange(lv, index, ctrl);
    else if (ctrl && !single && !right)
    {
        alive = SetState(lv, index, wasSelected ? LVIS_FOCUSED : LVIS_SELECTED | LVIS_FOCUSED,
                         LVIS_SELECTED | LVIS_FOCUSED);
        lv->mark = index;
    }
    else if (!(wasSelected && right))
        alive = SelectOnly(lv, index);
    else
        alive = SetState(lv, index, LVIS_FOCUSED, LVIS_FOCUSED);
    if (!alive || !Valid(lv, index))
        return;
    lv->pressed = index;
}

// Info tips: one tool over the item under the mouse; its text is asked with LVN_GETINFOTIP.
void MakeTips(ListView* lv)
{
    if (lv->tips)
        return;
    lv->tips = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0,
                               0, 0, 0, lv->hwnd, nullptr, nullptr, nullptr);
    if (!lv->tips)
        return;
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_SUBCLASS;
    ti.hwnd = lv->hwnd;
    ti.uId = 1;
    ti.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(lv->tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageA(lv->tips, TTM_SETMAXTIPWIDTH, 0, 400);
}

void TrackTip(ListView* lv, POINT pt)
{
    if (!lv->tips || !(lv->exStyle & LVS_EX_INFOTIP))
        return;
    LVHITTESTINFO hit{};
    hit.pt = pt;
    HitTest(lv, &hit, false);
    const int item = (hit.flags & LVHT_ONITEM) ? hit.iItem : -1;
    if (item == lv->tipItem)
        return;
    lv->tipItem = item;
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = lv->hwnd;
    ti.uId = 1;
    if (Valid(lv, item))
    {
        const Parts p = PartsOf(lv, item);
        UnionRect(&ti.rect, &p.icon, &p.label);
    }
    SendMessageA(lv->tips, TTM_POP, 0, 0);
    SendMessageA(lv->tips, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&ti));
}

LRESULT TipText(ListView* lv, NMTTDISPINFOA* info)
{
    info->lpszText = nullptr;
    info->szText[0] = '\0';
    const int item = lv->tipItem;
    if (!Valid(lv, item))
        return 0;
    char buffer[1024]{};
    NMLVGETINFOTIPA nm{};
    nm.dwFlags = LVGIT_UNFOLDED;
    nm.pszText = buffer;
    nm.cchTextMax = sizeof buffer;
    nm.iItem = item;
    nm.lParam = OwnerData(lv) ? 0 : lv->items[size_t(item)].lParam;
    if (!Send(lv, LVN_GETINFOTIPA, &nm.hdr))
        return 0;
    buffer[sizeof buffer - 1] = '\0';
    lv->tipText = buffer;
    info->lpszText = lv->tipText.empty() ? nullptr : lv->tipText.data();
    return 0;
}

void Move(ListView* lv, LPARAM lParam)
{
    TrackTip(lv, POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
    if (lv->pressed < 0 || GetCapture() != lv->hwnd)
        return;
    const POINT pt{short(LOWORD(lParam)), short(HIWORD(lParam))};
    if (std::abs(pt.x - lv->pressAt.x) <= GetSystemMetrics(SM_CXDRAG) &&
        std::abs(pt.y - lv->pressAt.y) <= GetSystemMetrics(SM_CYDRAG))
        return;
    const int index = lv->pressed;
    lv->pressed = -1;
    lv->editOnRelease = false;
    ReleaseCapture();
    if (!Valid(lv, index))
        return;
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.ptAction = lv->pressAt;
    nm.lParam = OwnerData(lv) ? 0 : lv->items[size_t(index)].lParam;
    Send(lv, lv->pressRight ? LVN_BEGINRDRAG : LVN_BEGINDRAG, &nm.hdr);
}

void Release(ListView* lv, bool right, LPARAM lParam)
{
    HWND hwnd = lv->hwnd;
    if (GetCapture() != hwnd)
        return;
    const bool edit = lv->editOnRelease && lv->pressed == lv->focus && Valid(lv, lv->focus);
    lv->pressed = -1;
    lv->editOnRelease = false;
    ReleaseCapture();
    LVHITTESTINFO hit{};
    hit.pt = POINT{short(LOWORD(lParam)), short(HIWORD(lParam))};
    HitTest(lv, &hit, true);
    if (!(hit.flags & LVHT_ONITEM))
        hit.iItem = -1;
    if (!SendActivate(lv, right ? NM_RCLICK : NM_CLICK, hit))
        return;
    if (edit)
        SetTimer(hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
}

// Header notifications: the list follows widths and order, turns clicks into LVN_COLUMNCLICK and
// passes the rest to its own parent, whose answer (a refusal) stands.
LRESULT HeaderNotify(ListView* lv, NMHDR* hdr)
{
    HWND hwnd = lv->hwnd;
    HWND parent = GetParent(hwnd);
    const UINT code = hdr->code;
    LRESULT answer = 0;
    if (parent && code != NM_CUSTOMDRAW)
        answer = SendMessageA(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
    if (!IsWindow(hwnd) || lv->dead)
        return answer;
    if (code == HDN_ITEMCLICKA && !(Style(lv) & LVS_NOSORTHEADER))
    {
        auto* nm = reinterpret_cast<NMHEADERA*>(hdr);
        NMLISTVIEW lvn{};
        lvn.iItem = -1;
        lvn.iSubItem = nm->iItem;
        Send(lv, LVN_COLUMNCLICK, &lvn.hdr);
    }
    else if (code == HDN_ITEMCHANGEDA || code == HDN_TRACKA || code == HDN_ENDTRACKA || code == HDN_ENDDRAG)
    {
        for (size_t i = 0; i < lv->columns.size(); ++i)
        {
            HDITEMA hd{};
            hd.mask = HDI_WIDTH;
            if (SendMessageA(lv->header, HDM_GETITEMA, i, reinterpret_cast<LPARAM>(&hd)))
                lv->columns[i].width = hd.cxy;
        }
        InvalidateAll(lv);
    }
    else if (code == HDN_DIVIDERDBLCLICKA && !answer)
    {
        auto* nm = reinterpret_cast<NMHEADERA*>(hdr);
        SetColumnWidth(lv, nm->iItem, LVSCW_AUTOSIZE);
    }
    return answer;
}

void SetView(ListView* lv, DWORD view)
{
    const DWORD style = DWORD(GetWindowLongA(lv->hwnd, GWL_STYLE));
    SetWindowLongA(lv->hwnd, GWL_STYLE, LONG((style & ~DWORD(LVS_TYPEMASK)) | (view & LVS_TYPEMASK)));
    lv->style = DWORD(GetWindowLongA(lv->hwnd, GWL_STYLE));
    LayoutHeader(lv);
    InvalidateRect(lv->hwnd, nullptr, TRUE);
}

LRESULT Message(ListView* lv, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Messages that only read: the scroll bars need no second look after them.
bool Reads(UINT msg)
{
    switch (msg)
    {
    case LVM_GETITEMA:
    case LVM_GETITEMTEXTA:
    case LVM_GETITEMSTATE:
    case LVM_GETNEXTITEM:
    case LVM_GETITEMCOUNT:
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT:
    case LVM_GETITEMPOSITION:
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST:
    case LVM_FINDITEMA:
    case LVM_GETSELECTEDCOUNT:
    case LVM_GETSELECTIONMARK:
    case LVM_GETCOLUMNA:
    case LVM_GETCOLUMNWIDTH:
    case LVM_GETCOLUMNORDERARRAY:
    case LVM_GETTOPINDEX:
    case LVM_GETCOUNTPERPAGE:
    case LVM_GETHEADER:
    case LVM_GETEDITCONTROL:
    case LVM_GETSTRINGWIDTHA:
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
    case LVM_GETIMAGELIST:
    case LVM_GETVIEW:
    case WM_GETFONT:
    case WM_GETDLGCODE:
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Hold hold(Get(hwnd));
    const LRESULT result = Message(hold.lv, hwnd, msg, wParam, lParam);
    // Item changes leave the bars to the next paint: filling a large list stays linear.
    if (msg == WM_NCDESTROY || msg == WM_DESTROY || msg == WM_NCPAINT || msg == LVM_INSERTITEMA ||
        msg == LVM_DELETEITEM || msg == LVM_SETITEMA || msg == LVM_SETITEMTEXTA || msg == WM_NOTIFY ||
        Reads(msg))
        return result;
    ListView* lv = hold.lv ? hold.lv : Get(hwnd);
    if (lv && !lv->dead && IsWindow(hwnd))
        SyncScrollBars(lv);
    return result;
}

void MakeHeader(ListView* lv)
{
    DWORD style = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
    if (!(Style(lv) & LVS_NOSORTHEADER))
        style |= HDS_BUTTONS;
    if (lv->exStyle & LVS_EX_HEADERDRAGDROP)
        style |= HDS_DRAGDROP;
    lv->header = CreateWindowExA(0, WC_HEADERA, "", style, 0, 0, 0, 0, lv->hwnd, nullptr, nullptr, nullptr);
    if (lv->header)
        SendMessageA(lv->header, WM_SETFONT, reinterpret_cast<WPARAM>(lv->font), FALSE);
}

void MeasureOwnerRows(ListView* lv)
{
    if (!(Style(lv) & LVS_OWNERDRAWFIXED))
        return;
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_LISTVIEW;
    mis.CtlID = UINT(GetDlgCtrlID(lv->hwnd));
    mis.itemHeight = UINT(RowHeight(lv));
    HWND parent = GetParent(lv->hwnd);
    if (parent)
        SendMessageA(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    lv->ownerRowHeight = std::clamp(int(mis.itemHeight), 1, 1024);
}

LRESULT Message(ListView* lv, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE)
    {
        lv = new ListView;
        lv->hwnd = hwnd;
        if (const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam))
            lv->style = DWORD(cs->style);
        lv->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        win32::controls::AttachControlState(hwnd, lv);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    if (!lv)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg)
    {
    case WM_CREATE:
        lv->style = DWORD(GetWindowLongA(hwnd, GWL_STYLE));
        MakeHeader(lv);
        MeasureOwnerRows(lv);
        LayoutHeader(lv);
        return 0;
    case WM_DESTROY:
        KillTimer(hwnd, kEditTimer);
        // The parent frees what the items carry.
        DeleteAll(lv);
        if (lv->tips)
            DestroyWindow(lv->tips);
        lv->tips = nullptr;
        if (!(Style(lv) & LVS_SHAREIMAGELISTS))
        {
            for (HIMAGELIST* list : {&lv->normal, &lv->small, &lv->state})
                if (*list)
                    ImageList_Destroy(*list);
        }
        lv->normal = lv->small = lv->state = nullptr;
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrA(hwnd, 0, 0);
        lv->dead = true; // freed when the outermost message returns
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_PAINT:
    case WM_PRINTCLIENT:
    {
        PAINTSTRUCT ps{};
        HDC dc = msg == WM_PAINT ? BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wParam);
        if (msg == WM_PAINT)
            lv->allInvalid = false;
        RECT clip{};
        if (msg == WM_PAINT)
            clip = ps.rcPaint;
        else
            GetClientRect(hwnd, &clip);
        if (dc)
            Paint(lv, dc, clip);
        if (msg == WM_PAINT)
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFONT:
        lv->font =
            wParam ? reinterpret_cast<HFONT>(wParam) : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        lv->textHeight = 0;
        if (lv->header)
            SendMessageA(lv->header, WM_SETFONT, wParam, lParam);
        MeasureOwnerRows(lv);
        LayoutHeader(lv);
        if (LOWORD(lParam))
            InvalidateAll(lv);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(lv->font);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        lv->focused = true;
        InvalidateAll(lv);
        SendNotifyCode(hwnd, NM_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        lv->focused = false;
        InvalidateAll(lv);
        SendNotifyCode(hwnd, NM_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateAll(lv);
        return 0;
    case WM_STYLECHANGED:
        lv->style = DWORD(GetWindowLongA(hwnd, GWL_STYLE));
        lv->textHeight = 0;
        LayoutHeader(lv);
        InvalidateAll(lv);
        return 0;
    case WM_SIZE:
        LayoutHeader(lv);
        SetScrollPos(lv, lv->top, lv->hpos, lv->vpos);
        InvalidateAll(lv);
        return 0;
    case WM_KEYDOWN:
        KeyDown(lv, wParam);
        return 0;
    case WM_CHAR:
        if (wParam > 0x20 && wParam < 0x100 && GetKeyState(VK_CONTROL) >= 0)
            TypeAhead(lv, char(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        Press(lv, lParam, msg == WM_RBUTTONDOWN);
        return 0;
    case WM_MOUSEMOVE:
        Move(lv, lParam);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        Release(lv, msg == WM_RBUTTONUP, lParam);
        return 0;
    case WM_CAPTURECHANGED:
        lv->pressed = -1;
        return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    {
        KillTimer(hwnd, kEditTimer);
        LVHITTESTINFO hit{};
        hit.pt = POINT{short(LOWORD(lParam)), short(HIWORD(lParam))};
        HitTest(lv, &hit, true);
        if (!(hit.flags & LVHT_ONITEM))
            hit.iItem = -1;
        if (!SendActivate(lv, msg == WM_LBUTTONDBLCLK ? NM_DBLCLK : NM_RDBLCLK, hit))
            return 0;
        if (msg == WM_LBUTTONDBLCLK && Valid(lv, hit.iItem))
            SendActivate(lv, LVN_ITEMACTIVATE, hit);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kEditTimer)
        {
            KillTimer(hwnd, kEditTimer);
            if (Valid(lv, lv->focus) && GetFocus() == hwnd)
                BeginEdit(lv, lv->focus);
            return 0;
        }
        break;
    case WM_VSCROLL:
    case WM_HSCROLL:
        if (lv->edit && !EndEdit(lv, false))
            return 0;
        Scroll(lv, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, wParam);
        return 0;
    case WM_MOUSEWHEEL:
        if (lv->edit && !EndEdit(lv, false))
            return 0;
        ScrollBy(lv, 0, -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3 * RowHeight(lv));
        return 0;
    case WM_NOTIFY:
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr && lv->header && hdr->hwndFrom == lv->header)
            return HeaderNotify(lv, hdr);
        if (hdr && lv->tips && hdr->hwndFrom == lv->tips && hdr->code == TTN_GETDISPINFOA)
            return TipText(lv, reinterpret_cast<NMTTDISPINFOA*>(hdr));
        return 0;
    }
    case WM_DRAWITEM:
    {
        // The owner-drawn header items are the parent's to draw.
        HWND parent = GetParent(hwnd);
        return parent ? SendMessageA(parent, msg, wParam, lParam) : FALSE;
    }

    case LVM_GETBKCOLOR:
        return LRESULT(lv->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : lv->bk);
    case LVM_SETBKCOLOR:
        lv->bk = COLORREF(lParam);
        InvalidateAll(lv);
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return LRESULT(lv->text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : lv->text);
    case LVM_SETTEXTCOLOR:
        lv->text = COLORREF(lParam);
        InvalidateAll(lv);
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return LRESULT(lv->textBk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : lv->textBk);
    case LVM_SETTEXTBKCOLOR:
        lv->textBk = COLORREF(lParam);
        InvalidateAll(lv);
        return TRUE;
    case LVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == LVSIL_NORMAL  ? lv->normal
                                         : wParam == LVSIL_SMALL ? lv->small
                                         : wParam == LVSIL_STATE ? lv->state
                                                                 : nullptr);
    case LVM_SETIMAGELIST:
    {
        HIMAGELIST* slot = wParam == LVSIL_NORMAL  ? &lv->normal
                           : wParam == LVSIL_SMALL ? &lv->small
                           : wParam == LVSIL_STATE ? &lv->state
                                                   : nullptr;
        if (!slot)
            return 0;
        HIMAGELIST old = *slot;
        *slot = reinterpret_cast<HIMAGELIST>(lParam);
        if (wParam == LVSIL_SMALL && lv->header)
            SendMessageA(lv->header, HDM_SETIMAGELIST, 0, lParam);
        MeasureOwnerRows(lv);
        InvalidateAll(lv);
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETITEMCOUNT:
        return lv->count;
    case LVM_SETITEMCOUNT:
    {
        if (wParam > WPARAM(kMaxItems))
            return FALSE;
        const int n = int(wParam);
        if (!OwnerData(lv))
        {
            lv->items.reserve(size_t(n));
            return TRUE;
        }
        if (lv->edit)
            EndEdit(lv, true);
        for (int i = n; i < lv->count; ++i)
            SetRawState(lv, i, 0);
        lv->items.resize(size_t(n));
        lv->count = n;
        if (lv->mark >= n)
            lv->mark = -1;
        if (!(lParam & LVSICF_NOSCROLL))
            SetScrollPos(lv, lv->top, lv->hpos, lv->vpos);
        InvalidateAll(lv);
        return TRUE;
    }
    case LVM_GETITEMA:
        return GetItem(lv, reinterpret_cast<LVITEMA*>(lParam));
    case LVM_SETITEMA:
        return SetItem(lv, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_INSERTITEMA:
        return Insert(lv, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_DELETEITEM:
        return DeleteItem(lv, int(wParam));
    case LVM_DELETEALLITEMS:
        return DeleteAll(lv);
    case LVM_GETNEXTITEM:
        return NextItem(lv, int(wParam), UINT(LOWORD(lParam)));
    case LVM_FINDITEMA:
        return FindItem(lv, int(wParam), reinterpret_cast<const LVFINDINFOA*>(lParam));
    case LVM_GETITEMRECT:
    {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (!rc || !Valid(lv, int(wParam)))
            return FALSE;
        const Parts p = PartsOf(lv, int(wParam));
        switch (rc->left)
        {
        case LVIR_BOUNDS:
            *rc = p.bounds;
            return TRUE;
        case LVIR_ICON:
            *rc = p.icon;
            return TRUE;
        case LVIR_LABEL:
            *rc = p.label;
            return TRUE;
        case LVIR_SELECTBOUNDS:
            UnionRect(rc, &p.icon, &p.label);
            if (!IsRectEmpty(&p.state))
                UnionRect(rc, rc, &p.state);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case LVM_GETSUBITEMRECT:
    {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (!rc || !Valid(lv, int(wParam)) || View(lv) != LV_VIEW_DETAILS || rc->top < 0 ||
            rc->top >= std::max(1, int(lv->columns.size())))
            return FALSE;
        const int sub = rc->top;
        const int code = rc->left;
        if (sub == 0)
        {
            const Parts p = PartsOf(lv, int(wParam));
            *rc = code == LVIR_ICON ? p.icon : code == LVIR_LABEL ? p.label : p.bounds;
            return TRUE;
        }
        *rc = SubItemRect(lv, int(wParam), sub);
        return TRUE;
    }
    case LVM_GETITEMPOSITION:
    {
        auto* pt = reinterpret_cast<POINT*>(lParam);
        if (!pt || !Valid(lv, int(wParam)))
            return FALSE;
        const RECT rc = ItemBounds(lv, int(wParam));
        *pt = POINT{rc.left, rc.top};
        return TRUE;
    }
    case LVM_GETSTRINGWIDTHA:
        return StringWidth(lv, reinterpret_cast<const char*>(lParam));
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST:
    {
        auto* hit = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!hit)
            return -1;
        HitTest(lv, hit, msg == LVM_SUBITEMHITTEST);
        return (hit->flags & LVHT_ONITEM) ? hit->iItem : -1;
    }
    case LVM_ENSUREVISIBLE:
        return Valid(lv, int(wParam)) && EnsureVisible(lv, int(wParam), lParam != 0);
    case LVM_SCROLL:
        if (lv->edit && !EndEdit(lv, false))
            return FALSE;
        ScrollBy(lv, int(wParam), int(lParam));
        return TRUE;
    case LVM_REDRAWITEMS:
        for (int i = std::max(0, int(wParam)); i <= int(lParam) && i < lv->count; ++i)
            InvalidateItem(lv, i);
        return TRUE;
    case LVM_UPDATE:
        InvalidateItem(lv, int(wParam));
        return TRUE;
    case LVM_ARRANGE:
        if (View(lv) != LV_VIEW_ICON && View(lv) != LV_VIEW_SMALLICON)
            return FALSE;
        lv->arrange = UINT(wParam) == LVA_ALIGNLEFT  ? LVA_ALIGNLEFT
                      : UINT(wParam) == LVA_ALIGNTOP ? LVA_ALIGNTOP
                                                     : lv->arrange;
        lv->hpos = lv->vpos = 0;
        InvalidateAll(lv);
        return TRUE;
    case LVM_EDITLABELA:
        if (int(wParam) < 0)
        {
            EndEdit(lv, true);
            return 0;
        }
        return reinterpret_cast<LRESULT>(Valid(lv, int(wParam)) ? BeginEdit(lv, int(wParam)) : nullptr);
    case LVM_CANCELEDITLABEL:
        EndEdit(lv, true);
        return 0;
    case LVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(lv->edit);
    case LVM_GETCOLUMNA:
        return GetColumn(lv, int(wParam), reinterpret_cast<LVCOLUMNA*>(lParam));
    case LVM_SETCOLUMNA:
        return SetColumn(lv, int(wParam), reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_INSERTCOLUMNA:
        return InsertColumn(lv, int(wParam), reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_DELETECOLUMN:
    {
        const int index = int(wParam);
        if (index < 0 || index >= int(lv->columns.size()))
            return FALSE;
        lv->columns.erase(lv->columns.begin() + index);
        if (lv->header)
            SendMessageA(lv->header, HDM_DELETEITEM, WPARAM(index), 0);
        InvalidateAll(lv);
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
    {
        if (View(lv) == LV_VIEW_LIST)
            return CellSize(lv).cx;
        const int index = int(wParam);
        return index >= 0 && index < int(lv->columns.size()) ? lv->columns[size_t(index)].width : 0;
    }
    case LVM_SETCOLUMNWIDTH:
        return SetColumnWidth(lv, int(wParam), short(LOWORD(lParam)));
    case LVM_GETCOLUMNORDERARRAY:
    {
        auto* out = reinterpret_cast<int*>(lParam);
        const std::vector<int> order = ColumnOrder(lv);
        if (!out || int(wParam) < 0)
            return FALSE;
        const size_t n = std::min(size_t(wParam), order.size());
        std::copy_n(order.begin(), n, out);
        return TRUE;
    }
    case LVM_SETCOLUMNORDERARRAY:
    {
        if (!lv->header || int(wParam) != int(lv->columns.size()) || !lParam)
            return FALSE;
        const LRESULT r = SendMessageA(lv->header, HDM_SETORDERARRAY, wParam, lParam);
        InvalidateAll(lv);
        return r;
    }
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(lv->header);
    case LVM_GETVIEWRECT:
    {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        if (!rc || View(lv) == LV_VIEW_DETAILS)
            return FALSE;
        *rc = ViewRect(lv);
        return TRUE;
    }
    case LVM_GETTOPINDEX:
        return TopIndex(lv);
    case LVM_GETCOUNTPERPAGE:
        return PageCount(lv);
    case LVM_GETORIGIN:
    {
        auto* pt = reinterpret_cast<POINT*>(lParam);
        if (!pt || View(lv) == LV_VIEW_DETAILS || View(lv) == LV_VIEW_LIST)
            return FALSE;
        *pt = POINT{lv->hpos, lv->vpos};
        return TRUE;
    }
    case LVM_SETITEMSTATE:
    {
        const auto* in = reinterpret_cast<const LVITEMA*>(lParam);
        if (!in || (int(wParam) >= 0 && !Valid(lv, int(wParam))))
            return FALSE;
        SetState(lv, int(wParam), in->state, in->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        return Valid(lv, int(wParam)) ? LRESULT(lv->items[size_t(wParam)].state & UINT(lParam)) : 0;
    case LVM_GETITEMTEXTA:
    {
        auto* in = reinterpret_cast<LVITEMA*>(lParam);
        if (!in || !Valid(lv, int(wParam)) || in->iSubItem < 0)
            return 0;
        const std::string text = TextOf(lv, int(wParam), in->iSubItem);
        CopyText(text, in->pszText, in->cchTextMax);
        return in->pszText && in->cchTextMax > 0 ? LRESULT(std::strlen(in->pszText)) : 0;
    }
    case LVM_SETITEMTEXTA:
    {
        const auto* in = reinterpret_cast<const LVITEMA*>(lParam);
        if (!in || !Valid(lv, int(wParam)))
            return FALSE;
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = int(wParam);
        item.iSubItem = in->iSubItem;
        item.pszText = in->pszText;
        return SetItem(lv, &item);
    }
    case LVM_SORTITEMS:
    case LVM_SORTITEMSEX:
        return Sort(lv, reinterpret_cast<PFNLVCOMPARE>(lParam), LPARAM(wParam), msg == LVM_SORTITEMSEX);
    case LVM_GETSELECTEDCOUNT:
        return lv->selected;
    case LVM_GETITEMSPACING:
    {
        const SIZE s = CellSize(lv);
        return MAKELONG(s.cx, s.cy);
    }
    case LVM_SETICONSPACING:
    {
        const SIZE old = CellSize(lv);
        const int cx = short(LOWORD(lParam));
        const int cy = short(HIWORD(lParam));
        lv->spacing = SIZE{cx > 0 ? cx : 0, cy > 0 ? cy : 0};
        InvalidateAll(lv);
        return MAKELONG(old.cx, old.cy);
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
    {
        const DWORD old = lv->exStyle;
        const DWORD mask = wParam ? DWORD(wParam) : ~DWORD(0);
        lv->exStyle = (old & ~mask) | (DWORD(lParam) & mask);
        if (lv->exStyle & LVS_EX_INFOTIP)
            MakeTips(lv);
        if (lv->header && ((old ^ lv->exStyle) & LVS_EX_HEADERDRAGDROP))
        {
            const LONG style = GetWindowLongA(lv->header, GWL_STYLE);
            SetWindowLongA(lv->header, GWL_STYLE,
                           (lv->exStyle & LVS_EX_HEADERDRAGDROP) ? (style | HDS_DRAGDROP)
                                                                 : (style & ~HDS_DRAGDROP));
        }
        InvalidateAll(lv);
        return LRESULT(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return LRESULT(lv->exStyle);
    case LVM_GETSELECTIONMARK:
        return lv->mark;
    case LVM_SETSELECTIONMARK:
    {
        const int old = lv->mark;
        lv->mark = Valid(lv, int(lParam)) ? int(lParam) : -1;
        return old;
    }
    case LVM_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(lv->tips);
    case LVM_SETVIEW:
        if (wParam > LV_VIEW_LIST)
            return -1;
        SetView(lv, DWORD(wParam));
        return 1;
    case LVM_GETVIEW:
        return View(lv);
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

void Free(ListView* lv)
{
    delete lv;
}

ListView* Get(HWND hwnd)
{
    return win32::controls::ControlState<ListView>(hwnd);
}

DWORD Style(const ListView* lv)
{
    return lv->style;
}

int View(const ListView* lv)
{
    return int(Style(lv) & LVS_TYPEMASK);
}

bool OwnerData(const ListView* lv)
{
    return Style(lv) & LVS_OWNERDATA;
}

bool Send(ListView* lv, UINT code, NMHDR* record, LRESULT* answer)
{
    HWND hwnd = lv->hwnd;
    const LRESULT r = SendNotify(hwnd, code, record);
    if (lv->dead) // set when the window is destroyed; the state outlives it until the outermost message
                  // returns
        return false;
    if (answer)
        *answer = r;
    return true;
}

UINT StateOf(const ListView* lv, int index)
{
    return index >= 0 && index < lv->count ? lv->items[size_t(index)].state : 0;
}

std::string TextOf(ListView* lv, int index, int sub)
{
    if (!Valid(lv, index) || sub < 0)
        return {};
    const Item& item = lv->items[size_t(index)];
    bool callback = OwnerData(lv);
    if (!callback)
    {
        if (sub == 0)
        {
            if (!item.textCallback)
                return item.text;
        }
        else
        {
            if (size_t(sub) > item.subs.size())
                return {};
            const Cell& cell = item.subs[size_t(sub - 1)];
            if (!cell.textCallback)
                return cell.text;
        }
    }
    char buffer[kDispText]{};
    NMLVDISPINFOA nm{};
    nm.item.mask = LVIF_TEXT;
    nm.item.iItem = index;
    nm.item.iSubItem = sub;
    nm.item.pszText = buffer;
    nm.item.cchTextMax = kDispText;
    nm.item.lParam = OwnerData(lv) ? 0 : item.lParam;
    if (!Send(lv, LVN_GETDISPINFOA, &nm.hdr))
        return {};
    // The parent may point at its own text instead of filling the buffer.
    const char* text = nm.item.pszText;
    if (!text || text == LPSTR_TEXTCALLBACKA)
        return {};
    std::string out(text, strnlen(text, text == buffer ? sizeof buffer - 1 : 1 << 16));
    if ((nm.item.mask & LVIF_DI_SETITEM) && sub == 0 && Valid(lv, index) && !OwnerData(lv))
    {
        lv->items[size_t(index)].text = out;
        lv->items[size_t(index)].textCallback = false;
    }
    return out;
}

int ImageOf(ListView* lv, int index, int sub)
{
    if (!Valid(lv, index) || sub < 0)
        return I_IMAGENONE;
    const Item& item = lv->items[size_t(index)];
    int image = I_IMAGECALLBACK;
    if (!OwnerData(lv))
    {
        if (sub == 0)
            image = item.image;
        else
            image = size_t(sub) <= item.subs.size() ? item.subs[size_t(sub - 1)].image : I_IMAGENONE;
    }
    if (image != I_IMAGECALLBACK)
        return image;
    NMLVDISPINFOA nm{};
    nm.item.mask = LVIF_IMAGE;
    nm.item.iItem = index;
    nm.item.iSubItem = sub;
    nm.item.iImage = I_IMAGENONE;
    nm.item.lParam = OwnerData(lv) ? 0 : item.lParam;
    if (!Send(lv, LVN_GETDISPINFOA, &nm.hdr))
        return I_IMAGENONE;
    if ((nm.item.mask & LVIF_DI_SETITEM) && sub == 0 && Valid(lv, index) && !OwnerData(lv))
        lv->items[size_t(index)].image = nm.item.iImage;
    return nm.item.iImage;
}

} // namespace win32::controls::list

namespace win32::controls
{

bool RegisterListViewClass()
{
    static const bool done = RegisterControlClass(WC_LISTVIEWA, list::ListViewProc, CS_DBLCLKS);
    return done;
}

} // namespace win32::controls
