/*
 * Implements the ListBox window class and the ComboLBox class of combo boxes over one state record
 * per window. ListBoxProc passes each message to ListBoxMessage, which hands the LB_ messages to
 * ListMessage and turns mouse and keyboard input into changes of caret, selection and top index;
 * the scroll bar is then set from the result. Item positions are worked out afresh from the client
 * area, the heights and the top index instead of being stored. Notifications and owner-draw
 * requests are sent synchronously, so the owner may change or destroy the list in the middle of a
 * method.
 */
#include "controls/listbox.h"

#include "controls/builtin.h"
#include "controls/controlstate.h"
#include "controls/fontmetrics.h"
#include "controls/listboxdir.h"
#include "controls/listboximpl.h"
#include "controls/listboxselection.h"
#include "controls/scrollcode.h"
#include "windows.h"

#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

namespace win32::controls
{

namespace
{

// An entry of a list that keeps its items; a list without data has none of these, just a count and
// marked ranges.
struct Item
{
    std::string text;
    // The caller's value. In an owner-draw list without strings it is the whole item, compared by
    // LB_FINDSTRING and copied out by LB_GETTEXT.
    ULONG_PTR data = 0;
    // Counts in multiple-selection lists; a single-selection list goes by ListBox::selected
    // instead.
    bool selected = false;
    int height = 0; // variable owner-draw lists only
};

// Allocated in WM_NCCREATE and released in WM_NCDESTROY. In selected, caret and anchor -1 means
// none; Insert and Delete shift all three so that they stay on the item they were on.
struct ListBox
{
    HWND hwnd = nullptr;
    HWND owner = nullptr; // who gets the notifications: the parent, or the combo box of a drop-down list
    bool comboList = false;
    std::vector<Item> items;
    int selected = -1; // single-selection lists
    int caret = -1;
    // The fixed end of a range selected with Shift or by dragging in an extended list.
    int anchor = -1;
    int top = 0;
    // FontHeight, MeasureItem and LB_SETITEMHEIGHT keep this at 1 or more; IntegralHeight divides
    // by it without a test.
    int itemHeight = 16;
    // Content width in pixels; a single-column list scrolls sideways by as much as this exceeds
    // the client width.
    int extent = 0;
    int xOffset = 0;
    HFONT font = nullptr;
    bool focused = false;
    // True while a button press that began in the list is held; losing the capture clears it too,
    // which ends the drag.
    bool tracking = false;
    std::string typed;
    LONG typedAt = 0;
    std::vector<int> tabStops;      // dialog units; empty: every 32
    bool vscroll = false;           // created with a vertical bar
    bool syncing = false;           // the bar is being set: showing or hiding it resizes the window
    int barState[3] = {-1, -1, -1}; // count, page and top the bar last showed
    bool hscroll = false;           // created with a horizontal bar: multi-column lists scroll by it
    int columnWidth = 0;            // multi-column lists; 0 until the font is known
    // Lists without data: only a count, and the selection of a multiple-selection list by ranges.
    bool nodata = false;
    int nodataCount = 0;
    ListBoxSelection marks;
};

// Multi-column lists start with columns of this many average character widths.
constexpr int kDefaultColumnChars = 20;

// Keys typed within this time extend the type-ahead prefix.
constexpr LONG kTypeAheadMs = 1000;

ListBox* Get(HWND hwnd)
{
    return ControlState<ListBox>(hwnd);
}

DWORD Style(const ListBox* lb)
{
    return static_cast<DWORD>(GetWindowLongA(lb->hwnd, GWL_STYLE));
}

bool OwnerDraw(const ListBox* lb)
{
    return (Style(lb) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}

bool Variable(const ListBox* lb)
{
    return (Style(lb) & LBS_OWNERDRAWVARIABLE) != 0;
}

// Decides what an item is: text in plain lists and with LBS_HASSTRINGS, otherwise just the
// caller's value, so that the lParam of LB_ADDSTRING is then a number and not a pointer to text.
bool HasStrings(const ListBox* lb)
{
    return !OwnerDraw(lb) || (Style(lb) & LBS_HASSTRINGS);
}

bool Extended(const ListBox* lb)
{
    return (Style(lb) & LBS_EXTENDEDSEL) != 0;
}

// Extended lists count as multiple too, so code that treats them apart must also test Extended.
bool Multi(const ListBox* lb)
{
    return (Style(lb) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

int Count(const ListBox* lb)
{
    return lb->nodata ? lb->nodataCount : static_cast<int>(lb->items.size());
}

// The -1 that stands for no item fails here, so it can be passed in without a test of its own.
bool Valid(const ListBox* lb, int i)
{
    return i >= 0 && i < Count(lb);
}

// Without LBS_NOINTEGRALHEIGHT the list shows whole items only: its height is cut to a multiple of
// the item height.
bool Integral(const ListBox* lb)
{
    return !(Style(lb) & LBS_NOINTEGRALHEIGHT) && !(Style(lb) & LBS_OWNERDRAWVARIABLE);
}

int CtlId(const ListBox* lb)
{
    return GetDlgCtrlID(lb->hwnd);
}

// Sends a notification; false when the list box did not survive it, so the caller must stop.
bool Notify(ListBox* lb, int code)
{
    // Kept in a local because lb may be freed while the owner handles the message.
    HWND hwnd = lb->hwnd;
    // Without LBS_NOTIFY the list stays silent and counts as alive; the list of a combo box
    // reports regardless of that style.
    if (!lb->comboList && !(Style(lb) & LBS_NOTIFY))
        return true;
    SendMessageA(lb->owner, WM_COMMAND, MAKEWPARAM(CtlId(lb), code), reinterpret_cast<LPARAM>(hwnd));
    return IsWindow(hwnd) && Get(hwnd) == lb;
}

// Compares the pointer without reading through it, so it may be called after the state was freed.
// Call it after a message to the owner and before the next use of lb.
bool Alive(HWND hwnd, ListBox* lb)
{
    return IsWindow(hwnd) && Get(hwnd) == lb;
}

// An index that is not valid yields the common height, so an empty variable list still has a
// height to report.
int ItemHeight(const ListBox* lb, int i)
{
    if (Variable(lb) && Valid(lb, i))
        return lb->items[i].height;
    return lb->itemHeight;
}

RECT Client(const ListBox* lb)
{
    RECT rc{};
    GetClientRect(lb->hwnd, &rc);
    return rc;
}

bool MultiColumn(const ListBox* lb)
{
    return (Style(lb) & LBS_MULTICOLUMN) != 0;
}

// Multi-column lists: items run down a column of as many rows as fit, then on in the next column
// to the right; the top index is always the first item of the leftmost column shown.
int Rows(const ListBox* lb)
{
    return std::max(1, static_cast<int>(Client(lb).bottom) / std::max(1, lb->itemHeight));
}

int ColumnWidth(const ListBox* lb)
{
    return std::max(1, lb->columnWidth);
}

// Whole columns in view, at least one.
int ColumnsShown(const ListBox* lb)
{
    return std::max(1, static_cast<int>(Client(lb).right) / ColumnWidth(lb));
}

int Columns(const ListBox* lb)
{
    int rows = Rows(lb);
    // Rounded up: 25 items in rows of 10 give (25 + 9) / 10 = 3 columns, the last partly filled.
    // An empty list has none.
    return (Count(lb) + rows - 1) / rows;
}

// Items that fit whole from the top index down.
int PageSize(const ListBox* lb, int from)
{
    if (MultiColumn(lb))
        return Rows(lb) * ColumnsShown(lb);
    int height = Client(lb).bottom;
    int n = 0;
    for (int i = from, y = 0; i < Count(lb); ++i)
    {
        y += ItemHeight(lb, i);
        if (y > height)
            break;
        ++n;
    }
    // An item taller than the view still counts as a page of one.
    return std::max(n, 1);
}

// The highest top index that still fills the view.
int MaxTop(const ListBox* lb)
{
    if (MultiColumn(lb))
        return std::max(0, Columns(lb) - ColumnsShown(lb)) * Rows(lb);
    int height = Client(lb).bottom;
    int y = 0;
    // Adds heights up from the last item. With ten items of 20 pixels in a view of 50, items 9 and
    // 8 fit and item 7 would make 60, so the highest top is 8.
    int i = Count(lb) - 1;
    for (; i >= 0; --i)
    {
        y += ItemHeight(lb, i);
        if (y > height)
            break;
    }
    // The inner limit matters when even the last item is taller than the view, where i + 1 would
    // equal the count; the outer one gives 0 for an empty list.
    return std::max(0, std::min(i + 1, Count(lb) - 1));
}

// Works in client coordinates relative to the top index, so items before the view get negative
// positions. Index 0 of an empty list is accepted and gets the place a first item would have;
// other indices out of range fail.
bool ItemRect(const ListBox* lb, int i, RECT& rc)
{
    RECT client = Client(lb);
    if (i < 0 || (i >= Count(lb) && !(i == 0 && Count(lb) == 0)))
        return false;
    if (MultiColumn(lb))
    {
        int rows = Rows(lb);
        // With 10 rows, columns 100 wide and top 20, item 35 lies in column 3 - 2 = 1 at row 5, so
        // its left edge is 100.
        long long column = i / rows - lb->top / rows;
        rc.left = static_cast<LONG>(std::clamp<long long>(column * ColumnWidth(lb), -0x3fffffff, 0x3fffffff));
        rc.right = rc.left + ColumnWidth(lb);
        rc.top = (i % rows) * lb->itemHeight;
        rc.bottom = rc.top + lb->itemHeight;
        return true;
    }
    // A common height allows a plain product. Variable heights have to be summed, forwards from
    // the top index or backwards for an item above it.
    long long y = 0;
    if (!Variable(lb))
        y = static_cast<long long>(i - lb->top) * lb->itemHeight;
    else if (i >= lb->top)
        for (int k = lb->top; k < i; ++k)
            y += ItemHeight(lb, k);
    else
        for (int k = i; k < lb->top; ++k)
            y -= ItemHeight(lb, k);
    // Leaves room to add the item height without overflow, even in a list without data whose count
    // is very large.
    y = std::clamp<long long>(y, -0x3fffffff, 0x3fffffff);
    rc.left = -lb->xOffset;
    // With a client width of 100, an extent of 300 and an offset of 50, the item runs from -50 to
    // 250.
    rc.right = std::max<LONG>(client.right, lb->extent) - lb->xOffset;
    rc.top = static_cast<LONG>(y);
    rc.bottom = rc.top + ItemHeight(lb, i);
    return true;
}

// The item under a client point, clamped to the nearest one; outside is set when the point is
// not on an item.
int ItemAt(const ListBox* lb, POINT pt, bool& outside)
{
    RECT client = Client(lb);
    outside = pt.x < 0 || pt.x >= client.right || pt.y < 0 || pt.y >= client.bottom;
    if (Count(lb) == 0)
    {
        outside = true;
        return 0;
    }
    if (MultiColumn(lb))
    {
        int rows = Rows(lb);
        // Beside the view: the nearest column that shows.
        int column = std::clamp<int>(pt.x, 0, std::max<int>(0, client.right - 1)) / ColumnWidth(lb);
        // Points above the view count as row 0 and points below the last whole row as that row, so
        // a drag stays in the column under the pointer.
        int row = std::max<int>(0, pt.y) / std::max(1, lb->itemHeight);
        if (row >= rows)
        {
            row = rows - 1;
            outside = true;
        }
        // With 10 rows and top 20, row 4 of the second column in view is 20 + 1 * 10 + 4 = item
        // 34. The space after the last item belongs to no item and falls back to the last one.
        long long i = static_cast<long long>(lb->top) + static_cast<long long>(column) * rows + row;
        if (i >= Count(lb))
        {
            outside = true;
            return Count(lb) - 1;
        }
        return static_cast<int>(i);
    }
    // One item above the view, so a drag held above the list scrolls up one item with each mouse
    // move. Below the view the loop counts on into items not yet shown, which scrolls down.
    if (pt.y < 0)
        return std::max(0, lb->top - 1);
    int y = 0;
    for (int i = lb->top; i < Count(lb); ++i)
    {
        y += ItemHeight(lb, i);
        if (pt.y < y)
            return i;
    }
    outside = true;
    return Count(lb) - 1;
}

void InvalidateItem(ListBox* lb, int i)
{
    RECT rc;
    // Valid is tested as well because ItemRect accepts index 0 of an empty list.
    if (Valid(lb, i) && ItemRect(lb, i, rc))
        InvalidateRect(lb->hwnd, &rc, TRUE);
}

void SetTop(ListBox* lb, int top)
{
    // Callers may pass a top out of range. MaxTop is itself a multiple of Rows, so rounding down
    // to a column start afterwards cannot leave the range.
    top = std::max(0, std::min(top, MaxTop(lb)));
    if (MultiColumn(lb))
        top -= top % Rows(lb);
    if (top == lb->top)
        return;
    lb->top = top;
    InvalidateRect(lb->hwnd, nullptr, TRUE);
}

void EnsureVisible(ListBox* lb, int i)
{
    if (!Valid(lb, i))
        return;
    if (MultiColumn(lb))
    {
        int rows = Rows(lb);
        // A column to the left of the view becomes the first one shown, a column to the right the
        // last: with 3 columns in view and the item in column 5, the new top column is 5 - 3 + 1 =
        // 3.
        int column = i / rows;
        int first = lb->top / rows;
        if (column < first)
            SetTop(lb, column * rows);
        else if (column >= first + ColumnsShown(lb))
            SetTop(lb, (column - ColumnsShown(lb) + 1) * rows);
        return;
    }
    if (i < lb->top)
        SetTop(lb, i);
    else if (i >= lb->top + PageSize(lb, lb->top))
    {
        // The smallest top that shows the whole item.
        int height = Client(lb).bottom;
        int top = i;
        // Walks up while the item above fits as well. For item 5 of 20-pixel items in a view of
        // 50, item 4 fits at 40 pixels but item 3 would make 60, so top becomes 4.
        for (int y = ItemHeight(lb, i); top > 0 && y + ItemHeight(lb, top - 1) <= height; --top)
            y += ItemHeight(lb, top - 1);
        SetTop(lb, top);
    }
}

// Asks the owner for a height, offering the common one in case it leaves the field alone, and
// holds the answer to 1 to 255. After the message just the local structure is read.
int MeasureItem(ListBox* lb, int i, ULONG_PTR data)
{
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_LISTBOX;
    mis.CtlID = static_cast<UINT>(CtlId(lb));
    mis.itemID = static_cast<UINT>(i);
    mis.itemWidth = static_cast<UINT>(Client(lb).right);
    mis.itemHeight = static_cast<UINT>(lb->itemHeight);
    mis.itemData = data;
    SendMessageA(lb->owner, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    return std::clamp<int>(static_cast<int>(mis.itemHeight), 1, 255);
}

void FontHeight(ListBox* lb)
{
    const TEXTMETRICA tm = FontMetricsOn(lb->hwnd, lb->font ? lb->font : GetStockObject(DEFAULT_GUI_FONT));
    lb->itemHeight = std::max<int>(1, tm.tmHeight);
    // Set while it is still 0, so a later font change keeps the width in use, including one from
    // LB_SETCOLUMNWIDTH. With characters 6 pixels wide the first width is 120.
    if (lb->columnWidth == 0)
        lb->columnWidth = std::max<int>(1, tm.tmAveCharWidth) * kDefaultColumnChars;
}

// Sets the window to the size it already has; the point is the WM_WINDOWPOSCHANGING this brings,
// in which IntegralHeight cuts the height.
void FitIntegral(ListBox* lb)
{
    if (!Integral(lb))
        return;
    RECT rc{};
    GetWindowRect(lb->hwnd, &rc);
    SetWindowPos(lb->hwnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void IntegralHeight(ListBox* lb, WINDOWPOS* wp)
{
    if (!wp || (wp->flags & SWP_NOSIZE) || !Integral(lb))
        return;
    // The frame from the styles: a window still of no size has no client area to measure it by.
    RECT frameRect{0, 0, 0, 0};
    AdjustWindowRectEx(&frameRect, Style(lb), FALSE,
                       static_cast<DWORD>(GetWindowLongA(lb->hwnd, GWL_EXSTYLE)));
    int frame = frameRect.bottom - frameRect.top;
    int client = wp->cy - frame;
    // With 16-pixel items a client height of 100 leaves 100 % 16 = 4, so the window gets 4 pixels
    // shorter and shows six items. A client area lower than one item is left as asked.
    if (client > lb->itemHeight && client % lb->itemHeight)
        wp->cy -= client % lb->itemHeight;
}

// Fixed owner-draw lists ask their owner for the height once; variable ones per item.
void MeasureFixed(ListBox* lb)
{
    if (OwnerDraw(lb) && !Variable(lb))
        lb->itemHeight = MeasureItem(lb, 0, 0);
}

// Orders items for LBS_SORT: text without regard to case, otherwise by the owner's reply to
// WM_COMPAREITEM, which is below zero when the first item sorts first. The new item has no index
// yet and goes out as -1.
int Compare(ListBox* lb, const Item& a, const Item& b, int indexB)
{
    if (HasStrings(lb))
        return strcasecmp(a.text.c_str(), b.text.c_str());
    COMPAREITEMSTRUCT cis{};
    cis.CtlType = ODT_LISTBOX;
    cis.CtlID = static_cast<UINT>(CtlId(lb));
    cis.hwndItem = lb->hwnd;
    cis.itemID1 = static_cast<UINT>(-1);
    cis.itemData1 = a.data;
    cis.itemID2 = static_cast<UINT>(indexB);
    cis.itemData2 = b.data;
    return static_cast<int>(
        SendMessageA(lb->owner, WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis)));
}

// An index of -1 appends; with sort the place is searched here and replaces the one passed. The
// item enters the list after the owner has measured it. Returns the index used or LB_ERR.
LRESULT Insert(ListBox* lb, int at, LPARAM lParam, bool sort)
{
    HWND hwnd = lb->hwnd;
    if (lb->nodata)
        return LB_ERR; // its items come from LB_SETCOUNT only
    Item item;
    if (HasStrings(lb))
    {
        if (!lParam)
            return LB_ERR;
        item.text = reinterpret_cast<const char*>(lParam);
    }
    else
        item.data = static_cast<ULONG_PTR>(lParam);
    if (at == -1)
        at = Count(lb);
    if (at < 0 || at > Count(lb))
        return LB_ERR;
    if (sort)
    {
        // After the items that compare equal, so equal strings keep the order they came in.
        at = 0;
        while (at < Count(lb) && Compare(lb, item, lb->items[at], at) >= 0)
        {
            if (!Alive(hwnd, lb))
                return LB_ERR;
            ++at;
        }
    }
    if (Variable(lb))
    {
        item.height = MeasureItem(lb, at, item.data);
        if (!Alive(hwnd, lb))
            return LB_ERR;
        // The owner may have removed items while it measured, and an index past the end would be
        // no place to insert.
        at = std::min(at, Count(lb));
    }
    lb->items.insert(lb->items.begin() + at, std::move(item));
    // An item put in at or before a remembered index pushes it on: with item 4 selected, inserting
    // at 4 makes the selection 5. An index of -1 stays, as at is never negative.
    if (lb->selected >= at)
        ++lb->selected;
    if (lb->caret >= at)
        ++lb->caret;
    if (lb->anchor >= at)
        ++lb->anchor;
    InvalidateRect(hwnd, nullptr, TRUE);
    return at;
}

void SendDeleteItem(ListBox* lb, int i)
{
    // A plain item without a value leaves the owner nothing to release, so no message is sent.
    if (!OwnerDraw(lb) && !lb->items[i].data)
        return;
    DELETEITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = static_cast<UINT>(CtlId(lb));
    dis.itemID = static_cast<UINT>(i);
    dis.hwndItem = lb->hwnd;
    dis.itemData = lb->items[i].data;
    SendMessageA(lb->owner, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// The owner hears of the item while it is still in the list. Its handler may change the list, so
// the index is tested again before the erase. Returns the number of items left.
LRESULT Delete(ListBox* lb, int i)
{
    if (!Valid(lb, i) || lb->nodata)
        return LB_ERR;
    HWND hwnd = lb->hwnd;
    SendDeleteItem(lb, i);
    if (!Alive(hwnd, lb) || !Valid(lb, i))
        return LB_ERR;
    lb->items.erase(lb->items.begin() + i);
    // An index on the deleted item becomes -1 and one beyond it moves back: deleting item 2 turns
    // 5 into 4 and leaves 1 alone.
    auto shift = [i](int& v)
    {
        if (v == i)
            v = -1;
        else if (v > i)
            --v;
    };
    shift(lb->selected);
    shift(lb->caret);
    shift(lb->anchor);
    // With fewer items the old top could leave empty space below the last one.
    lb->top = std::min(lb->top, MaxTop(lb));
    InvalidateRect(hwnd, nullptr, TRUE);
    return Count(lb);
}

void Reset(ListBox* lb)
{
    HWND hwnd = lb->hwnd;
    lb->nodataCount = 0;
    lb->marks.Clear();
    // Each item is taken out before its owner hears of it, so an owner that adds or deletes from
    // its handler finds a consistent list.
    while (!lb->items.empty())
    {
        // Items go from the end, so the index reported is the one the item had. An item the owner
        // adds from its handler is taken out by a later pass.
        int last = Count(lb) - 1;
        Item item = std::move(lb->items.back());
        lb->items.pop_back();
        if (OwnerDraw(lb) || item.data)
        {
            DELETEITEMSTRUCT dis{};
            dis.CtlType = ODT_LISTBOX;
            dis.CtlID = static_cast<UINT>(CtlId(lb));
            dis.itemID = static_cast<UINT>(last);
            dis.hwndItem = hwnd;
            dis.itemData = item.data;
            SendMessageA(lb->owner, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            if (!Alive(hwnd, lb))
                return;
        }
    }
    lb->selected = lb->caret = lb->anchor = -1;
    lb->top = 0;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The mark of one item in a multiple-selection list.
bool Marked(const ListBox* lb, int i)
{
    return lb->nodata ? lb->marks.Contains(i) : lb->items[i].selected;
}

void Toggle(ListBox* lb, int i)
{
    if (lb->nodata)
        lb->marks.Set(i, i, !lb->marks.Contains(i));
    else
        lb->items[i].selected = !lb->items[i].selected;
    InvalidateItem(lb, i);
}

bool IsSelected(const ListBox* lb, int i)
{
    if (!Valid(lb, i))
        return false;
    return Multi(lb) ? Marked(lb, i) : lb->selected == i;
}

// Selection changes of a multiple-selection list; true when anything changed.
bool SelectRange(ListBox* lb, int first, int last, bool on)
{
    bool changed = false;
    // The ends are cut to the list. Among stored items a range that comes out empty, such as 0 to
    // -1, runs the loop below zero times.
    first = std::max(first, 0);
    last = std::min(last, Count(lb) - 1);
    if (lb->nodata)
    {
        // By ranges: selecting a million items stores one.
        if (!lb->marks.Set(first, last, on))
            return false;
        InvalidateRect(lb->hwnd, nullptr, TRUE);
        return true;
    }
    // Items already in the wanted state are neither repainted nor counted as a change, so dragging
    // about within one item sends no further LBN_SELCHANGE.
    for (int i = first; i <= last; ++i)
        if (lb->items[i].selected != on)
        {
            lb->items[i].selected = on;
            InvalidateItem(lb, i);
            changed = true;
        }
    return changed;
}

bool SelectOnly(ListBox* lb, int first, int last)
{
    // Clears both sides and then selects the middle, instead of clearing everything first, so
    // stored items selected before and after are not repainted or counted as changed. The results
    // are joined with |=, which lets all three steps run.
    bool changed = SelectRange(lb, 0, first - 1, false);
    changed |= SelectRange(lb, last + 1, Count(lb) - 1, false);
    changed |= SelectRange(lb, first, last, true);
    return changed;
}

void SetCaret(ListBox* lb, int i)
{
    if (lb->caret == i)
        return;
    // The focus rectangle leaves one item and appears on another, so both are repainted;
    // InvalidateItem ignores -1.
    InvalidateItem(lb, lb->caret);
    lb->caret = i;
    InvalidateItem(lb, i);
}

// The caret goes with the selection, and an index out of range clears both. True means that the
// selection itself changed, which input handlers turn into LBN_SELCHANGE; LB_SETCURSEL drops the
// result, so a change by message is not notified.
bool SetSingle(ListBox* lb, int i)
{
    if (!Valid(lb, i))
        i = -1;
    SetCaret(lb, i);
    if (lb->selected == i)
        return false;
    InvalidateItem(lb, lb->selected);
    lb->selected = i;
    InvalidateItem(lb, i);
    return true;
}

// Moves the caret to an item by keyboard or type-ahead, selecting as the list's kind does.
void MoveTo(ListBox* lb, int i, bool shift, bool ctrl)
{
    if (Count(lb) == 0)
        return;
    i = std::clamp(i, 0, Count(lb) - 1);
    bool changed = false;
    if (Style(lb) & LBS_NOSEL)
        SetCaret(lb, i);
    else if (!Multi(lb))
        changed = SetSingle(lb, i);
    else if (Extended(lb))
    {
        if (shift)
        {
            // Shift leaves the anchor alone: with the anchor on 3, moving to 6 selects 3 to 6 and
            // moving back to 5 selects 3 to 5. With Ctrl as well, the range is added to what is
            // selected.
            int anchor = Valid(lb, lb->anchor) ? lb->anchor : i;
            changed = ctrl ? SelectRange(lb, std::min(anchor, i), std::max(anchor, i), true)
                           : SelectOnly(lb, std::min(anchor, i), std::max(anchor, i));
        }
        else if (!ctrl)
        {
            // Without Ctrl the item becomes the sole selection and the new anchor. With Ctrl just
            // the caret moves, ready for Space to toggle.
            changed = SelectOnly(lb, i, i);
            lb->anchor = i;
        }
        SetCaret(lb, i);
    }
    else
        SetCaret(lb, i);
    EnsureVisible(lb, i);
    // Comes last because the owner may destroy the list while it handles the notification; lb must
    // not be used after it.
    if (changed)
        Notify(lb, LBN_SELCHANGE);
}

// Lists without strings compare the caller's value with the pointer argument itself, taken as a
// number. Text is compared without regard to case, whole or by prefix.
bool Matches(const ListBox* lb, int i, const char* text, bool exact)
{
    if (!HasStrings(lb))
        return lb->items[i].data == reinterpret_cast<ULONG_PTR>(text);
    const std::string& s = lb->items[i].text;
    size_t n = strlen(text);
    if (exact)
        return strcasecmp(s.c_str(), text) == 0;
    return s.size() >= n && strncasecmp(s.c_str(), text, n) == 0;
}

// Searches after item `start` (-1: from the first), wrapping around once.
int Find(const ListBox* lb, int start, LPARAM lParam, bool exact)
{
    if (lb->nodata || (HasStrings(lb) && !lParam))
        return LB_ERR;
    int n = Count(lb);
    if (n == 0)
        return LB_ERR;
    // An index out of range starts the search at the first item. With 5 items and start 3 the
    // order is 4, 0, 1, 2, 3, so the start item itself comes last.
    if (start < -1 || start >= n)
        start = -1;
    const char* text = reinterpret_cast<const char*>(lParam);
    for (int k = 1; k <= n; ++k)
    {
        int i = (start + k) % n;
        if (Matches(lb, i, text, exact))
            return i;
    }
    return LB_ERR;
}

void TypeAhead(ListBox* lb, char ch)
{
    LONG now = GetMessageTime();
    if (lb->typed.empty() || now - lb->typedAt > kTypeAheadMs)
        lb->typed.clear();
    lb->typedAt = now;
    lb->typed += ch;
    // The same letter again steps to the next item starting with it; a longer prefix may stay put.
    bool repeated =
        std::all_of(lb->typed.begin(), lb->typed.end(), [&](char c) { return c == lb->typed[0]; });
    std::string prefix = repeated ? lb->typed.substr(0, 1) : lb->typed;
    // Find begins one past start. Typing a twice looks for the next a after the caret, while ab
    // begins with the caret item, which may already match. Without a caret the start can be -2,
    // which Find takes as -1.
    int start = repeated ? lb->caret : lb->caret - 1;
    int i = Find(lb, start, reinterpret_cast<LPARAM>(prefix.c_str()), false);
    if (i != LB_ERR)
        MoveTo(lb, i, false, false);
}

// Item text with LBS_USETABSTOPS: each tab moves to the next stop (dialog units of the font).
void TabbedText(const ListBox* lb, HDC dc, int x, int y, const std::string& text)
{
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    int unit = std::max<int>(1, tm.tmAveCharWidth);
    auto stopAfter = [&](int offset)
    {
        // A single stop repeats at its multiples and several are taken in order; past the last of
        // several, or with none, the step is 32 units. A unit is a quarter of the average
        // character width, so with 6-pixel characters 32 units are 48 pixels.
        std::vector<int> stops = lb->tabStops;
        int step = stops.size() == 1 ? stops[0] : 32;
        if (stops.size() > 1)
            for (int stop : stops)
            {
                int px = stop * unit / 4;
                if (px > offset)
                    return px;
            }
        int px = std::max(1, step * unit / 4);
        // Goes strictly past the offset: with a step of 48, text ending at 50 continues at 96, and
        // so does text ending at 48.
        return (offset / px + 1) * px;
    };
    int offset = 0;
    size_t start = 0;
    // The equal case is a text that ends in a tab: the last pass draws an empty piece, finds no
    // tab and ends the loop.
    while (start <= text.size())
    {
        size_t tab = text.find('\t', start);
        size_t end = tab == std::string::npos ? text.size() : tab;
        TextOutA(dc, x + offset, y, text.c_str() + start, static_cast<int>(end - start));
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str() + start, static_cast<int>(end - start), &size);
        offset += size.cx;
        if (tab == std::string::npos)
            break;
        offset = stopAfter(offset);
        start = tab + 1;
    }
}

void DrawItem(ListBox* lb, HDC dc, int i, const RECT& rc, UINT action)
{
    bool enabled = IsWindowEnabled(lb->hwnd);
    bool selected = IsSelected(lb, i);
    bool focus = lb->focused && lb->caret == i;
    if (OwnerDraw(lb))
    {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTBOX;
        dis.CtlID = static_cast<UINT>(CtlId(lb));
        dis.itemID = static_cast<UINT>(i);
        dis.itemAction = action;
        dis.itemState =
            (selected ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
        dis.hwndItem = lb->hwnd;
        dis.hDC = dc;
        dis.rcItem = rc;
        // A list without data has a count of valid items but no entries to read, so 0 goes out.
        dis.itemData = Valid(lb, i) && !lb->nodata ? lb->items[i].data : 0;
        SendMessageA(lb->owner, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    if (selected)
    {
        // Unselected items need no fill of their own, since Paint has already covered the client
        // area.
        FillRect(dc, &rc, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    else
        SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    const std::string& text = lb->items[i].text;
    // A long name stops at its column instead of running over the next one.
    const int saved = MultiColumn(lb) ? SaveDC(dc) : 0;
    if (saved)
        IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    if (Style(lb) & LBS_USETABSTOPS)
        TabbedText(lb, dc, rc.left + 2, rc.top, text);
    else
        TextOutA(dc, rc.left + 2, rc.top, text.c_str(), static_cast<int>(text.size()));
    if (saved)
        RestoreDC(dc, saved);
    if (focus)
        DrawFocusRect(dc, &rc);
}

void Paint(ListBox* lb)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(lb->hwnd, &ps);
    HGDIOBJ oldFont = SelectObject(dc, lb->font ? lb->font : GetStockObject(DEFAULT_GUI_FONT));
    // The owner may supply the background brush; without a reply the window colour is used. A text
    // colour it sets in the DC is replaced by DrawItem where the control draws the items itself.
    auto brush = reinterpret_cast<HBRUSH>(SendMessageA(
        lb->owner, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(lb->hwnd)));
    if (!brush)
        brush = GetSysColorBrush(COLOR_WINDOW);
    RECT client = Client(lb);
    FillRect(dc, &client, brush);
    SetBkMode(dc, TRANSPARENT);
    // The count is read again on each pass because the owner may alter the list while it draws an
    // item.
    for (int i = lb->top; i < Count(lb); ++i)
    {
        RECT rc;
        ItemRect(lb, i, rc);
        // A single column ends at the bottom edge and multiple columns at the right edge, so items
        // past the view cost nothing.
        if (rc.top >= client.bottom || rc.left >= client.right)
            break;
        DrawItem(lb, dc, i, rc, ODA_DRAWENTIRE);
    }
    SelectObject(dc, oldFont);
    EndPaint(lb->hwnd, &ps);
}

// Differs from MoveTo in that Ctrl toggles the item in an extended list and a plain
// multiple-selection list toggles on each click. A click beside the items changes nothing.
void Click(ListBox* lb, POINT pt, WPARAM keys)
{
    bool outside = false;
    int i = ItemAt(lb, pt, outside);
    if (Count(lb) == 0 || outside)
        return;
    bool shift = (keys & MK_SHIFT) != 0;
    bool ctrl = (keys & MK_CONTROL) != 0;
    bool changed = false;
    if (Style(lb) & LBS_NOSEL)
        SetCaret(lb, i);
    else if (!Multi(lb))
        changed = SetSingle(lb, i);
    else if (Extended(lb))
    {
        if (shift)
        {
            int anchor = Valid(lb, lb->anchor) ? lb->anchor : i;
            changed = ctrl ? SelectRange(lb, std::min(anchor, i), std::max(anchor, i), true)
                           : SelectOnly(lb, std::min(anchor, i), std::max(anchor, i));
        }
        else if (ctrl)
        {
            Toggle(lb, i);
            changed = true;
            lb->anchor = i;
        }
        else
        {
            changed = SelectOnly(lb, i, i);
            lb->anchor = i;
        }
        SetCaret(lb, i);
    }
    else
    {
        Toggle(lb, i);
        changed = true;
        SetCaret(lb, i);
    }
    EnsureVisible(lb, i);
    if (changed)
        Notify(lb, LBN_SELCHANGE);
}

// Dragging with the button down extends the selection (extended lists) or moves it (single).
void Drag(ListBox* lb, POINT pt)
{
    bool outside = false;
    int i = ItemAt(lb, pt, outside);
    // A plain multiple-selection list toggles on the click itself; moving on with the button down
    // must not change further items.
    if (Count(lb) == 0 || (Multi(lb) && !Extended(lb)) || (Style(lb) & LBS_NOSEL))
        return;
    // The list of a combo box keeps its choice while the pointer is off the items. Other lists go
    // on to the nearest item, which is how dragging scrolls them.
    if (lb->comboList && outside)
        return;
    bool changed = false;
    if (!Multi(lb))
        changed = SetSingle(lb, i);
    else
    {
        int anchor = Valid(lb, lb->anchor) ? lb->anchor : i;
        changed = SelectOnly(lb, std::min(anchor, i), std::max(anchor, i));
        SetCaret(lb, i);
    }
    EnsureVisible(lb, i);
    // A dropped combo list follows the pointer quietly: its combo box reports the choice on the click.
    if (changed && (lb->tracking || !lb->comboList))
        Notify(lb, LBN_SELCHANGE);
}

void KeyDown(ListBox* lb, WPARAM vk)
{
    HWND hwnd = lb->hwnd;
    if (Style(lb) & LBS_WANTKEYBOARDINPUT)
    {
        // The owner may take the key over: -2 says it did everything itself, 0 or more names the
        // item to move to, and any other reply leads to the usual handling below.
        LRESULT r =
            SendMessageA(lb->owner, WM_VKEYTOITEM, MAKEWPARAM(vk, lb->caret), reinterpret_cast<LPARAM>(hwnd));
        if (!Alive(hwnd, lb) || r == -2)
            return;
        if (r >= 0)
        {
            MoveTo(lb, static_cast<int>(r), false, false);
            return;
        }
    }
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    int caret = lb->caret;
    int page = PageSize(lb, std::max(lb->top, 0));
    if (MultiColumn(lb))
    {
        // Left and right step by a column, the page keys by the columns in view.
        int rows = Rows(lb);
        int from = std::max(caret, 0);
        switch (vk)
        {
        case VK_LEFT:
            if (from >= rows)
                MoveTo(lb, from - rows, shift, ctrl);
            return;
        case VK_RIGHT:
            // A step into a shorter last column lands on its last item: with 25 items in rows of
            // 10, 18 + 10 is cut to 24. In the last column the key does nothing.
            if (from / rows < Columns(lb) - 1)
                MoveTo(lb, std::min(from + rows, Count(lb) - 1), shift, ctrl);
            return;
        case VK_PRIOR:
            MoveTo(lb, from - page, shift, ctrl);
            return;
        case VK_NEXT:
            MoveTo(lb, from + page, shift, ctrl);
            return;
        // Up, Down, Home, End and Space work alike in both layouts and go on to the switch below.
        default:
            break;
        }
    }
    switch (vk)
    {
    case VK_UP:
        // Without a caret Up goes to the first item; for Down -1 + 1 gives the same. MoveTo cuts
        // steps past either end.
        MoveTo(lb, caret < 0 ? 0 : caret - 1, shift, ctrl);
        break;
    case VK_DOWN:
        MoveTo(lb, caret + 1, shift, ctrl);
        break;
    case VK_PRIOR:
        MoveTo(lb, caret - page + 1, shift, ctrl);
        break;
    case VK_NEXT:
        // One less than a page, so the old edge item stays in view: with five items in view and
        // the caret on 0, Page Down goes to 4 and then to 8.
        MoveTo(lb, std::max(caret, 0) + page - 1, shift, ctrl);
        break;
    case VK_HOME:
        MoveTo(lb, 0, shift, ctrl);
        break;
    case VK_END:
        MoveTo(lb, Count(lb) - 1, shift, ctrl);
        break;
    case VK_SPACE:
        // Space toggles in a plain multiple-selection list and needs Ctrl in an extended one. A
        // single-selection list selects by moving the caret and ignores it.
        if (Multi(lb) && Valid(lb, caret) && (!Extended(lb) || ctrl))
        {
            Toggle(lb, caret);
            lb->anchor = caret;
            Notify(lb, LBN_SELCHANGE);
        }
        break;
    default:
        break;
    }
}

void Char(ListBox* lb, WPARAM ch)
{
    HWND hwnd = lb->hwnd;
    // Without strings there is no text to search, so the owner translates the character: 0 or more
    // is the item to move to, and other replies do nothing further.
    if ((Style(lb) & LBS_WANTKEYBOARDINPUT) && !HasStrings(lb))
    {
        LRESULT r =
            SendMessageA(lb->owner, WM_CHARTOITEM, MAKEWPARAM(ch, lb->caret), reinterpret_cast<LPARAM>(hwnd));
        if (!Alive(hwnd, lb) || r == -2)
            return;
        if (r >= 0)
            MoveTo(lb, static_cast<int>(r), false, false);
        return;
    }
    // Control characters do not count as typing, and in multiple-selection lists the space is kept
    // for toggling in KeyDown.
    if (!HasStrings(lb) || ch < 0x20 || (ch == ' ' && Multi(lb)))
        return;
    TypeAhead(lb, static_cast<char>(ch));
}

void Scroll(ListBox* lb, WPARAM wParam)
{
    const int page = PageSize(lb, lb->top);
    const int thumb = HIWORD(wParam);
    // SetTop cuts the target to MaxTop, so the full count can be passed here. An empty result
    // leaves the position alone.
    if (const std::optional<int> to =
            ScrollTarget(LOWORD(wParam), lb->top, {1, page, thumb, thumb, Count(lb)}))
        SetTop(lb, *to);
}

// Multi-column lists scroll sideways by whole columns.
void ColumnScroll(ListBox* lb, WPARAM wParam)
{
    int rows = Rows(lb);
    const int page = rows * ColumnsShown(lb);
    // The bar counts columns but the top index counts items: thumb position 3 with 10 rows means
    // item 30. The product is formed in 64 bits and held to the range of an int.
    const auto thumb =
        static_cast<int>(std::min<long long>(static_cast<long long>(HIWORD(wParam)) * rows, 0x7fffffff));
    if (const std::optional<int> to =
            ScrollTarget(LOWORD(wParam), lb->top, {rows, page, thumb, thumb, MaxTop(lb)}))
        SetTop(lb, *to);
}

void HScroll(ListBox* lb, WPARAM wParam)
{
    if (MultiColumn(lb))
    {
        ColumnScroll(lb, wParam);
        return;
    }
    int width = Client(lb).right;
    int maxOffset = std::max(0, lb->extent - width);
    const int thumb = HIWORD(wParam);
    // Held to the range whatever the scroll code gave. An extent of 300 in a width of 100 ends at
    // offset 200; an extent that fits leaves 0.
    const int x = std::clamp(
        ScrollTarget(LOWORD(wParam), lb->xOffset, {8, width, thumb, thumb, maxOffset}).value_or(lb->xOffset),
        0, maxOffset);
    if (x != lb->xOffset)
    {
        lb->xOffset = x;
        InvalidateRect(lb->hwnd, nullptr, TRUE);
    }
}

LRESULT GetText(const ListBox* lb, int i, LPARAM lParam)
{
    if (!Valid(lb, i) || !lParam || lb->nodata)
        return LB_ERR;
    if (!HasStrings(lb))
    {
        // The buffer receives the value itself; memcpy asks no alignment of the caller's pointer.
        std::memcpy(reinterpret_cast<void*>(lParam), &lb->items[i].data, sizeof(ULONG_PTR));
        return sizeof(ULONG_PTR);
    }
    // The caller's buffer holds LB_GETTEXTLEN + 1 characters: exactly that much is written.
    const std::string& s = lb->items[i].text;
    std::memcpy(reinterpret_cast<char*>(lParam), s.c_str(), s.size() + 1);
    return static_cast<LRESULT>(s.size());
}

// Lists without data hold a count only; every other list refuses it.
LRESULT SetCount(ListBox* lb, WPARAM count)
{
    if (!lb->nodata)
        return LB_ERR;
    // Bounded so that an index plus a page of items stays an int.
    if (count > 0x3fffffff)
        return LB_ERRSPACE;
    int n = static_cast<int>(count);
    lb->nodataCount = n;
    // Marks at or beyond the new count are dropped, so those items do not come back selected when
    // the count grows again.
    lb->marks.Set(n, 0x7fffffff, false);
    for (int* v : {&lb->selected, &lb->caret, &lb->anchor})
        if (*v >= n)
            *v = -1;
    lb->top = std::min(lb->top, MaxTop(lb));
    InvalidateRect(lb->hwnd, nullptr, TRUE);
    return LB_OKAY;
}

// Adds the names a folder listing gives; the index of the last one added.
LRESULT AddDirectory(ListBox* lb, UINT flags, const char* path)
{
    if (lb->nodata || !HasStrings(lb))
        return LB_ERR;
    std::vector<std::string> names;
    if (!ListDirectory(path, flags, names))
        return LB_ERR;
    HWND hwnd = lb->hwnd;
    const bool sort = (Style(lb) & LBS_SORT) != 0;
    LRESULT last = LB_ERR;
    for (const std::string& name : names)
    {
        LRESULT at = Insert(lb, -1, reinterpret_cast<LPARAM>(name.c_str()), sort);
        // Insert may send messages to the owner, so the list is tested before its result is used.
        if (!Alive(hwnd, lb))
            return LB_ERR;
        if (at < 0)
            return LB_ERRSPACE;
        // With LBS_SORT this is where the last name landed, which need not be the end of the list.
        last = at;
    }
    return last;
}

LRESULT ListMessage(ListBox* lb, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = lb->hwnd;
    // Read as signed, so that -1 keeps its meaning of the end of the list or no item.
    int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (msg)
    {
    case LB_ADDSTRING:
        return Insert(lb, -1, lParam, (Style(lb) & LBS_SORT) != 0);
    case LB_INSERTSTRING:
        // An explicit position is kept even in a list with LBS_SORT.
        return Insert(lb, index, lParam, false);
    case LB_DELETESTRING:
        return Delete(lb, index);
    case LB_RESETCONTENT:
        Reset(lb);
        return LB_OKAY;
    case LB_GETCOUNT:
        return Count(lb);
    case LB_GETTEXT:
        return GetText(lb, index, lParam);
    case LB_GETTEXTLEN:
        if (!Valid(lb, index) || lb->nodata)
            return LB_ERR;
        return HasStrings(lb) ? static_cast<LRESULT>(lb->items[index].text.size()) : sizeof(ULONG_PTR);
    case LB_SETCURSEL:
        if (Multi(lb))
            return LB_ERR;
        // An index out of range, such as -1, clears the selection and still answers LB_ERR.
        SetSingle(lb, index);
        EnsureVisible(lb, index);
        return Valid(lb, index) ? index : LB_ERR;
    case LB_GETCURSEL:
        if (Multi(lb))
            return Valid(lb, lb->caret) ? lb->caret : LB_ERR;
        return lb->selected;
    case LB_SETSEL:
    {
        if (!Multi(lb))
            return LB_ERR;
        int i = static_cast<int>(lParam);
        // -1 addresses the whole list and leaves caret and anchor where they are; a single item
        // takes both with it.
        if (i == -1)
            SelectRange(lb, 0, Count(lb) - 1, wParam != 0);
        else if (!Valid(lb, i))
            return LB_ERR;
        else
        {
            SelectRange(lb, i, i, wParam != 0);
            SetCaret(lb, i);
            lb->anchor = i;
        }
        return LB_OKAY;
    }
    case LB_GETSEL:
        return Valid(lb, index) ? (IsSelected(lb, index) ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT:
    {
        if (!Multi(lb))
            return LB_ERR;
        if (lb->nodata)
            return static_cast<LRESULT>(lb->marks.Count());
        return std::count_if(lb->items.begin(), lb->items.end(), [](const Item& it) { return it.selected; });
    }
    case LB_GETSELITEMS:
    {
        if (!Multi(lb) || !lParam)
            return LB_ERR;
        int* out = reinterpret_cast<int*>(lParam);
        int room = static_cast<int>(std::min<WPARAM>(wParam, 0x7fffffff));
        if (lb->nodata)
            return lb->marks.Collect(out, room);
        // The caller's array has wParam entries; selected items beyond that are neither written
        // nor counted.
        int n = 0;
        for (int i = 0; i < Count(lb) && n < room; ++i)
            if (lb->items[i].selected)
                out[n++] = i;
        return n;
    }
    case LB_SELITEMRANGE:
        if (!Multi(lb))
            return LB_ERR;
        // Both ends are 16-bit values here and may come in either order.
        SelectRange(lb, std::min(LOWORD(lParam), HIWORD(lParam)), std::max(LOWORD(lParam), HIWORD(lParam)),
                    wParam != 0);
        return LB_OKAY;
    case LB_SELITEMRANGEEX:
    {
        if (!Multi(lb))
            return LB_ERR;
        // Here the order of the ends is the command: 3 and 7 select items 3 to 7, while 7 and 3
        // deselect the same items.
        int first = index;
        int last = static_cast<int>(lParam);
        if (first <= last)
            SelectRange(lb, first, last, true);
        else
            SelectRange(lb, last, first, false);
        return LB_OKAY;
    }
    case LB_SELECTSTRING:
    {
        int i = Find(lb, index, lParam, false);
        if (i == LB_ERR)
            return LB_ERR;
        // In a multiple-selection list the match is added to the selection, otherwise it replaces
        // it.
        if (Multi(lb))
            SelectRange(lb, i, i, true);
        else
            SetSingle(lb, i);
        SetCaret(lb, i);
        EnsureVisible(lb, i);
        return i;
    }
    case LB_FINDSTRING:
        return Find(lb, index, lParam, false);
    case LB_FINDSTRINGEXACT:
        return Find(lb, index, lParam, true);
    case LB_SETITEMDATA:
        if (!Valid(lb, index) || lb->nodata)
            return LB_ERR;
        lb->items[index].data = static_cast<ULONG_PTR>(lParam);
        return LB_OKAY;
    case LB_GETITEMDATA:
        if (lb->nodata)
            return Valid(lb, index) ? 0 : LB_ERR;
        return Valid(lb, index) ? static_cast<LRESULT>(lb->items[index].data) : LB_ERR;
    case LB_SETITEMHEIGHT:
    {
        int h = LOWORD(lParam);
        if (h < 1 || h > 255)
            return LB_ERR;
        if (Variable(lb))
        {
            // The index matters for variable lists; in others it is ignored and the height applies
            // to the whole list.
            if (!Valid(lb, index))
                return LB_ERR;
            lb->items[index].height = h;
        }
        else
            lb->itemHeight = h;
        InvalidateRect(hwnd, nullptr, TRUE);
        return LB_OKAY;
    }
    case LB_GETITEMHEIGHT:
        // An empty variable list answers with the common height instead of an error.
        if (Variable(lb) && Count(lb) > 0 && !Valid(lb, index))
            return LB_ERR;
        return ItemHeight(lb, index);
    case LB_SETTOPINDEX:
        if (!Valid(lb, index) && !(index == 0 && Count(lb) == 0))
            return LB_ERR;
        SetTop(lb, index);
        return LB_OKAY;
    case LB_GETTOPINDEX:
        return lb->top;
    case LB_SETHORIZONTALEXTENT:
        lb->extent = static_cast<int>(std::min<WPARAM>(wParam, 0x7fff));
        // A smaller extent can pull the offset back: with a client width of 100 and an extent cut
        // to 150, an offset of 200 becomes 50.
        lb->xOffset = std::min(lb->xOffset, std::max(0, lb->extent - Client(lb).right));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return lb->extent;
    case LB_GETITEMRECT:
    {
        RECT rc;
        if (!lParam || !ItemRect(lb, index, rc))
            return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = rc;
        return 1;
    }
    case LB_ITEMFROMPOINT:
    {
        bool outside = false;
        int i = ItemAt(lb, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, outside);
        return MAKELONG(i, outside ? 1 : 0);
    }
    case LB_SETCARETINDEX:
        if (!Valid(lb, index))
            return LB_ERR;
        SetCaret(lb, index);
        // A non-zero lParam moves the caret without scrolling to it.
        if (!lParam)
            EnsureVisible(lb, index);
        return LB_OKAY;
    case LB_GETCARETINDEX:
        return lb->caret;
    case LB_SETANCHORINDEX:
        if (!Valid(lb, index))
            return LB_ERR;
        lb->anchor = index;
        return LB_OKAY;
    case LB_GETANCHORINDEX:
        return lb->anchor;
    case LB_SETTABSTOPS:
    {
        if (!(Style(lb) & LBS_USETABSTOPS))
            return FALSE;
        if (wParam && !lParam)
            return FALSE;
        const int* stops = reinterpret_cast<const int*>(lParam);
        // At most 256 stops are kept. A count of 0 may come with a null pointer and returns the
        // list to stops at every 32 units.
        size_t n = std::min<WPARAM>(wParam, 256);
        lb->tabStops.assign(stops, stops + n);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case LB_SETCOUNT:
        return SetCount(lb, index);
    case LB_SETCOLUMNWIDTH:
        lb->columnWidth = static_cast<int>(std::clamp<WPARAM>(wParam, 1, 0x7fff));
        // Narrower columns let more of them show, which lowers the highest top.
        lb->top = std::min(lb->top, MaxTop(lb));
        InvalidateRect(hwnd, nullptr, TRUE);
        return LB_OKAY;
    case LB_DIR:
        return AddDirectory(lb, static_cast<UINT>(wParam), reinterpret_cast<const char*>(lParam));
    case LB_INITSTORAGE:
        if (lb->nodata)
            return Count(lb); // nothing is kept per item
        // Just a hint, held to 65536 entries so that a huge request does not allocate for it; the
        // list can still grow beyond that.
        lb->items.reserve(std::min<size_t>(lb->items.size() + wParam, 1u << 16));
        return Count(lb);
    default:
        return LB_ERR;
    }
}

// The vertical bar in items: range over the list, a page of what fits, the position the top index.
// Shown only while some item is out of view (disabled instead with LBS_DISABLENOSCROLL).
void SyncScrollBar(ListBox* lb)
{
    const bool columns = MultiColumn(lb);
    // A window created without the bar stays without one. The syncing test stops the nested call
    // that comes when SetScrollInfo resizes the window and its messages pass through ListBoxProc.
    if (!(columns ? lb->hscroll : lb->vscroll) || lb->syncing)
        return;
    // A multi-column list's bar counts columns: range over them, a page of those in view.
    const int count = columns ? Columns(lb) : Count(lb);
    // Taken from MaxTop so that the bar ends there: 100 items with a MaxTop of 90 give a page of
    // 10 and a range of 0 to 99, and the last thumb position is 99 - 10 + 1 = 90.
    const int page = columns ? std::min(count, ColumnsShown(lb)) : std::max(0, count - MaxTop(lb));
    const int pos = columns ? lb->top / Rows(lb) : lb->top;
    // This runs after nearly every message, so the bar is touched only when one of the three
    // values differs from what it last showed.
    if (lb->barState[0] == count && lb->barState[1] == page && lb->barState[2] == pos)
        return;
    lb->barState[0] = count;
    lb->barState[1] = page;
    lb->barState[2] = pos;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((Style(lb) & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
    si.nMin = 0;
    si.nMax = std::max(0, count - 1);
    si.nPage = static_cast<UINT>(page);
    si.nPos = pos;
    lb->syncing = true;
    SetScrollInfo(lb->hwnd, columns ? SB_HORZ : SB_VERT, &si, TRUE);
    lb->syncing = false;
}

LRESULT ListBoxMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The state is looked up again afterwards, as handling the message may have destroyed the
    // window.
    const LRESULT result = ListBoxMessage(hwnd, msg, wParam, lParam);
    // Any message may change the count, the top index, the item height or the size: the bar follows.
    if (msg != WM_NCDESTROY && msg != WM_PAINT && msg != WM_NCPAINT && IsWindow(hwnd))
        if (ListBox* lb = Get(hwnd))
            SyncScrollBar(lb);
    return result;
}

LRESULT ListBoxMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ListBox* lb = Get(hwnd);
    if (msg == WM_NCCREATE)
    {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        lb = new ListBox;
        lb->hwnd = hwnd;
        char cls[16] = {};
        GetClassNameA(hwnd, cls, sizeof cls);
        lb->comboList = strcasecmp(cls, "ComboLBox") == 0;
        lb->owner =
            lb->comboList && cs->lpCreateParams ? static_cast<HWND>(cs->lpCreateParams) : cs->hwndParent;
        lb->vscroll = (cs->style & WS_VSCROLL) != 0;
        lb->hscroll = (cs->style & WS_HSCROLL) != 0;
        // Only a fixed owner-drawn list without strings can go without data.
        lb->nodata = (cs->style & LBS_NODATA) && (cs->style & LBS_OWNERDRAWFIXED) &&
                     !(cs->style & (LBS_HASSTRINGS | LBS_SORT | LBS_OWNERDRAWVARIABLE));
        AttachControlState(hwnd, lb);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // Messages that arrive before WM_NCCREATE find no state yet.
    if (!lb)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (msg >= LB_ADDSTRING && msg <= LB_ITEMFROMPOINT)
        return ListMessage(lb, msg, wParam, lParam);
    switch (msg)
    {
    case WM_CREATE:
        // Comes first because MeasureFixed offers this height to the owner, and columnWidth has to
        // be known as well.
        FontHeight(lb);
        MeasureFixed(lb);
        if (Alive(hwnd, lb))
            FitIntegral(lb);
        return 0;
    case WM_WINDOWPOSCHANGING:
        IntegralHeight(lb, reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_NCDESTROY:
        // The owner gets its WM_DELETEITEM messages before the state is released.
        if (!lb->items.empty())
            Reset(lb);
        FreeControlState(hwnd, lb);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_STYLECHANGED:
        // Owner-draw styles may be given after creation: the owner measures again.
        MeasureFixed(lb);
        // A height of 0 marks items added before the list became variable; just those are
        // measured. The size is tested again because the owner may remove items meanwhile.
        for (size_t i = 0; Variable(lb) && i < lb->items.size(); ++i)
            if (lb->items[i].height == 0)
            {
                int h = MeasureItem(lb, static_cast<int>(i), lb->items[i].data);
                if (!Alive(hwnd, lb))
                    return 0;
                if (i < lb->items.size())
                    lb->items[i].height = h;
            }
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_PAINT:
        Paint(lb);
        return 0;
    case WM_ERASEBKGND:
        return 1; // painting fills the whole client area
    case WM_SIZE:
        lb->top = std::min(lb->top, MaxTop(lb));
        // A new height changes the rows per column, so the old top may fall in the middle of a
        // column.
        if (MultiColumn(lb))
            lb->top -= lb->top % Rows(lb);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        lb->font = reinterpret_cast<HFONT>(wParam);
        // Owner-draw lists keep the height their owner gave.
        if (!OwnerDraw(lb))
        {
            FontHeight(lb);
            FitIntegral(lb);
        }
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(lb->font);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        lb->focused = true;
        InvalidateItem(lb, lb->caret);
        Notify(lb, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        lb->focused = false;
        InvalidateItem(lb, lb->caret);
        Notify(lb, LBN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
        KeyDown(lb, wParam);
        return 0;
    case WM_CHAR:
        Char(lb, wParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (lb->comboList)
        {
            RECT client = Client(lb);
            if (!PtInRect(&client, pt))
            {
                // A click outside the dropped list closes it without choosing.
                SendMessageA(lb->owner, kComboListDone, FALSE, 0);
                return 0;
            }
            // The list of a simple combo box is a child: its combo box takes the focus.
            if (!(Style(lb) & WS_POPUP) && GetFocus() != lb->owner && !IsChild(lb->owner, GetFocus()))
            {
                SetFocus(lb->owner);
                if (!Alive(hwnd, lb))
                    return 0;
            }
        }
        else if (GetFocus() != hwnd)
        {
            SetFocus(hwnd);
            if (!Alive(hwnd, lb))
                return 0;
        }
        // The capture keeps mouse moves and the button release coming here when the pointer leaves
        // the list.
        lb->tracking = true;
        SetCapture(hwnd);
        Click(lb, pt, wParam);
        // Click may have notified an owner that destroyed the list.
        if (msg == WM_LBUTTONDBLCLK && Alive(hwnd, lb) && !lb->comboList)
            Notify(lb, LBN_DBLCLK);
        return 0;
    }
    case WM_MOUSEMOVE:
        // A dropped combo list follows the pointer while it holds the mouse.
        if (lb->tracking || (lb->comboList && GetCapture() == hwnd))
            Drag(lb, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONUP:
    {
        lb->tracking = false;
        // A dropped list reports the choice on the release, inside its client area, and does not
        // give up the capture here. The list of a simple combo box goes on below like an ordinary
        // one.
        if (lb->comboList && (Style(lb) & WS_POPUP))
        {
            RECT client = Client(lb);
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (PtInRect(&client, pt))
                SendMessageA(lb->owner, kComboListDone, TRUE, 0);
            return 0;
        }
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    }
    case WM_CAPTURECHANGED:
        lb->tracking = false;
        return 0;
    case WM_MOUSEWHEEL:
        // A wheel notch of 120 moves the top up by 3 items, or by one whole column; a negative
        // delta moves it down. SetTop cuts the result.
        SetTop(lb, lb->top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * (MultiColumn(lb) ? Rows(lb) : 3));
        return 0;
    case WM_VSCROLL:
        Scroll(lb, wParam);
        return 0;
    case WM_HSCROLL:
        HScroll(lb, wParam);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

bool RegisterListBoxClass()
{
    // The static runs the registration once; later calls return the first result.
    static const bool done = RegisterControlClass("ListBox", ListBoxProc, CS_DBLCLKS);
    return done;
}

bool RegisterComboListClass()
{
    // Shares ListBoxProc, where WM_NCCREATE tells the two classes apart by name. CS_SAVEBITS keeps
    // what the short-lived popup covers, so it can be put back without a repaint.
    static const bool done = RegisterControlClass("ComboLBox", ListBoxProc, CS_DBLCLKS | CS_SAVEBITS);
    return done;
}

} // namespace win32::controls
