// Drawing the list view: only the items that show are drawn (and only their texts asked for), with
// custom draw for the parent at the control, item and sub-item stages, and owner-drawn report rows.
#include "controls/listviewimpl.h"
#include "windows.h"

#include <algorithm>

namespace win32::controls::list
{

namespace
{

// CLR_DEFAULT and CLR_NONE both become the system colour, so the result can always be painted
// with. A caller for whom CLR_NONE means "leave the background alone" has to test the raw field
// itself, as Paint does with lv->bk.
COLORREF Color(COLORREF c, int sys)
{
    return c == CLR_DEFAULT || c == CLR_NONE ? GetSysColor(sys) : c;
}

SIZE IconSize(HIMAGELIST list)
{
    int cx = 0;
    int cy = 0;
    if (list)
        ImageList_GetIconSize(list, &cx, &cy);
    return SIZE{cx, cy};
}

// The parent edits cd in place, so callers read clrText, clrTextBk and uItemState back from it
// afterwards. When the control did not survive the notification the answer is CDRF_SKIPDEFAULT,
// and alive tells that case from a parent that merely drew by itself.
LRESULT CustomDraw(ListView* lv, NMLVCUSTOMDRAW& cd, bool& alive)
{
    LRESULT answer = 0;
    alive = Send(lv, NM_CUSTOMDRAW, &cd.nmcd.hdr, &answer);
    return alive ? answer : CDRF_SKIPDEFAULT;
}

void Fill(HDC dc, const RECT& rc, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

// The mask drops the other format bits, so a right-aligned column that also carries LVCFMT_IMAGE
// still gives DT_RIGHT.
UINT Align(int fmt)
{
    switch (fmt & LVCFMT_JUSTIFYMASK)
    {
    case LVCFMT_RIGHT:
        return DT_RIGHT;
    case LVCFMT_CENTER:
        return DT_CENTER;
    default:
        return DT_LEFT;
    }
}

// Centres the image in the box without scaling or clipping it: a 16 pixel icon in a box from 10 to
// 42 starts at (10 + 42 - 16) / 2 = 18. A negative index, such as I_IMAGENONE, draws nothing.
// Selection wins over the cut look when both are set.
void DrawImage(HIMAGELIST list, int image, HDC dc, const RECT& box, bool selected, bool cut)
{
    if (!list || image < 0)
        return;
    const SIZE s = IconSize(list);
    const int x = (box.left + box.right - s.cx) / 2;
    const int y = (box.top + box.bottom - s.cy) / 2;
    UINT style = ILD_TRANSPARENT;
    if (selected)
        style |= ILD_SELECTED;
    else if (cut)
        style |= ILD_BLEND50;
    ImageList_Draw(list, image, dc, x, y, style);
}

struct Look
{
    bool selected;  // shown as selected (focused control, or kept visible)
    bool highlight; // selected in the focused control, or drop target
    COLORREF text;
    COLORREF textBk; // CLR_NONE: the background shows through
};

// One item of the report view: its columns in their order, each through custom draw when the
// parent asked for sub-items.
bool DrawReportRow(ListView* lv, HDC dc, int index, const Look& look, LRESULT itemAnswer, const RECT& client)
{
    const Parts parts = PartsOf(lv, index);
    const RECT row = parts.bounds;
    const bool full = lv->exStyle & LVS_EX_FULLROWSELECT;
    const COLORREF bk = Color(lv->bk, COLOR_WINDOW);
    const std::vector<int> order = ColumnOrder(lv);
    // With full row selection the background is laid down once for the whole row, before any cell.
    // It starts right of the icon, so the icon and the state image stay outside the band.
    if (look.textBk != CLR_NONE && full)
    {
        RECT band = row;
        band.left = std::max(band.left, parts.icon.right);
        band.right = std::min(band.right, client.right);
        Fill(dc, band, look.textBk);
    }
    for (int column : order)
    {
        const Column& c = lv->columns[size_t(column)];
        RECT cell = SubItemRect(lv, index, column);
        // Columns scrolled out of sight or without width are left before the parent is asked for
        // anything about them.
        if (cell.right <= client.left || cell.left >= client.right || c.width <= 0)
            continue;
        COLORREF text = look.text;
        COLORREF textBk = look.textBk;
        bool cellBk = false; // the parent gave this cell a background of its own
        // Without full row selection only column 0 shows the selection; the other cells go back to
        // the plain colours.
        if (!full && column != 0)
        {
            text = Color(lv->text, COLOR_WINDOWTEXT);
            textBk = CLR_NONE;
        }
        if (itemAnswer & CDRF_NOTIFYSUBITEMDRAW)
        {
            NMLVCUSTOMDRAW scd{};
            scd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
            scd.nmcd.hdc = dc;
            scd.nmcd.rc = cell;
            scd.nmcd.dwItemSpec = DWORD_PTR(index);
            scd.nmcd.uItemState = look.selected ? CDIS_SELECTED : 0;
            scd.nmcd.lItemlParam = OwnerData(lv) ? 0 : lv->items[size_t(index)].lParam;
            scd.clrText = text;
            // The parent is shown a real colour, never CLR_NONE. The test after the call compares
            // with this same value: if it was shown white and leaves white, the cell stays
            // transparent; if it sets yellow, the cell gets its own background.
            scd.clrTextBk = textBk == CLR_NONE ? bk : textBk;
            scd.iSubItem = column;
            bool alive = true;
            const LRESULT answer = CustomDraw(lv, scd, alive);
            if (!alive || index >= lv->count)
                return false;
            // The parent drew this cell itself, so neither its image nor its text is asked for.
            if (answer & CDRF_SKIPDEFAULT)
                continue;
            // As for the whole item, the selected part of a row keeps the selection's colours.
            const bool keepsSelection =
                look.selected && (full || column == 0) && (scd.nmcd.uItemState & CDIS_SELECTED);
            if (!keepsSelection)
            {
                text = scd.clrText;
                if (scd.clrTextBk != (textBk == CLR_NONE ? bk : textBk))
                {
                    textBk = scd.clrTextBk;
                    cellBk = true;
                }
            }
        }
        // The clip can only shrink until the DC is restored, so every way out of the cell from
        // here on must call RestoreDC, or the next cell would be clipped to this one.
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
        RECT label = cell;
        if (column == 0)
        {
            if (lv->state)
            {
                // The state image sits in bits 12 to 15 and counts from one, with zero for none:
                // 0x2000 gives 2, which is image 1 of the list.
                const UINT stateImage = (StateOf(lv, index) & LVIS_STATEIMAGEMASK) >> 12;
                if (stateImage > 0)
                    DrawImage(lv->state, int(stateImage) - 1, dc, parts.state, false, false);
            }
            if (lv->small)
            {
                const int image = ImageOf(lv, index, 0);
                // Asking for the image can run the parent's code, which may delete items, so the
                // index is checked again before the item's state is read.
                if (index >= lv->count)
                {
                    RestoreDC(dc, saved);
                    return false;
                }
                DrawImage(lv->small, image, dc, parts.icon, look.highlight, StateOf(lv, index) & LVIS_CUT);
            }
            label = parts.label;
        }
        else if ((lv->exStyle & LVS_EX_SUBITEMIMAGES) && lv->small)
        {
            const int image = ImageOf(lv, index, column);
            // Without an image the text begins at the cell's own edge. With a 16 pixel image in a
            // cell starting at 100, the image box runs from 102 to 118 and the text area begins at
            // 118.
            if (image >= 0)
            {
                const SIZE s = IconSize(lv->small);
                RECT box{label.left + 2, label.top, label.left + 2 + s.cx, label.bottom};
                DrawImage(lv->small, image, dc, box, false, false);
                label.left = box.right;
            }
        }
        const std::string value = TextOf(lv, index, c.subItem);
        // The text may have come from the parent too, which can destroy the control or remove the
        // item meanwhile. False tells Paint to find out which.
        if (!IsWindow(lv->hwnd) || lv->dead || index >= lv->count)
        {
            RestoreDC(dc, saved);
            return false;
        }
        // A sub-item with its own background is filled over its whole label area. Column 0, and
        // cells without full row selection, are filled behind the text only. In a full row without
        // a colour of its own nothing is filled here, since the band already lies beneath.
        if (cellBk && column != 0)
            Fill(dc, label, textBk);
        else if (textBk != CLR_NONE && (!full || cellBk))
        {
            // The label's highlight covers the text only.
            RECT box = label;
            SIZE size{};
            GetTextExtentPoint32A(dc, value.c_str(), int(value.size()), &size);
            // The 6 pixels are the 3 pixel margins that InflateRect takes off on both sides below:
            // a text 40 wide gets a box of 46 and keeps 40 to draw in, unless the label is
            // narrower.
            box.right = std::min(box.right, LONG(box.left + size.cx + 6));
            Fill(dc, box, textBk);
        }
        RECT textRect = label;
        InflateRect(&textRect, -3, 0);
        SetTextColor(dc, text);
        // Column 0 is drawn left-aligned whatever its format says. DT_NOPREFIX keeps an ampersand
        // in an item's text from turning into an underline.
        DrawTextA(dc, value.c_str(), int(value.size()), &textRect,
                  Align(column == 0 ? LVCFMT_LEFT : c.fmt) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX |
                      DT_END_ELLIPSIS);
        RestoreDC(dc, saved);
    }
    return true;
}

// One item of the icon, small icon or list views.
bool DrawCell(ListView* lv, HDC dc, int index, const Look& look)
{
    const Parts parts = PartsOf(lv, index);
    const bool icons = View(lv) == LV_VIEW_ICON;
    HIMAGELIST list = icons ? lv->normal : lv->small;
    if (lv->state)
    {
        const UINT stateImage = (StateOf(lv, index) & LVIS_STATEIMAGEMASK) >> 12;
        if (stateImage > 0)
            DrawImage(lv->state, int(stateImage) - 1, dc, parts.state, false, false);
    }
    if (list)
    {
        const int image = ImageOf(lv, index, 0);
        // The parent may have been asked for the image, so the item and the control are checked
        // before anything more is read or drawn.
        if (index >= lv->count || lv->dead)
            return false;
        DrawImage(list, image, dc, parts.icon, look.highlight, StateOf(lv, index) & LVIS_CUT);
    }
    const std::string value = TextOf(lv, index, 0);
    if (!IsWindow(lv->hwnd) || lv->dead || index >= lv->count)
        return false;
    RECT label = parts.label;
    UINT format = DT_NOPREFIX | DT_END_ELLIPSIS;
    if (icons)
    {
        // The label is as wide as its text, centred under the icon, wrapped on two lines.
        RECT measure{0, 0, label.right - label.left - 4, 0};
        const bool wrap = !(Style(lv) & LVS_NOLABELWRAP);
        // DT_CALCRECT draws nothing; it sets the right and bottom of measure to what the text
        // needs at the given width.
        DrawTextA(dc, value.c_str(), int(value.size()), &measure,
                  DT_CALCRECT | DT_NOPREFIX | (wrap ? DT_WORDBREAK : DT_SINGLELINE));
        // The 4 pixels return as the 2 pixel margins on each side. For a label from 100 to 175 and
        // a text 40 wide, width is 44 and cx is 137, so the label becomes 115 to 159.
        const int width = std::min(int(label.right - label.left), int(measure.right) + 4);
        const int cx = (label.left + label.right) / 2;
        label.left = cx - width / 2;
        label.right = label.left + width;
        label.bottom = std::min(label.bottom, LONG(label.top + measure.bottom + 2));
        // DT_EDITCONTROL leaves out a last line that would fit only in part, so a long wrapped
        // label is not cut through the middle of its letters.
        format |= DT_CENTER | (wrap ? DT_WORDBREAK | DT_EDITCONTROL : DT_SINGLELINE);
    }
    else
    {
        SIZE size{};
        GetTextExtentPoint32A(dc, value.c_str(), int(value.size()), &size);
        label.right = std::min(label.right, LONG(label.left + size.cx + 6));
        format |= DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    }
    if (look.textBk != CLR_NONE)
        Fill(dc, label, look.textBk);
    RECT textRect = label;
    InflateRect(&textRect, icons ? -2 : -3, icons ? -1 : 0);
    SetTextColor(dc, look.text);
    DrawTextA(dc, value.c_str(), int(value.size()), &textRect, format);
    // DrawFocusRect inverts pixels, so a second call with the same rectangle would erase the
    // frame. Paint therefore draws one only for the report view and leaves the other views to this
    // line.
    if ((StateOf(lv, index) & LVIS_FOCUSED) && lv->focused)
        DrawFocusRect(dc, &label);
    return true;
}

// Hands the whole row to the parent with WM_DRAWITEM; without a parent the row stays blank. The
// parent may destroy the control while drawing, so the caller must check the window before it goes
// on.
void OwnerDrawRow(ListView* lv, HDC dc, int index, const Look& look)
{
    HWND parent = GetParent(lv->hwnd);
    if (!parent)
        return;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTVIEW;
    dis.CtlID = UINT(GetDlgCtrlID(lv->hwnd));
    dis.itemID = UINT(index);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (look.selected ? ODS_SELECTED : 0) |
                    ((StateOf(lv, index) & LVIS_FOCUSED) && lv->focused ? ODS_FOCUS : 0);
    dis.hwndItem = lv->hwnd;
    dis.hDC = dc;
    dis.rcItem = ItemBounds(lv, index);
    dis.itemData = OwnerData(lv) ? 0 : ULONG_PTR(lv->items[size_t(index)].lParam);
    // The parent may leave its own font, colours or clip in the DC, and restoring it keeps those
    // out of the next row.
    const int saved = SaveDC(dc);
    SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    RestoreDC(dc, saved);
}

} // namespace

// The caller must keep lv held, because lv->dead is still read after a notification in which the
// parent destroyed the control. Background, items, grid lines and the final custom draw stage
// follow in that order, and painting stops once the window is gone.
void Paint(ListView* lv, HDC dc, const RECT& clip)
{
    HWND hwnd = lv->hwnd;
    // The scroll bars take room from the client area, so they are settled before its rectangle is
    // read.
    SyncScrollBars(lv);
    const DWORD style = Style(lv);
    RECT client{};
    GetClientRect(hwnd, &client);
    const COLORREF bk = Color(lv->bk, COLOR_WINDOW);
    // With CLR_NONE the pixels already there stay, while bk still holds the window colour to show
    // the parent in custom draw.
    if (lv->bk != CLR_NONE)
        Fill(dc, clip, bk);
    bool alive = true;
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = client;
    const LRESULT pre = CustomDraw(lv, cd, alive);
    if (!alive || (pre & CDRF_SKIPDEFAULT))
        return;

    const int view = View(lv);
    const bool enabled = IsWindowEnabled(hwnd);
    const bool ownerDraw = view == LV_VIEW_DETAILS && (style & LVS_OWNERDRAWFIXED);
    const int saved = SaveDC(dc);
    SelectObject(dc, lv->font);
    SetBkMode(dc, TRANSPARENT);
    int first = 0;
    int last = 0;
    VisibleRange(lv, &first, &last);
    // The hint goes out before any item is asked for, so that the parent can fetch the range in
    // one go. last is exclusive but iTo is inclusive: a range of 20 to 35 is sent as 20 to 34.
    if (OwnerData(lv) && first < last)
    {
        NMLVCACHEHINT hint{};
        hint.iFrom = first;
        hint.iTo = last - 1;
        if (!Send(lv, LVN_ODCACHEHINT, &hint.hdr))
            return;
    }
    const int headerBottom = HeaderHeight(lv);
    // The count is read again on each round, since the parent may delete items while earlier ones
    // are drawn.
    for (int index = first; index < last && index < lv->count; ++index)
    {
        RECT bounds = ItemBounds(lv, index);
        if (view == LV_VIEW_ICON)
            bounds = PartsOf(lv, index).bounds;
        RECT shown{};
        // Items outside the clip or wholly behind the header cost no notification. With a header
        // ending at 24, a row whose bottom is 24 is skipped and one whose bottom is 25 is drawn.
        if (!IntersectRect(&shown, &bounds, &clip) || bounds.bottom <= headerBottom)
            continue;
        const UINT state = StateOf(lv, index);
        Look look{};
        // A selected item gets the highlight colours in a focused control, the button face behind
        // its normal text in an unfocused one with LVS_SHOWSELALWAYS, and no sign of selection
        // otherwise. A drop target is highlighted in any case.
        look.selected = (state & LVIS_SELECTED) && (lv->focused || (style & LVS_SHOWSELALWAYS));
        look.highlight = (look.selected && lv->focused) || (state & LVIS_DROPHILITED);
        look.text = enabled ? Color(lv->text, COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
        look.textBk = lv->textBk == CLR_DEFAULT || lv->textBk == CLR_NONE ? CLR_NONE : lv->textBk;
        if (look.highlight)
        {
            look.text = GetSysColor(COLOR_HIGHLIGHTTEXT);
            look.textBk = GetSysColor(COLOR_HIGHLIGHT);
        }
        else if (look.selected)
            look.textBk = GetSysColor(COLOR_BTNFACE);
        // Owner-drawn rows bypass the item stages of custom draw and the focus frame; the parent
        // learns of the focus through ODS_FOCUS.
        if (ownerDraw)
        {
            OwnerDrawRow(lv, dc, index, look);
            if (!IsWindow(hwnd) || lv->dead)
                return;
            continue;
        }
        LRESULT itemAnswer = 0;
        if (pre & CDRF_NOTIFYITEMDRAW)
        {
            NMLVCUSTOMDRAW icd{};
            icd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            icd.nmcd.hdc = dc;
            icd.nmcd.rc = bounds;
            icd.nmcd.dwItemSpec = DWORD_PTR(index);
            icd.nmcd.uItemState = (look.selected ? CDIS_SELECTED : 0) |
                                  ((state & LVIS_FOCUSED) && lv->focused ? CDIS_FOCUS : 0);
            icd.nmcd.lItemlParam = OwnerData(lv) ? 0 : lv->items[size_t(index)].lParam;
            icd.clrText = look.text;
            icd.clrTextBk = look.textBk == CLR_NONE ? bk : look.textBk;
            const int itemSaved = SaveDC(dc);
            itemAnswer = CustomDraw(lv, icd, alive);
            if (!alive || index >= lv->count)
                break;
            // An item the parent drew itself also gets no focus frame and no post-paint
            // notification.
            if (itemAnswer & CDRF_SKIPDEFAULT)
            {
                RestoreDC(dc, itemSaved);
                continue;
            }
            // CDRF_NEWFONT says that the parent selected a font for this item, and restoring here
            // would throw it away before the text is drawn.
            if (!(itemAnswer & CDRF_NEWFONT))
                RestoreDC(dc, itemSaved);
            // A selected item keeps the selection's colours unless the parent took the selected
            // state away; only then do its own colours show.
            if (!look.selected || !(icd.nmcd.uItemState & CDIS_SELECTED))
            {
                look.text = icd.clrText;
                if (icd.clrTextBk != (look.textBk == CLR_NONE ? bk : look.textBk))
                    look.textBk = icd.clrTextBk;
            }
        }
        const int itemSaved = SaveDC(dc);
        const bool drawn = view == LV_VIEW_DETAILS ? DrawReportRow(lv, dc, index, look, itemAnswer, client)
                                                   : DrawCell(lv, dc, index, look);
        RestoreDC(dc, itemSaved);
        // False means either that the control is gone or only that this item is. Just the first
        // ends the loop, so the window is asked again here.
        if (!drawn)
        {
            alive = IsWindow(hwnd) && !lv->dead;
            if (!alive)
                break;
            continue;
        }
        if (view == LV_VIEW_DETAILS && (state & LVIS_FOCUSED) && lv->focused)
        {
            const Parts p = PartsOf(lv, index);
            RECT focus = p.label;
            if (lv->exStyle & LVS_EX_FULLROWSELECT)
            {
                // The frame starts where the selection band does, right of the icon.
                focus = p.bounds;
                focus.left = p.icon.right;
            }
            DrawFocusRect(dc, &focus);
        }
        if (itemAnswer & CDRF_NOTIFYPOSTPAINT)
        {
            NMLVCUSTOMDRAW post{};
            post.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
            post.nmcd.hdc = dc;
            post.nmcd.rc = bounds;
            post.nmcd.dwItemSpec = DWORD_PTR(index);
            post.nmcd.lItemlParam = OwnerData(lv) ? 0 : lv->items[size_t(index)].lParam;
            CustomDraw(lv, post, alive);
            if (!alive)
                break;
        }
    }
    // Once the window is gone, nothing more is drawn and the parent gets no final stage.
    if (!alive || lv->dead || !IsWindow(hwnd))
        return;
    if (view == LV_VIEW_DETAILS && (lv->exStyle & LVS_EX_GRIDLINES))
    {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        const int h = RowHeight(lv);
        // Each line takes the last pixel of its row: with a header of 24 and rows of 18 they fall
        // at 41, 59 and so on, past the last item down to the bottom of the client area.
        for (int y = headerBottom + h - 1; y < client.bottom; y += h)
        {
            MoveToEx(dc, client.left, y, nullptr);
            LineTo(dc, client.right, y);
        }
        // Column edges add up from the scrolled origin: with hpos at 30 and widths of 100 and 50,
        // the lines stand at 69 and 119.
        int x = -lv->hpos;
        for (int column : ColumnOrder(lv))
        {
            x += lv->columns[size_t(column)].width;
            MoveToEx(dc, x - 1, headerBottom, nullptr);
            LineTo(dc, x - 1, client.bottom);
        }
        // A pen must not be deleted while it is selected in a DC, so the old one goes back first.
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
    // Restoring this level also drops the deeper ones still open, such as those kept for
    // CDRF_NEWFONT or left by a break out of the loop.
    RestoreDC(dc, saved);
    if (pre & CDRF_NOTIFYPOSTPAINT)
    {
        NMLVCUSTOMDRAW post{};
        post.nmcd.dwDrawStage = CDDS_POSTPAINT;
        post.nmcd.hdc = dc;
        post.nmcd.rc = client;
        CustomDraw(lv, post, alive);
    }
}

} // namespace win32::controls::list
