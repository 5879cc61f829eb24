// The list view's items: storage, states and the selection, insertion and deletion, reading and
// writing items and sub-items, the search for items and sorting.
#include "controls/listviewimpl.h"

#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/mergesort.h"
#include "controls/notify.h"
#include "windows.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace win32::controls::list
{

// Takes in the -1 that stands for no focus or no mark, and answers false for it. A notification
// can run code of the parent that deletes items, so callers repeat this test after sending one and
// before they use the index again.
bool Valid(const ListView* lv, int index)
{
    return index >= 0 && index < lv->count;
}

void InvalidateItem(ListView* lv, int index)
{
    if (!Valid(lv, index) || lv->allInvalid)
        return;
    RECT rc = ItemBounds(lv, index);
    // In the report view the row is repainted over the full client width, since the columns may
    // cover less of it: with 200 pixels of columns in a client 500 wide, ItemBounds alone would
    // leave 300 out.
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
    // While the flag is set, this function and InvalidateItem return at once, so a run of a
    // thousand inserts asks for one repaint.
    lv->allInvalid = true;
    InvalidateRect(lv->hwnd, nullptr, TRUE);
}

// Writes the state without any notification and keeps the selected count and the focus index in
// step with the bits. The index must be valid. The focus bit of the item that had the focus before
// is left alone; callers clear it.
void SetRawState(ListView* lv, int index, UINT state)
{
    Item& item = lv->items[size_t(index)];
    // The count moves only when the bit really changes, so selecting a selected item twice does
    // not count it twice.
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

namespace
{

// Changes one item's state with LVN_ITEMCHANGING (which may refuse) and LVN_ITEMCHANGED. False
// when the control did not outlive a notification.
bool ChangeOne(ListView* lv, int index, UINT state, UINT mask)
{
    // An index that no longer exists is not a failure: false is kept for a control that is gone,
    // and it makes the callers stop at once.
    if (!Valid(lv, index))
        return true;
    const UINT old = lv->items[size_t(index)].state;
    // Only bits in the mask can change: with old 3 (focused and selected), mask 2 (selected) and
    // state 0, the result is 1, still focused.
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
    // A refusal leaves the item as it was and still answers true, so a loop over many items goes
    // on with the next one.
    if (refuse || !Valid(lv, index))
        return true;
    // The current state is read again, as the handler may have changed it; writing the value
    // computed before would undo its change to bits outside the mask.
    SetRawState(lv, index, (lv->items[size_t(index)].state & ~mask) | (state & mask));
    InvalidateItem(lv, index);
    // Filled afresh because the first handler had a pointer to the structure and could write into
    // it.
    nm = NMLISTVIEW{};
    nm.iItem = index;
    nm.uNewState = lv->items[size_t(index)].state;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = lv->items[size_t(index)].lParam;
    return Send(lv, LVN_ITEMCHANGED, &nm.hdr);
}

} // namespace

// Takes the given bits from every item that has them, except one.
bool ClearAll(ListView* lv, UINT bits, int except)
{
    // The count is read again on each pass, since the notifications in ChangeOne may lead the
    // parent to delete items.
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
        // A single-selection list can't have every item selected, so that bit is dropped while the
        // other bits still go through. Clearing the selection of all items stays possible.
        if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (Style(lv) & LVS_SINGLESEL))
            mask &= ~UINT(LVIS_SELECTED);
        for (int i = 0; i < lv->count; ++i)
            if (!ChangeOne(lv, i, state, mask))
                return false;
        return true;
    }
    if (!Valid(lv, index))
        return true;
    // SetRawState moves the focus index but not the old item's bit, so the old holder has to lose
    // its bit first.
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED) && lv->focus != index && Valid(lv, lv->focus))
        if (!ChangeOne(lv, lv->focus, 0, LVIS_FOCUSED))
            return false;
    // The target itself is spared, so selecting the item that is already selected sends no
    // deselection for it.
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
    // The mark is the fixed end of a later SelectRange. It is set last, after both calls have
    // reported that the control still exists.
    lv->mark = index;
    return true;
}

