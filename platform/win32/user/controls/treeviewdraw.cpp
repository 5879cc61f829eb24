// The tree view's geometry and drawing: row height, where an item's parts lie, painting with lines,
// buttons, images and custom draw, and the drag image of an item.
#include "controls/fontmetrics.h"
#include "controls/notify.h"
#include "controls/treeviewimpl.h"
#include "windows.h"

#include <algorithm>

namespace win32::controls::tree
{

namespace
{

// A null item asks for the plain control font, which is how RowHeight calls it. A bold item falls
// back to that font while no bold one has been made.
HFONT FontFor(TreeView* tv, Item* item)
{
    if (item && (item->state & TVIS_BOLD) && tv->boldFont)
        return tv->boldFont;
    return tv->font ? tv->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Measures with the font Paint later selects for the same item, so the label box fits the drawn
// text. The caller's DC gets its former font back.
int TextWidth(TreeView* tv, Item* item, HDC dc, const std::string& text)
{
    HGDIOBJ old = SelectObject(dc, FontFor(tv, item));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    return size.cx;
}

// A null list or a failed query gives 0 by 0, so callers can add the widths and heights without
// testing for a list first.
SIZE ImageSize(HIMAGELIST list)
{
    SIZE s{0, 0};
    int cx = 0, cy = 0;
    if (list && ImageList_GetIconSize(list, &cx, &cy))
        s = SIZE{cx, cy};
    return s;
}

COLORREF Color(COLORREF set, int sys)
{
    return set == CLR_NONE || set == CLR_DEFAULT ? GetSysColor(sys) : set;
}

// Draws horizontal or vertical lines only, with both end points included.
void Dotted(HDC dc, int x0, int y0, int x1, int y1, COLORREF c)
{
    // One dot in two, on the even pixels so that lines of neighbouring rows join.
    if (x0 == x1)
    {
        // The start moves on by one when x and y differ in parity, so dots fall where x + y is
        // even. With x0 = 10 and y0 = 5 the first dot is at y = 6, whichever row the line belongs
        // to.
        for (int y = y0 + ((y0 ^ x0) & 1); y <= y1; y += 2)
            SetPixel(dc, x0, y, c);
    }
    else
    {
        for (int x = x0 + ((x0 ^ y0) & 1); x <= x1; x += 2)
            SetPixel(dc, x, y0, c);
    }
}

// Needs an item with a parent, so it must not be asked about the hidden root.
bool HasNextSibling(const Item* item)
{
    const auto& sib = item->parent->kids;
    return !sib.empty() && sib.back() != item;
}

// The parent may destroy the control while it handles the notification. The window handle is
// copied beforehand, and callers must look at alive before they use the answer or go on drawing.
LRESULT CustomDraw(TreeView* tv, NMTVCUSTOMDRAW& cd, bool& alive)
{
    NMHDR* head = &cd.nmcd.hdr;
    HWND hwnd = tv->hwnd;
    const LRESULT r = SendNotify(hwnd, NM_CUSTOMDRAW, head);
    alive = !tv->dead && IsWindow(hwnd);
    return r;
}

} // namespace

int RowHeight(TreeView* tv)
{
    if (tv->itemHeight > 0)
        return tv->itemHeight;
    const TEXTMETRICA tm = FontMetricsOn(tv->hwnd, FontFor(tv, nullptr));
    // A font 16 high gives 19 and images 16 high give 17, so the row is 19, then 20 after the
    // rounding to even below.
    int h = std::max<int>(tm.tmHeight + 3, 16);
    h = std::max(h, int(ImageSize(tv->images).cy) + 1);
    h = std::max(h, int(ImageSize(tv->stateImages).cy) + 1);
    if (!(GetWindowLongA(tv->hwnd, GWL_STYLE) & TVS_NONEVENHEIGHT))
        h += h & 1;
    return h;
}

// Places an item from its row index, the scroll position and its level, working left to right:
// state image, icon, label. TextOf can end with the control dead, so callers test tv->dead after
// this call.
Layout LayoutOf(TreeView* tv, Item* item, int row, HDC dc)
{
    const DWORD style = Style(tv);
    const int h = RowHeight(tv);
    RECT client{};
    GetClientRect(tv->hwnd, &client);
    Layout l{};
    const int y = (row - tv->top) * h;
    l.row = RECT{0, y, std::max(client.right, LONG(0)), y + h};
    // Top-level items get a column of their own only if lines or buttons would be drawn in it.
    const bool rootColumn = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
    const int columns = item->level + (rootColumn ? 1 : 0);
    // At level 1 with a root column, indent 19 and no scrolling, x is 3 + 2 * 19 = 41 and the
    // button centre is 41 - 9 - 1 = 31.
    int x = 3 + columns * tv->indent - tv->hpos;
    l.buttonX = x - tv->indent / 2 - 1;
    const SIZE state = ImageSize(tv->stateImages);
    l.state = RECT{x, y, x + state.cx, y + h};
    x += state.cx;
    const SIZE icon = ImageSize(tv->images);
    l.icon = RECT{x, y, x + icon.cx, y + h};
    x += icon.cx ? icon.cx + 2 : 0;
    HDC own = dc ? nullptr : GetDC(tv->hwnd);
    const int w = TextWidth(tv, item, dc ? dc : own, TextOf(tv, item));
    if (own)
        ReleaseDC(tv->hwnd, own);
    // The four extra pixels leave two on each side of the text; Paint and CreateDragImage start
    // the text two pixels in.
    l.label = RECT{x, y, x + w + 4, y + h};
    return l;
}

int ContentWidth(TreeView* tv)
{
    // A negative cache means not measured yet; 0 is a valid width, that of an empty tree.
    if (tv->widthCache >= 0)
        return tv->widthCache;
    // This is a copy of the list, because measuring can call out for text and the tree may change
    // meanwhile. The test against tv->live then drops items that have gone, without touching them.
    const auto rows = Rows(tv);
    HDC dc = GetDC(tv->hwnd);
    int width = 0;
    for (size_t r = 0; r < rows.size(); ++r)
    {
        if (!tv->live.count(rows[r]))
            continue;
        const Layout l = LayoutOf(tv, rows[r], int(r), dc);
        // Adding hpos back makes the width independent of scrolling: a label ending at 100 while
        // scrolled by 30 counts as 132.
        width = std::max(width, int(l.label.right) + tv->hpos + 2);
        if (tv->dead)
            break;
    }
    ReleaseDC(tv->hwnd, dc);
    tv->widthCache = width;
    return width;
}

void Paint(TreeView* tv, HDC dc)
{
    HWND hwnd = tv->hwnd;
    SyncScrollBars(tv);
    const DWORD style = Style(tv);
    RECT client{};
    GetClientRect(hwnd, &client);
    const COLORREF bk = Color(tv->bk, COLOR_WINDOW);
    const COLORREF lineColor = Color(tv->line, COLOR_GRAYTEXT);
    HBRUSH bkBrush = CreateSolidBrush(bk);
    FillRect(dc, &client, bkBrush);
    DeleteObject(bkBrush);

    bool alive = true;
    NMTVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = client;
    // The background is already filled here, so a parent that answers CDRF_SKIPDEFAULT draws on
    // top of it and gets no item or postpaint stages.
    const LRESULT pre = CustomDraw(tv, cd, alive);
    if (!alive || (pre & CDRF_SKIPDEFAULT))
        return;

    const int h = RowHeight(tv);
    const bool enabled = IsWindowEnabled(hwnd);
    // Fonts, colours and modes set in the loop, by this code or by the parent, are undone by the
    // RestoreDC after it. That is why the loop is left with break and not with return.
    const int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    const std::vector<Item*> rows = Rows(tv);
    const SIZE icon = ImageSize(tv->images);
    const SIZE stateSize = ImageSize(tv->stateImages);
    // A row cut off by the bottom edge is still drawn: with a client height of 50 and rows of 20,
    // the rows at 0, 20 and 40 are painted.
    for (int row = tv->top; row < int(rows.size()) && (row - tv->top) * h < client.bottom; ++row)
    {
        Item* item = rows[size_t(row)];
        if (!tv->live.count(item))
            continue;
        const Layout l = LayoutOf(tv, item, row, dc);
        if (tv->dead)
            break;
        const int mid = (l.row.top + l.row.bottom) / 2;
        const bool rootColumn = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
        const bool hasColumn = item->level > 0 || rootColumn;
        // Lines: the item's own joint, then a line for each ancestor that has a sibling below.
        if ((style & TVS_HASLINES) && hasColumn)
        {
            const int right = l.state.left - 1;
            Dotted(dc, l.buttonX, mid, right, mid, lineColor);
            // Nothing lies above the very first top-level item, so its vertical line starts at the
            // middle. An item without a following sibling ends its line there too, which makes a
            // corner.
            const bool first = item->parent == &tv->root && item->parent->kids.front() == item;
            Dotted(dc, l.buttonX, first ? mid : int(l.row.top), l.buttonX,
                   HasNextSibling(item) ? int(l.row.bottom) - 1 : mid, lineColor);
            int x = l.buttonX;
            // Each step up the tree moves one indent to the left, to the column where that
            // ancestor's own joint was drawn.
            for (const Item* p = item->parent; p && p != &tv->root; p = p->parent)
            {
                x -= tv->indent;
                if ((p->level > 0 || rootColumn) && HasNextSibling(p))
                    Dotted(dc, x, l.row.top, x, l.row.bottom - 1, lineColor);
            }
        }
        // The expand button: a box with a minus, or a plus while collapsed.
        if ((style & TVS_HASBUTTONS) && hasColumn && HasChildren(tv, item))
        {
            if (tv->dead)
                break;
            // FillRect leaves out the right and bottom edges, so the box is 9 by 9 with its centre
            // on the joint. Its fill covers the dotted lines drawn before it.
            RECT box{l.buttonX - 4, mid - 4, l.buttonX + 5, mid + 5};
            HBRUSH frame = CreateSolidBrush(lineColor);
            HBRUSH fill = CreateSolidBrush(bk);
            FillRect(dc, &box, fill);
            FrameRect(dc, &box, frame);
            DeleteObject(fill);
            DeleteObject(frame);
            const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
            for (int x = l.buttonX - 2; x <= l.buttonX + 2; ++x)
                SetPixel(dc, x, mid, ink);
            if (!(item->state & TVIS_EXPANDED))
                for (int y = mid - 2; y <= mid + 2; ++y)
                    SetPixel(dc, l.buttonX, y, ink);
        }

        const bool selected = (item->state & TVIS_SELECTED) && (tv->focused || (style & TVS_SHOWSELALWAYS));
        const bool drop = item->state & TVIS_DROPHILITED;
        COLORREF textColor = enabled ? Color(tv->text, COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
        COLORREF textBk = CLR_NONE;
        // A drop target is highlighted even without the focus, while a selected item then gets the
        // button face colour and keeps its normal text colour.
        if (drop || (selected && tv->focused))
        {
            textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
            textBk = GetSysColor(COLOR_HIGHLIGHT);
        }
        else if (selected)
            textBk = GetSysColor(COLOR_BTNFACE);

        // Declared outside the block because the postpaint stage below sends the same structure
        // again.
        NMTVCUSTOMDRAW icd{};
        LRESULT itemAnswer = 0;
        if (pre & CDRF_NOTIFYITEMDRAW)
        {
            icd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            icd.nmcd.hdc = dc;
            icd.nmcd.rc = l.row;
            icd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(item);
            icd.nmcd.uItemState =
                (selected ? CDIS_SELECTED : 0) | (item == tv->caret && tv->focused ? CDIS_FOCUS : 0);
            icd.nmcd.lItemlParam = item->lParam;
            icd.clrText = textColor;
            icd.clrTextBk = textBk == CLR_NONE ? bk : textBk;
            icd.iLevel = item->level;
            itemAnswer = CustomDraw(tv, icd, alive);
            if (!alive)
                break;
            if (itemAnswer & CDRF_SKIPDEFAULT)
                continue;
            textColor = icd.clrText;
            // The parent was shown the real background in place of CLR_NONE. Only a changed colour
            // is taken over, so an untouched one still means that no label background is filled.
            if (icd.clrTextBk != (textBk == CLR_NONE ? bk : textBk))
                textBk = icd.clrTextBk;
            if (!tv->live.count(item))
                continue;
        }

        // The state image index sits in bits 12 to 15 and 0 means none: a state of 0x2000 draws
        // image 2.
        const UINT stateIndex = (item->state & TVIS_STATEIMAGEMASK) >> 12;
        if (tv->stateImages && stateIndex > 0)
            ImageList_Draw(tv->stateImages, int(stateIndex), dc, l.state.left,
                           l.row.top + (h - stateSize.cy) / 2, ILD_TRANSPARENT);
        if (tv->images)
        {
            // Tests the item's own state, not the selected flag above, so the selected image stays
            // when the control loses the focus.
            const int index = ImageOf(tv, item, item->state & TVIS_SELECTED);
            if (tv->dead)
                break;
            // The overlay bits of the item state lie where the image list expects them in its draw
            // flags, so they pass through unshifted. ILD_SELECTED blends the icon with the
            // highlight for a drop target and with the background for a cut item.
            UINT flags = ILD_TRANSPARENT | (item->state & TVIS_OVERLAYMASK);
            if (drop || (item->state & TVIS_CUT))
                flags |= ILD_SELECTED;
            if (index >= 0)
                ImageList_DrawEx(tv->images, index, dc, l.icon.left, l.row.top + (h - icon.cy) / 2, 0, 0,
                                 CLR_NONE, drop ? CLR_DEFAULT : bk, flags);
        }

        // Full row select widens the filled and focused area to the client edge; the text itself
        // keeps to l.label.
        RECT label = l.label;
        if (style & TVS_FULLROWSELECT)
            label.right = std::max(label.right, client.right);
        if (textBk != CLR_NONE)
        {
            HBRUSH b = CreateSolidBrush(textBk);
            FillRect(dc, &label, b);
            DeleteObject(b);
        }
        // CDRF_NEWFONT says that the parent has selected a font of its own into the DC, which must
        // then stay.
        if (!(itemAnswer & CDRF_NEWFONT))
            SelectObject(dc, FontFor(tv, item));
        SetTextColor(dc, textColor);
        const std::string text = TextOf(tv, item);
        if (tv->dead)
            break;
        RECT textRect = l.label;
        textRect.left += 2;
        DrawTextA(dc, text.c_str(), int(text.size()), &textRect,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (item == tv->caret && tv->focused && tv->editing != item)
            DrawFocusRect(dc, &label);
        if (itemAnswer & CDRF_NOTIFYPOSTPAINT)
        {
            icd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
            CustomDraw(tv, icd, alive);
            if (!alive)
                break;
        }
    }
    RestoreDC(dc, saved);
    if (alive && !tv->dead && (pre & CDRF_NOTIFYPOSTPAINT))
    {
        cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
        CustomDraw(tv, cd, alive);
    }
}

// The caller owns the returned image list. The answer is null when the control or the item did not
// outlive the request for its text.
HIMAGELIST CreateDragImage(TreeView* tv, Item* item)
{
    const std::string text = TextOf(tv, item);
    if (tv->dead || !tv->live.count(item))
        return nullptr;
    const SIZE icon = ImageSize(tv->images);
    HDC screen = GetDC(tv->hwnd);
    const int textW = TextWidth(tv, item, screen, text) + 4;
    const int h = RowHeight(tv);
    const int w = icon.cx + (icon.cx ? 2 : 0) + textW;
    // Made from the window's DC, since a new memory DC holds a monochrome bitmap and would yield
    // another one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HDC mem = CreateCompatibleDC(screen);
    ReleaseDC(tv->hwnd, screen);
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    // The key colour around the icon becomes transparent; the label keeps its background.
    const COLORREF key = RGB(255, 0, 254);
    RECT all{0, 0, w, h};
    HBRUSH keyBrush = CreateSolidBrush(key);
    FillRect(mem, &all, keyBrush);
    DeleteObject(keyBrush);
    if (tv->images && icon.cx)
    {
        const int index = ImageOf(tv, item, false);
        if (index >= 0 && !tv->dead)
            ImageList_Draw(tv->images, index, mem, 0, (h - icon.cy) / 2, ILD_TRANSPARENT);
    }
    RECT label{w - textW, 0, w, h};
    HBRUSH bk = CreateSolidBrush(Color(tv->bk, COLOR_WINDOW));
    FillRect(mem, &label, bk);
    DeleteObject(bk);
    HGDIOBJ oldFont = SelectObject(mem, FontFor(tv, item));
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, Color(tv->text, COLOR_WINDOWTEXT));
    label.left += 2;
    DrawTextA(mem, text.c_str(), int(text.size()), &label,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(mem, oldFont);
    // The bitmap must be out of the DC before the image list reads it. ImageList_AddMasked copies
    // the pixels, so the bitmap can be deleted afterwards.
    SelectObject(mem, oldBitmap);
    DeleteDC(mem);
    HIMAGELIST list = ImageList_Create(w, h, ILC_COLOR32 | ILC_MASK, 1, 0);
    ImageList_AddMasked(list, bitmap, key);
    DeleteObject(bitmap);
    return list;
}

} // namespace win32::controls::tree
