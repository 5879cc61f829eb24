// Where the list view's items lie in each view, what a point hits, and scrolling. Every view is a
// grid of equal cells, so finding an item from a point or the shown items takes no walk over them.
#include "controls/fontmetrics.h"
#include "controls/listviewimpl.h"
#include "controls/scrollcode.h"
#include "windows.h"

#include <algorithm>

namespace win32::controls::list
{

namespace
{

constexpr int kListWidth = 140; // list and small icon cells when no width was set

// Without an image list the size is 0 by 0, so the layout code needs no separate case for a
// missing list.
SIZE IconSize(HIMAGELIST list)
{
    int cx = 0;
    int cy = 0;
    if (list)
        ImageList_GetIconSize(list, &cx, &cy);
    return SIZE{cx, cy};
}

int TextHeight(ListView* lv)
{
    // Measured once and kept; a value of 0 or less means not measured yet. The minimum of 1 below
    // makes sure that a stored height counts as measured.
    if (lv->textHeight > 0)
        return lv->textHeight;
    const TEXTMETRICA tm = FontMetricsOn(lv->hwnd, lv->font);
    lv->textHeight = std::max(1, int(tm.tmHeight));
    return lv->textHeight;
}

RECT Client(ListView* lv)
{
    RECT rc{};
    GetClientRect(lv->hwnd, &rc);
    return rc;
}

// An arrangement set in lv->arrange outranks the alignment bits of the window style.
bool AlignLeft(ListView* lv)
{
    if (lv->arrange == LVA_ALIGNLEFT)
        return true;
    if (lv->arrange == LVA_ALIGNTOP)
        return false;
    return (Style(lv) & LVS_ALIGNMASK) == LVS_ALIGNLEFT;
}

// The grid of the icon, small icon and list views: the cell of an item and the scroll origin.
struct Grid
{
    SIZE cell;
    int per;          // cells along the line that fills first
    bool columnMajor; // lines are columns (list view, icons aligned left)
};

// Computed afresh on each call, because the number of cells in a line follows the client size.
// Only whole cells count, but at least one: a client 500 wide holds 6 cells of 75, and 50 pixels
// stay free.
Grid GridOf(ListView* lv)
{
    Grid g{};
    g.cell = CellSize(lv);
    const RECT rc = Client(lv);
    const int view = View(lv);
    g.columnMajor = view == LV_VIEW_LIST || AlignLeft(lv);
    if (g.columnMajor)
        g.per = std::max(1, int(rc.bottom) / std::max(1, int(g.cell.cy)));
    else
        g.per = std::max(1, int(rc.right) / std::max(1, int(g.cell.cx)));
    return g;
}

// The scroll origin of the grid views in pixels.
POINT Origin(ListView* lv)
{
    // In the list view hpos counts columns and not pixels: 2 columns of 140 give an origin of 280.
    // The icon views keep pixels in both values.
    if (View(lv) == LV_VIEW_LIST)
        return POINT{lv->hpos * CellSize(lv).cx, 0};
    return POINT{lv->hpos, lv->vpos};
}

// The content's size in pixels (grid views) or rows and pixels (report).
SIZE Extent(ListView* lv)
{
    // Both values are pixels here: 100 rows of 17 are 1700 high. The header is not included.
    if (View(lv) == LV_VIEW_DETAILS)
        return SIZE{TotalWidth(lv), lv->count * RowHeight(lv)};
    const Grid g = GridOf(lv);
    // Rounded up so that a partly filled line counts: 10 items at 4 to a line take 3 lines.
    const int lines = (lv->count + g.per - 1) / g.per;
    if (g.columnMajor)
        return SIZE{lines * g.cell.cx, std::min(lv->count, g.per) * g.cell.cy};
    return SIZE{std::min(lv->count, g.per) * g.cell.cx, lines * g.cell.cy};
}

int MaxTop(ListView* lv)
{
    // The last position that still fills the page: 100 rows with 20 on a page stop at 80.
    const int page = PageCount(lv);
    return std::max(0, lv->count - page);
}

} // namespace

int RowHeight(ListView* lv)
{
    if (lv->ownerRowHeight > 0 && View(lv) == LV_VIEW_DETAILS)
        return lv->ownerRowHeight;
    // The tallest part decides: text of 13 needs 16 and small icons of 16 need 17, so the row is
    // 17. As the text height is at least 1, the result is at least 4 and callers can divide by it.
    const int text = TextHeight(lv) + 3;
    const SIZE small = IconSize(lv->small);
    const SIZE state = IconSize(lv->state);
    return std::max({text, int(small.cy) + 1, int(state.cy) + 1});
}

int HeaderHeight(ListView* lv)
{
    if (View(lv) != LV_VIEW_DETAILS || !lv->header || (Style(lv) & LVS_NOCOLUMNHEADER))
        return 0;
    // A negative value means unknown. LayoutHeader sets it to -1, and the next call here asks the
    // header control again.
    if (lv->headerHeight >= 0)
        return lv->headerHeight;
    RECT rc = Client(lv);
    // HDM_LAYOUT only fills in the position the header would take in the rectangle. Nothing moves
    // here, and just the height is used.
    WINDOWPOS wp{};
    HDLAYOUT layout{&rc, &wp};
    SendMessageA(lv->header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    lv->headerHeight = wp.cy;
    return wp.cy;
}

SIZE CellSize(ListView* lv)
{
    const int view = View(lv);
    if (view == LV_VIEW_ICON)
    {
        const SIZE icon = IconSize(lv->normal);
        // A spacing that was set wins over the computed one. Otherwise icons of 32 and text of 13
        // give a cell of 75 by 72: max(75, 48) wide, and 32 + 26 + 14 high, with room for two
        // lines of label.
        const int cx = lv->spacing.cx > 0 ? lv->spacing.cx : std::max(75, int(icon.cx) + 16);
        const int cy =
            lv->spacing.cy > 0 ? lv->spacing.cy : std::max(32, int(icon.cy)) + 2 * TextHeight(lv) + 14;
        return SIZE{cx, cy};
    }
    const int width = lv->listWidth > 0 ? lv->listWidth : kListWidth;
    return SIZE{width, RowHeight(lv)};
}

RECT ViewRect(ListView* lv)
{
    const SIZE extent = Extent(lv);
    // The report view keeps its vertical position in rows, so it is turned into pixels here. The
    // result is in client coordinates: content 400 wide scrolled by 50 reaches from -50 to 350.
    const POINT o = View(lv) == LV_VIEW_DETAILS ? POINT{lv->hpos, lv->top * RowHeight(lv)} : Origin(lv);
    return RECT{-o.x, -o.y, extent.cx - o.x, extent.cy - o.y};
}

std::vector<int> ColumnOrder(ListView* lv)
{
    std::vector<int> order(lv->columns.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    if (lv->header && !order.empty())
    {
        // Starts out as -1, so a place the header does not fill fails the check below.
        std::vector<int> fromHeader(order.size(), -1);
        if (SendMessageA(lv->header, HDM_GETORDERARRAY, fromHeader.size(),
                         reinterpret_cast<LPARAM>(fromHeader.data())))
        {
            // The header's order is used only when it names each column exactly once; {0, 0, 2} is
            // turned down and the columns stay in index order. Callers use the entries as indexes
            // into the columns without testing them.
            std::vector<bool> seen(order.size(), false);
            bool ok = true;
            for (int i : fromHeader)
            {
                if (i < 0 || i >= int(order.size()) || seen[size_t(i)])
                    ok = false;
                else
                    seen[size_t(i)] = true;
            }
            if (ok)
                order = fromHeader;
        }
    }
    return order;
}

int TotalWidth(ListView* lv)
{
    int width = 0;
    for (const Column& c : lv->columns)
        width += c.width;
    return width;
}

// Adds up the widths of the columns displayed before this one: with the order 2, 0, 1 and column 2
// being 30 wide, column 0 starts at 30 less hpos. An unknown column gives the right edge of the
// last one.
int ColumnX(ListView* lv, int column)
{
    int x = -lv->hpos;
    for (int i : ColumnOrder(lv))
    {
        if (i == column)
            return x;
        x += lv->columns[size_t(i)].width;
    }
    return x;
}

RECT ItemBounds(ListView* lv, int index)
{
    if (View(lv) == LV_VIEW_DETAILS)
    {
        const int h = RowHeight(lv);
        // Rows above the top one get a position above the header's lower edge: with top 5, rows of
        // 17 and a header of 20, row 3 lies at 20 - 34 = -14.
        const int y = HeaderHeight(lv) + (index - lv->top) * h;
        return RECT{-lv->hpos, y, -lv->hpos + TotalWidth(lv), y + h};
    }
    const Grid g = GridOf(lv);
    const int line = index / g.per;
    const int at = index % g.per;
    const int col = g.columnMajor ? line : at;
    const int row = g.columnMajor ? at : line;
    const POINT o = Origin(lv);
    const int x = col * g.cell.cx - o.x;
    const int y = row * g.cell.cy - o.y;
    return RECT{x, y, x + g.cell.cx, y + g.cell.cy};
}

Parts PartsOf(ListView* lv, int index, HDC dc)
{
    (void)dc;
    // Parts that are not set stay empty rectangles; HitTest relies on this for the state icon.
    Parts p{};
    p.bounds = ItemBounds(lv, index);
    const int view = View(lv);
    if (view == LV_VIEW_ICON)
    {
        const SIZE icon = IconSize(lv->normal);
        const int iconW = std::max(32, int(icon.cx));
        const int iconH = std::max(32, int(icon.cy));
        const int cx = (p.bounds.left + p.bounds.right) / 2;
        // Centred in the cell with 2 pixels of margin: in a cell from 0 to 75 the centre is 37,
        // and an icon of 32 gets 19 to 55. Adding 1 before halving on the right keeps the last
        // pixel of an odd width.
        p.icon = RECT{cx - iconW / 2 - 2, p.bounds.top + 2, cx + (iconW + 1) / 2 + 2,
                      p.bounds.top + 2 + iconH + 4};
        const int lines = (Style(lv) & LVS_NOLABELWRAP) ? 1 : 2;
        p.label = RECT{p.bounds.left + 2, p.icon.bottom, p.bounds.right - 2,
                       p.icon.bottom + lines * TextHeight(lv) + 4};
        // With a small spacing the label may reach below the cell, so the bounds grow to hold it.
        p.bounds.bottom = std::max(p.bounds.bottom, p.label.bottom);
        if (lv->state)
        {
            const SIZE s = IconSize(lv->state);
            p.state = RECT{p.icon.left - s.cx, p.icon.bottom - s.cy, p.icon.left, p.icon.bottom};
        }
        return p;
    }
    int x = p.bounds.left;
    int right = p.bounds.right;
    if (view == LV_VIEW_DETAILS)
    {
        x = ColumnX(lv, 0);
        // In the report view the label ends with column 0, wherever that column is displayed,
        // though the bounds cover the whole row.
        right = x + (lv->columns.empty() ? 0 : lv->columns[0].width);
        // Each indent step is as wide as a small icon but at least 16, so an indent of 2 without
        // an image list moves the contents by 32.
        if (index >= 0 && index < lv->count)
            x += lv->items[size_t(index)].indent * std::max(16, int(IconSize(lv->small).cx));
    }
    x += 2;
    if (lv->state)
    {
        const SIZE s = IconSize(lv->state);
        p.state = RECT{x, p.bounds.top, x + s.cx, p.bounds.bottom};
        x += s.cx;
    }
    const SIZE small = IconSize(lv->small);
    p.icon = RECT{x, p.bounds.top, x + small.cx, p.bounds.bottom};
    x += small.cx;
    // When column 0 is narrower than the indent and icons, x lies beyond its right edge; ordering
    // the two keeps the rectangle from being inverted.
    p.label = RECT{std::min(x, right), p.bounds.top, std::max(x, right), p.bounds.bottom};
    if (view != LV_VIEW_DETAILS)
        p.label.right = p.bounds.right;
    return p;
}

RECT SubItemRect(ListView* lv, int index, int sub)
{
    const RECT row = ItemBounds(lv, index);
    const int x = ColumnX(lv, sub);
    // A sub-item without a column gets an empty width. Sub-item 0 gives column 0 alone and not the
    // whole row.
    const int width = sub >= 0 && sub < int(lv->columns.size()) ? lv->columns[size_t(sub)].width : 0;
    return RECT{x, row.top, x + width, row.bottom};
}

void HitTest(ListView* lv, LVHITTESTINFO* hit, bool sub)
{
    hit->flags = 0;
    hit->iItem = -1;
    hit->iSubItem = 0;
    const RECT rc = Client(lv);
    const POINT pt = hit->pt;
    if (pt.x < rc.left)
        hit->flags |= LVHT_TOLEFT;
    else if (pt.x >= rc.right)
        hit->flags |= LVHT_TORIGHT;
    if (pt.y < rc.top)
        hit->flags |= LVHT_ABOVE;
    else if (pt.y >= rc.bottom)
        hit->flags |= LVHT_BELOW;
    // Outside the client area only the direction is answered, and two can be set together, such as
    // above and to the left. The item stays -1.
    if (hit->flags)
        return;
    int index = -1;
    if (View(lv) == LV_VIEW_DETAILS)
    {
        const int top = HeaderHeight(lv);
        // A point on the header leaves the index at -1. Below it, with a header of 20, rows of 17
        // and top 5, y = 60 gives 5 + 40 / 17 = 7.
        if (pt.y >= top)
            index = lv->top + (pt.y - top) / RowHeight(lv);
    }
    else
    {
        const Grid g = GridOf(lv);
        const POINT o = Origin(lv);
        const int x = pt.x + o.x;
        const int y = pt.y + o.y;
        if (x >= 0 && y >= 0)
        {
            const int col = x / std::max(1, int(g.cell.cx));
            const int row = y / std::max(1, int(g.cell.cy));
            // The free strip behind the last cell of a line belongs to no item. With 6 cells of 75
            // in a width of 500, x = 460 gives column 6, which would otherwise hit the first item
            // of the next line.
            if (g.columnMajor ? row < g.per : col < g.per)
                index = g.columnMajor ? col * g.per + row : row * g.per + col;
        }
    }
    if (index < 0 || index >= lv->count)
    {
        hit->flags = LVHT_NOWHERE;
        return;
    }
    const Parts p = PartsOf(lv, index);
    hit->iItem = index;
    if (!IsRectEmpty(&p.state) && PtInRect(&p.state, pt))
        hit->flags = LVHT_ONITEMSTATEICON;
    else if (PtInRect(&p.icon, pt))
        hit->flags = LVHT_ONITEMICON;
    else if (PtInRect(&p.label, pt))
        hit->flags = LVHT_ONITEMLABEL;
    if (View(lv) == LV_VIEW_DETAILS)
    {
        // Which column the point is in; the rest of the row counts as the item with full-row
        // selection only.
        int x = -lv->hpos;
        int column = -1;
        for (int i : ColumnOrder(lv))
        {
            const int w = lv->columns[size_t(i)].width;
            if (pt.x >= x && pt.x < x + w)
            {
                column = i;
                break;
            }
            x += w;
        }
        // Column 0 is the item itself, so iSubItem stays 0 for it, as it does for a point behind
        // the last column.
        if (sub && column > 0)
            hit->iSubItem = column;
        if (!hit->flags && column >= 0 && (lv->exStyle & LVS_EX_FULLROWSELECT))
            hit->flags = LVHT_ONITEMLABEL;
    }
    // For a sub-item test the row is kept even though no part was hit, so the caller still learns
    // the row and the column.
    if (!hit->flags)
    {
        hit->flags = LVHT_NOWHERE;
        if (!sub)
            hit->iItem = -1;
    }
}

int PageCount(ListView* lv)
{
    const RECT rc = Client(lv);
    // Only rows that fit completely count: a client of 200 with a header of 20 and rows of 17
    // gives 10. A window lower than its header gives 0.
    if (View(lv) == LV_VIEW_DETAILS)
        return std::max(0, (int(rc.bottom) - HeaderHeight(lv)) / RowHeight(lv));
    if (View(lv) == LV_VIEW_LIST)
    {
        const Grid g = GridOf(lv);
        return g.per * std::max(1, int(rc.right) / std::max(1, int(g.cell.cx)));
    }
    // The icon views answer the whole count, as they scroll by pixels.
    return lv->count;
}

int TopIndex(ListView* lv)
{
    if (lv->count == 0)
        return 0;
    if (View(lv) == LV_VIEW_DETAILS)
        return std::clamp(lv->top, 0, std::max(0, lv->count - 1));
    // The first item of the leftmost column shown: 2 columns scrolled away at 10 items each give
    // item 20.
    if (View(lv) == LV_VIEW_LIST)
        return std::min(lv->count - 1, lv->hpos * GridOf(lv).per);
    return 0;
}

// The range runs from first up to but not including last, and takes in partly visible lines: a
// client of 200 with a header of 20 and rows of 17 gives 11 rows, where PageCount gives 10. In an
// empty list both are 0.
void VisibleRange(ListView* lv, int* first, int* last)
{
    const RECT rc = Client(lv);
    if (View(lv) == LV_VIEW_DETAILS)
    {
        const int h = RowHeight(lv);
        *first = std::clamp(lv->top, 0, lv->count);
        *last = std::clamp(lv->top + (int(rc.bottom) - HeaderHeight(lv) + h - 1) / h, *first, lv->count);
        return;
    }
    const Grid g = GridOf(lv);
    const POINT o = Origin(lv);
    int lineFirst = 0;
    int lineLast = 0;
    if (g.columnMajor)
    {
        lineFirst = std::max(0, int(o.x) / std::max(1, int(g.cell.cx)));
        // Rounded up for the column cut off at the right: from origin 0, a width of 300 shows 3
        // columns of 140.
        lineLast = (int(o.x) + int(rc.right) + g.cell.cx - 1) / std::max(1, int(g.cell.cx));
    }
    else
    {
        lineFirst = std::max(0, int(o.y) / std::max(1, int(g.cell.cy)));
        // Icon labels of the line above may reach into the view.
        lineLast = (int(o.y) + int(rc.bottom) + g.cell.cy - 1) / std::max(1, int(g.cell.cy)) + 1;
        lineFirst = std::max(0, lineFirst - 1);
    }
    *first = std::clamp(lineFirst * g.per, 0, lv->count);
    *last = std::clamp(lineLast * g.per, *first, lv->count);
}

// Brings any position into the range of the current view, so callers may pass values that are too
// large or negative. The top is in rows; hpos is in columns for the list view and in pixels
// otherwise. The scroll bars are left to SyncScrollBars.
void SetScrollPos(ListView* lv, int top, int hpos, int vpos)
{
    const RECT rc = Client(lv);
    const SIZE extent = Extent(lv);
    const int view = View(lv);
    if (view == LV_VIEW_DETAILS)
    {
        top = std::clamp(top, 0, MaxTop(lv));
        hpos = std::clamp(hpos, 0, std::max(0, int(extent.cx) - int(rc.right)));
        vpos = 0;
    }
    else if (view == LV_VIEW_LIST)
    {
        const Grid g = GridOf(lv);
        const int lines = (lv->count + g.per - 1) / g.per;
        const int shown = std::max(1, int(rc.right) / std::max(1, int(g.cell.cx)));
        top = 0;
        hpos = std::clamp(hpos, 0, std::max(0, lines - shown));
        vpos = 0;
    }
    else
    {
        top = 0;
        hpos = std::clamp(hpos, 0, std::max(0, int(extent.cx) - int(rc.right)));
        vpos = std::clamp(vpos, 0, std::max(0, int(extent.cy) - int(rc.bottom)));
    }
    // An unchanged position ends here, so callers can set it freely without causing a repaint.
    if (top == lv->top && hpos == lv->hpos && vpos == lv->vpos)
        return;
    const bool horizontal = hpos != lv->hpos;
    lv->top = top;
    lv->hpos = hpos;
    lv->vpos = vpos;
    // The header moves with the columns. This must follow the assignments, because LayoutHeader
    // reads the new hpos.
    if (horizontal)
        LayoutHeader(lv);
    InvalidateRect(lv->hwnd, nullptr, TRUE);
}

void ScrollBy(ListView* lv, int dx, int dy)
{
    const int view = View(lv);
    if (view == LV_VIEW_DETAILS)
    {
        const int h = RowHeight(lv);
        // Pixels are rounded away from zero to whole rows, so that a small distance still moves
        // the view: with rows of 17, 20 gives 2 rows and -1 gives -1.
        const int rows = dy >= 0 ? (dy + h - 1) / h : -((-dy + h - 1) / h);
        SetScrollPos(lv, lv->top + rows, lv->hpos + dx, 0);
    }
    else if (view == LV_VIEW_LIST)
    {
        const int w = std::max(1, int(CellSize(lv).cx));
        const int cols = dx >= 0 ? (dx + w - 1) / w : -((-dx + w - 1) / w);
        SetScrollPos(lv, 0, lv->hpos + cols, 0);
    }
    else
        SetScrollPos(lv, 0, lv->hpos + dx, lv->vpos + dy);
}

bool EnsureVisible(ListView* lv, int index, bool partialOk)
{
    if (index < 0 || index >= lv->count)
        return false;
    const RECT rc = Client(lv);
    const int view = View(lv);
    if (view == LV_VIEW_DETAILS)
    {
        // PageCount may be 0 in a very low window; a page of 1 still lets the item become the top
        // row.
        const int page = std::max(1, PageCount(lv));
        int top = lv->top;
        if (index < top)
            top = index;
        else if (index >= top + page)
        {
            // The row right behind the last complete one is partly visible if those rows leave
            // space: a header of 20 and 10 rows of 17 end at 190 in a client of 200.
            if (partialOk && index == top + page)
            {
                const int h = RowHeight(lv);
                if (HeaderHeight(lv) + page * h < rc.bottom)
                    return true;
            }
            // Scrolls no further than needed, so the item becomes the last complete row: index 25
            // with a page of 10 gives top 16.
            top = index - page + 1;
        }
        SetScrollPos(lv, top, lv->hpos, 0);
        return true;
    }
    if (view == LV_VIEW_LIST)
    {
        const Grid g = GridOf(lv);
        const int col = index / g.per;
        const int shown = std::max(1, int(rc.right) / std::max(1, int(g.cell.cx)));
        int hpos = lv->hpos;
        if (col < hpos)
            hpos = col;
        else if (col >= hpos + shown)
            hpos = col - shown + 1;
        SetScrollPos(lv, 0, hpos, 0);
        return true;
    }
    const Parts p = PartsOf(lv, index);
    RECT item = p.bounds;
    UnionRect(&item, &item, &p.label);
    int hpos = lv->hpos;
    int vpos = lv->vpos;
    // The item's edges are client coordinates, so they are the distance to scroll. At the lower
    // end the item's top limits it: from 30 to 250 in a client of 200 the view moves by 30 and not
    // 50, keeping the top of an item that is too tall in view.
    if (item.top < 0)
        vpos += item.top;
    else if (item.bottom > rc.bottom)
        vpos += std::min(int(item.top), int(item.bottom - rc.bottom));
    if (item.left < 0)
        hpos += item.left;
    else if (item.right > rc.right)
        hpos += std::min(int(item.left), int(item.right - rc.right));
    SetScrollPos(lv, 0, hpos, vpos);
    return true;
}

int Neighbour(ListView* lv, int index, UINT direction)
{
    if (index < 0 || index >= lv->count)
        return -1;
    int step = 0;
    if (View(lv) == LV_VIEW_DETAILS)
    {
        // Rows have neighbours above and below only; left and right give -1 in the report view.
        if (direction & LVNI_ABOVE)
            step = -1;
        else if (direction & LVNI_BELOW)
            step = 1;
        else
            return -1;
    }
    else
    {
        // The neighbour is 1 or a whole line away, depending on how the grid fills. With 4 cells
        // to a line, item 5 has 6 below it and 9 to its right when the lines are columns, and the
        // reverse when they are rows.
        const Grid g = GridOf(lv);
        const int along = 1;
        const int across = g.per;
        const bool vertical = direction & (LVNI_ABOVE | LVNI_BELOW);
        const bool back = direction & (LVNI_ABOVE | LVNI_TOLEFT);
        // In column-major grids up and down step along a column, left and right across.
        const int size = g.columnMajor == vertical ? along : across;
        if (size == along)
        {
            // Stepping along a line stops at its end.
            const int at = index % g.per;
            if ((back && at == 0) || (!back && at == g.per - 1))
                return -1;
        }
        step = back ? -size : size;
    }
    const int next = index + step;
    // A step across into a missing cell of a shorter last line finds nothing: from 5 by 4 in a
    // list of 8 gives -1.
    return next >= 0 && next < lv->count ? next : -1;
}

void SyncScrollBars(ListView* lv)
{
    // Changing a scroll bar can resize the client area and send messages that lead back here while
    // the loop runs. The flag stops that nested call. It is shared by the list views of one
    // thread.
    static thread_local bool syncing = false;
    if (syncing || (Style(lv) & LVS_NOSCROLL))
        return;
    syncing = true;
    // A bar that appears or goes changes the client size, and with it the page and the cells to a
    // line, so the second pass measures again.
    for (int pass = 0; pass < 2; ++pass)
    {
        const RECT rc = Client(lv);
        const SIZE extent = Extent(lv);
        const int view = View(lv);
        SCROLLINFO v{};
        v.cbSize = sizeof v;
        v.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        SCROLLINFO h = v;
        if (view == LV_VIEW_DETAILS)
        {
            // The range includes its maximum, hence count - 1: 100 rows with a page of 20 can
            // scroll to 99 - 20 + 1 = 80, the same limit as MaxTop.
            v.nMax = std::max(0, lv->count - 1);
            v.nPage = UINT(std::max(1, PageCount(lv)));
            v.nPos = lv->top;
            h.nMax = std::max(0, int(extent.cx) - 1);
            h.nPage = UINT(std::max(0, int(rc.right)));
            h.nPos = lv->hpos;
        }
        else if (view == LV_VIEW_LIST)
        {
            const Grid g = GridOf(lv);
            const int lines = (lv->count + g.per - 1) / g.per;
            h.nMax = std::max(0, lines - 1);
            h.nPage = UINT(std::max(1, int(rc.right) / std::max(1, int(g.cell.cx))));
            h.nPos = lv->hpos;
            // A range of 0 to 0 with a page of 1 leaves nothing to scroll, as the list view moves
            // sideways only.
            v.nMax = 0;
            v.nPage = 1;
        }
        else
        {
            v.nMax = std::max(0, int(extent.cy) - 1);
            v.nPage = UINT(std::max(0, int(rc.bottom)));
            v.nPos = lv->vpos;
            h.nMax = std::max(0, int(extent.cx) - 1);
            h.nPage = UINT(std::max(0, int(rc.right)));
            h.nPos = lv->hpos;
        }
        auto same = [](const SCROLLINFO& a, const SCROLLINFO& b)
        {
            return a.cbSize == b.cbSize && a.nMin == b.nMin && a.nMax == b.nMax && a.nPage == b.nPage &&
                   a.nPos == b.nPos;
        };
        // The last values sent are kept in lv->bars, so a bar is touched only when something
        // differs.
        if (!same(v, lv->bars[0]))
        {
            lv->bars[0] = v;
            SetScrollInfo(lv->hwnd, SB_VERT, &v, TRUE);
        }
        if (!same(h, lv->bars[1]))
        {
            lv->bars[1] = h;
            SetScrollInfo(lv->hwnd, SB_HORZ, &h, TRUE);
        }
        // Brings the position back into range after the list became shorter or the window larger:
        // top 80 becomes 30 once 50 rows are left with a page of 20. The second pass then passes
        // it on to the bar.
        SetScrollPos(lv, lv->top, lv->hpos, lv->vpos);
    }
    syncing = false;
}

void LayoutHeader(ListView* lv)
{
    if (!lv->header)
        return;
    if (View(lv) != LV_VIEW_DETAILS || (Style(lv) & LVS_NOCOLUMNHEADER))
    {
        ShowWindow(lv->header, SW_HIDE);
        return;
    }
    // Forgets the stored height, so HeaderHeight measures again after a change to the header.
    lv->headerHeight = -1;
    RECT rc = Client(lv);
    // The header is shifted left and made wide enough for all columns, so it stays aligned with
    // the rows: with hpos 50, a client of 300 and 400 pixels of columns it reaches from -50 to
    // 350.
    rc.left -= lv->hpos;
    rc.right = std::max(rc.right, LONG(rc.left + TotalWidth(lv)));
    WINDOWPOS wp{};
    HDLAYOUT layout{&rc, &wp};
    SendMessageA(lv->header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    SetWindowPos(lv->header, nullptr, wp.x, wp.y, wp.cx, wp.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void Scroll(ListView* lv, int bar, WPARAM wParam)
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // SIF_ALL also brings nTrackPos, the full thumb position during a drag; the message itself has
    // only 16 bits for it.
    si.fMask = SIF_ALL;
    GetScrollInfo(lv->hwnd, bar, &si);
    const bool vert = bar == SB_VERT;
    const int view = View(lv);
    // Report rows and list columns scroll by one; pixels by a row's height or 8.
    const bool units = (vert && view == LV_VIEW_DETAILS) || (!vert && view == LV_VIEW_LIST);
    const int line = units ? 1 : vert ? RowHeight(lv) : 8;
    const int page = std::max(1, int(si.nPage));
    const std::optional<int> to =
        ScrollTarget(LOWORD(wParam), vert ? (view == LV_VIEW_DETAILS ? lv->top : lv->vpos) : lv->hpos,
                     {line, page, si.nTrackPos, short(HIWORD(wParam)), 1 << 28});
    // No target means that the request does not move the view.
    if (!to)
        return;
    const int pos = *to;
    // Only the axis of this bar changes and the other keeps its position. SetScrollPos limits the
    // target to the view's range.
    if (vert && view == LV_VIEW_DETAILS)
        SetScrollPos(lv, pos, lv->hpos, 0);
    else if (vert)
        SetScrollPos(lv, 0, lv->hpos, pos);
    else
        SetScrollPos(lv, lv->top, pos, lv->vpos);
}

} // namespace win32::controls::list