// Shift: the items from the mark to the index are selected, the others not (unless kept).
bool SelectRange(ListView* lv, int index, bool keep)
{
    if (Style(lv) & LVS_SINGLESEL)
        return SelectOnly(lv, index);
    // The mark stays where it is, so further Shift clicks turn around it: with the mark at 5,
    // index 8 selects 5 to 8 and then index 3 selects 3 to 5. Without a valid mark the range is
    // the one item.
    const int anchor = Valid(lv, lv->mark) ? lv->mark : index;
    const int lo = std::min(anchor, index);
    const int hi = std::max(anchor, index);
    // Only items outside the range are cleared. Those that stay selected get no deselect and
    // reselect notifications.
    if (!keep)
        for (int i = 0; i < lv->count; ++i)
            if ((i < lo || i > hi) && (lv->items[size_t(i)].state & LVIS_SELECTED))
                if (!ChangeOne(lv, i, 0, LVIS_SELECTED))
                    return false;
    // The upper end was computed before the notifications, so the count is tested too, in case the
    // list has become shorter.
    for (int i = lo; i <= hi && i < lv->count; ++i)
        if (!ChangeOne(lv, i, LVIS_SELECTED, LVIS_SELECTED))
            return false;
    return SetState(lv, index, LVIS_FOCUSED, LVIS_FOCUSED);
}

void CopyText(const std::string& text, LPSTR out, int size)
{
    if (!out || size <= 0)
        return;
    // One byte is kept for the terminator: a buffer of 5 receives "list" from "listview". A null
    // buffer or a size of zero or less is left untouched.
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

namespace
{

// Items at or after the insertion place have moved up by one: with a focus at 2, an insert at 2
// makes it 3. The value -1 is below any place and stays.
void FixIndexesAfterInsert(ListView* lv, int index)
{
    if (lv->focus >= index)
        ++lv->focus;
    if (lv->mark >= index)
        ++lv->mark;
    if (lv->editing >= index)
        ++lv->editing;
}

// A focus or mark on the deleted item becomes -1 and does not pass to a neighbour; those behind it
// follow their item down by one.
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
    // Equality needs no case here, because DeleteItem ends an edit of the item before it removes
    // it.
    if (lv->editing > index)
        --lv->editing;
}

// Where LVS_SORTASCENDING or LVS_SORTDESCENDING put a new item with this text.
int SortedPlace(ListView* lv, const std::string& text)
{
    // Binary search that needs the items to be in order already. Equal texts go behind the
    // existing ones: "b" into a, b, b, c tests index 2 (equal, lo = 3), then index 3 (greater, hi
    // = 3), and lands at 3.
    const bool down = Style(lv) & LVS_SORTDESCENDING;
    int lo = 0;
    int hi = lv->count;
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        const Item& m = lv->items[size_t(mid)];
        // The text of a callback item isn't stored, and the parent is not asked for it during the
        // search. Such an item counts as equal, so the search goes on to its right.
        const int c = m.textCallback ? 0 : strcasecmp(m.text.c_str(), text.c_str());
        if (down ? c >= 0 : c <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

int Insert(ListView* lv, const LVITEMA* in)
{
    if (!in || in->iSubItem != 0 || OwnerData(lv) || lv->count >= kMaxItems)
        return -1;
    Item item;
    if (in->mask & LVIF_TEXT)
    {
        // LPSTR_TEXTCALLBACKA is a marker and not the address of a string, so it must be
        // recognised before the pointer is read.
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
    // A place past the end appends, so 1000 in a list of 5 becomes 5, and a negative one becomes
    // 0.
    int index = std::clamp(in->iItem, 0, lv->count);
    // With a sort style the place asked for is ignored, except for an item with callback text,
    // which has nothing to compare.
    if ((Style(lv) & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !item.textCallback)
        index = SortedPlace(lv, item.text);
    const UINT state = (in->mask & LVIF_STATE) ? (in->state & in->stateMask) : 0;
    lv->items.insert(lv->items.begin() + index, std::move(item));
    ++lv->count;
    // Has to come before SetRawState below: if the new item takes the focus first, this would push
    // the focus one place past it.
    FixIndexesAfterInsert(lv, index);
    // After the shift the focus index names the old holder at its new place. It loses its bit here
    // without a notification; SetRawState then moves the index to the new item.
    if (state & LVIS_FOCUSED && Valid(lv, lv->focus))
        lv->items[size_t(lv->focus)].state &= ~UINT(LVIS_FOCUSED);
    // The new item still has state 0 here, so the loop touches older items only. They are
    // deselected without notifications, but through SetRawState, which keeps the count right.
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
    // Ending the edit may run code of the parent, so the window, the control and the index are all
    // tested again.
    if (!IsWindow(lv->hwnd) || lv->dead || !Valid(lv, index))
        return false;
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.lParam = OwnerData(lv) ? 0 : lv->items[size_t(index)].lParam;
    // Sent while the item is still in place, so the parent can read it and release what its lParam
    // refers to.
    if (!Send(lv, LVN_DELETEITEM, &nm.hdr) || !Valid(lv, index))
        return false;
    // Clearing the state first takes the item out of the selected count; erasing it directly would
    // leave the count one too high.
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
    // A nonzero answer to LVN_DELETEALLITEMS means the parent does not want LVN_DELETEITEM for the
    // single items.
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
    // The items go only after the last notification, so the indexes in the loop above don't shift
    // as it runs.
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
        // Fetching the text may ask the parent for it, and the parent may change the list
        // meanwhile. That is why the index is tested again before the copy and once more after the
        // image.
        const std::string text = TextOf(lv, index, sub);
        if (!Valid(lv, index))
            return FALSE;
        CopyText(text, out->pszText, out->cchTextMax);
    }
    if (out->mask & LVIF_IMAGE)
        out->iImage = ImageOf(lv, index, sub);
    if (!Valid(lv, index))
        return FALSE;
    // The reference is taken only after the calls that may reach the parent, as an insert there
    // could move the vector's storage and leave it dangling.
    const Item& item = lv->items[size_t(index)];
    if (out->mask & LVIF_STATE)
        out->state = item.state & out->stateMask;
    if (out->mask & LVIF_PARAM)
        out->lParam = item.lParam;
    if (out->mask & LVIF_INDENT)
        out->iIndent = item.indent;
    return TRUE;
}

namespace
{

// Sub-items count from 1, since 0 is the item itself, so sub-item 1 is stored at subs[0] and the
// caller must pass a sub above 0. The pointer holds only until the item or its cells move.
Cell* CellOf(ListView* lv, int index, int sub)
{
    Item& item = lv->items[size_t(index)];
    // Limits how far a wild sub-item number can make the row grow.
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

} // namespace

LRESULT SetItem(ListView* lv, const LVITEMA* in)
{
    if (!in || !Valid(lv, in->iItem) || in->iSubItem < 0)
        return FALSE;
    const int index = in->iItem;
    // The contents belong to the parent in an owner-data list; only the state of the item itself
    // can be set.
    if (OwnerData(lv))
    {
        if ((in->mask & LVIF_STATE) && in->iSubItem == 0)
            SetState(lv, index, in->state, in->stateMask);
        return TRUE;
    }
    // Sub-items have text and image only. They change without LVN_ITEMCHANGING or LVN_ITEMCHANGED,
    // and other mask bits are ignored.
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
    // State is left out here because SetState sends its own pair of notifications for it at the
    // end.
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
        // LVN_ITEMCHANGED carries the new lParam, where LVN_ITEMCHANGING carried the old one.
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
    // Walks from neighbour to neighbour and never tests the start item itself. A start of -1 has
    // no neighbour and gives -1.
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
    // At most the focus index can answer, so no walk is needed. It must lie behind the start:
    // focus 4 is found from 3 but not from 4.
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
    // The search starts behind the given item and, when it wraps, tests that item last: from 2 in
    // a list of 5 it visits 3, 4, 0, 1, 2, and without wrapping 3 and 4.
    const int span = (find->flags & LVFI_WRAP) ? lv->count : lv->count - from;
    const bool partial = find->flags & (LVFI_PARTIAL | LVFI_SUBSTRING);
    const size_t keyLength = find->psz ? std::strlen(find->psz) : 0;
    for (int k = 0; k < span; ++k)
    {
        const int i = (from + k) % lv->count;
        // A search by lParam takes precedence; any string given with it is not looked at.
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
        // Both partial flags compare only the beginning, ignoring case: "re" finds "Readme" but
        // not "Store".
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
    // Kept apart so that the window can be tested after the comparisons without reading lv first.
    HWND hwnd = lv->hwnd;
    const int n = lv->count;
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // The keys are copied beforehand, so the comparison never reads the item storage while the
    // parent's code runs.
    std::vector<LPARAM> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        keys[size_t(i)] = byIndex ? LPARAM(i) : lv->items[size_t(i)].lParam;
    MergeSort(order, [&](int a, int b) { return compare(keys[size_t(a)], keys[size_t(b)], data) < 0; });
    // If the number of items has changed, the computed order no longer fits them and is dropped.
    if (!IsWindow(hwnd) || lv->dead || lv->count != n)
        return false;
    std::vector<Item> sorted;
    sorted.reserve(size_t(n));
    int focus = -1;
    int mark = -1;
    for (int i = 0; i < n; ++i)
    {
        // The order maps new places to old ones: with {2, 0, 1}, a focus at 0 is found at i = 1
        // and moves there. The states move with their items, so the selected count stays right.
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

} // namespace win32::controls::list
