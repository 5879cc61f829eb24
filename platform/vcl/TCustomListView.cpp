/*
 * Drives the platform's list view window while its items, columns and settings outlive any single
 * window. CreateWnd sends colours, styles, image lists, columns and items to a new window, and
 * DestroyWnd takes the items and columns back. Setters either message the live window or store a
 * creation style and rebuild it. The window's notifications reach WndProc as CN_NOTIFY and go to
 * Notify, which finds the item or column concerned and calls the small method that raises the
 * program's event. Handlers may delete items, so Notify looks an item up again before reusing it
 * after an event.
 */
#include "TCustomListView.h"

#include "TCustomImageList.h"
#include "controls/listview.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

TCustomListView::TCustomListView(TComponent* owner)
    : TWinControl(owner), m_items(std::make_unique<TListItems>(this)),
      m_columns(std::make_unique<TListColumns>(this)), m_canvas(std::make_unique<TCanvas>())
{
    SetControlStyle(csCaptureMouse | csClickEvents | csDoubleClicks);
    SetBounds(0, 0, 250, 150);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
}

TCustomListView::~TCustomListView()
{
    // The window goes first, so that nothing it sends reaches items being freed; then every item
    // is deleted as the program would delete it, each told to OnDeletion once.
    DestroyHandle();
    m_items->Clear();
    // The image lists can outlive the view, and would otherwise notify a component that is gone.
    if (m_largeImages)
        m_largeImages->RemoveFreeNotification(this);
    if (m_smallImages)
        m_smallImages->RemoveFreeNotification(this);
}

void TCustomListView::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CreateSubClass(params, WC_LISTVIEW);
    // Indexed by the value of m_viewStyle, so the order must match TViewStyle; the same holds for
    // the table in SetViewStyle.
    static const DWORD kViews[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    // The image lists belong to the program, never to the window.
    params.Style |= kViews[m_viewStyle] | LVS_SHAREIMAGELISTS | LVS_AUTOARRANGE;
    // Several of these styles switch something off or state the opposite of the setting, hence the
    // negated tests: HideSelection false, for example, adds LVS_SHOWSELALWAYS.
    if (!m_multiSelect)
        params.Style |= LVS_SINGLESEL;
    if (!m_hideSelection)
        params.Style |= LVS_SHOWSELALWAYS;
    if (!m_readOnly)
        params.Style |= LVS_EDITLABELS;
    if (!m_showColumnHeaders)
        params.Style |= LVS_NOCOLUMNHEADER;
    if (!m_columnClick)
        params.Style |= LVS_NOSORTHEADER;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListView::CreateWnd()
{
    TWinControl::CreateWnd();
    if (!HandleAllocated())
        return;
    HWND window = GetHandle();
    SendMessageA(window, LVM_SETBKCOLOR, 0, LPARAM(ColorToRGB(GetColor())));
    SendMessageA(window, LVM_SETTEXTBKCOLOR, 0, LPARAM(ColorToRGB(GetColor())));
    UpdateExtendedStyle();
    ApplyImages();
    // Both values at 0 mean the system's spacing, which a new window already has, so nothing is
    // sent.
    if (m_iconSpacing.cx > 0 || m_iconSpacing.cy > 0)
        SendMessageA(window, LVM_SETICONSPACING, 0, MAKELPARAM(m_iconSpacing.cx, m_iconSpacing.cy));
    // Columns go in before the items, whose sub-item texts are shown under them.
    m_columns->MoveToWindow(window);
    // Putting the kept items back changes nothing the program should hear of.
    m_filling = true;
    // Inserting items and restoring their states makes the window send LVN_ITEMCHANGED; while
    // m_filling is set, Notify drops these.
    m_items->MoveToWindow(window);
    m_filling = false;
}

void TCustomListView::DestroyWnd()
{
    // The items and columns are read from the window while it still exists, ahead of the base
    // call. A view being destroyed will not get another window, so it skips this.
    if (HandleAllocated() && !(GetComponentState() & csDestroying))
    {
        m_items->KeepFromWindow(GetHandle());
        m_columns->KeepFromWindow(GetHandle());
    }
    TWinControl::DestroyWnd();
}

void TCustomListView::UpdateExtendedStyle()
{
    if (!HandleAllocated())
        return;
    // Info tips are asked for with LVN_GETINFOTIP, answered by OnInfoTip.
    DWORD ex = LVS_EX_INFOTIP;
    if (m_rowSelect)
        ex |= LVS_EX_FULLROWSELECT;
    if (m_gridLines)
        ex |= LVS_EX_GRIDLINES;
    // The first value is a mask of the bits to change. A bit in the mask but not in `ex` is
    // cleared, which is how turning grid lines off takes effect; other extended styles stay as
    // they are.
    SendMessageA(GetHandle(), LVM_SETEXTENDEDLISTVIEWSTYLE,
                 LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, LPARAM(ex));
}

void TCustomListView::ApplyImages()
{
    if (!HandleAllocated())
        return;
    // A null handle takes the image list away from the window.
    SendMessageA(GetHandle(), LVM_SETIMAGELIST, LVSIL_NORMAL,
                 reinterpret_cast<LPARAM>(m_largeImages ? m_largeImages->GetHandle() : nullptr));
    SendMessageA(GetHandle(), LVM_SETIMAGELIST, LVSIL_SMALL,
                 reinterpret_cast<LPARAM>(m_smallImages ? m_smallImages->GetHandle() : nullptr));
}

void TCustomListView::SetLargeImages(TCustomImageList* value)
{
    if (value == m_largeImages)
        return;
    // One image list may serve both sizes. Its free notification is removed only when the other
    // slot does not use it, or Notification would miss its deletion and leave a dangling pointer
    // there.
    if (m_largeImages && m_largeImages != m_smallImages)
        m_largeImages->RemoveFreeNotification(this);
    m_largeImages = value;
    if (value)
        value->FreeNotification(this);
    ApplyImages();
}

void TCustomListView::SetSmallImages(TCustomImageList* value)
{
    if (value == m_smallImages)
        return;
    // The same rule as in SetLargeImages, seen from the other slot.
    if (m_smallImages && m_smallImages != m_largeImages)
        m_smallImages->RemoveFreeNotification(this);
    m_smallImages = value;
    if (value)
        value->FreeNotification(this);
    ApplyImages();
}

void TCustomListView::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != opRemove)
        return;
    // Two separate tests, because the list being freed can sit in both slots.
    if (component == m_largeImages)
        m_largeImages = nullptr;
    if (component == m_smallImages)
        m_smallImages = nullptr;
    // Also true when a slot was empty before; the window is then just given the same handles
    // again.
    if (!m_largeImages || !m_smallImages)
        ApplyImages();
}

void TCustomListView::SetViewStyle(TViewStyle value)
{
    if (value == m_viewStyle)
        return;
    // Stored even without a window, since CreateParams reads it for the next one. A live window
    // switches in place with LVM_SETVIEW and needs no rebuilding.
    m_viewStyle = value;
    static const WPARAM kViews[] = {LV_VIEW_ICON, LV_VIEW_SMALLICON, LV_VIEW_LIST, LV_VIEW_DETAILS};
    if (HandleAllocated())
        SendMessageA(GetHandle(), LVM_SETVIEW, kViews[value], 0);
}

void TCustomListView::SetIconSpacing(int cx, int cy)
{
    // Negative values become 0, which stands for the system's spacing. SetIconSpacing(80, -5)
    // stores 80 and 0, and sends 80 and -1.
    m_iconSpacing = TSize{std::max(cx, 0), std::max(cy, 0)};
    if (!HandleAllocated())
        return;
    // -1 gives the window back the system's spacing for that direction.
    const int x = m_iconSpacing.cx > 0 ? m_iconSpacing.cx : -1;
    const int y = m_iconSpacing.cy > 0 ? m_iconSpacing.cy : -1;
    SendMessageA(GetHandle(), LVM_SETICONSPACING, 0, MAKELPARAM(x, y));
}

AnsiString TCustomListView::ItemText(TListItem* item, int column)
{
    if (column == 0)
        return item->GetCaption();
    TStrings* subs = item->GetSubItems();
    // Column n shows sub-item n - 1, and a missing one reads as empty text. With one sub-item,
    // column 1 gives its text, while column 2 fails the test 1 < 1 and gives "".
    return column - 1 < subs->GetCount() ? subs->GetStrings(column - 1) : AnsiString();
}

int TCustomListView::ItemImage(TListItem* item)
{
    return item->GetImageIndex();
}

void TCustomListView::SetMultiSelect(bool value)
{
    if (value == m_multiSelect)
        return;
    m_multiSelect = value;
    // LVS_SINGLESEL is set in CreateParams, so the window is rebuilt, with DestroyWnd and
    // CreateWnd carrying the items and columns across.
    RecreateWnd();
}

void TCustomListView::SetRowSelect(bool value)
{
    if (value == m_rowSelect)
        return;
    m_rowSelect = value;
    // Row selection and grid lines are extended styles, which a live window accepts without being
    // rebuilt.
    UpdateExtendedStyle();
}

void TCustomListView::SetHideSelection(bool value)
{
    if (value == m_hideSelection)
        return;
    m_hideSelection = value;
    RecreateWnd();
}

void TCustomListView::SetReadOnly(bool value)
{
    if (value == m_readOnly)
        return;
    // Besides the style of the next window, this decides the answer of CanEdit.
    m_readOnly = value;
    RecreateWnd();
}

void TCustomListView::SetGridLines(bool value)
{
    if (value == m_gridLines)
        return;
    m_gridLines = value;
    UpdateExtendedStyle();
}

void TCustomListView::SetShowColumnHeaders(bool value)
{
    if (value == m_showColumnHeaders)
        return;
    m_showColumnHeaders = value;
    RecreateWnd();
}

void TCustomListView::SetColumnClick(bool value)
{
    if (value == m_columnClick)
        return;
    m_columnClick = value;
    RecreateWnd();
}

TListItem* TCustomListView::GetNextItem(TListItem* start, TSearchDirection direction,
                                        TItemStates states) const
{
    if (!HandleAllocated())
        return nullptr;
    // Indexed by TSearchDirection, so the order of the entries must follow that enum.
    static const UINT kDirections[] = {LVNI_TOLEFT, LVNI_TORIGHT, LVNI_ABOVE, LVNI_BELOW, LVNI_ALL};
    UINT flags = kDirections[direction];
    // The flags add up: an item must have every state asked for to be found.
    if (states.Contains(isCut))
        flags |= LVNI_CUT;
    if (states.Contains(isDropHilited))
        flags |= LVNI_DROPHILITED;
    if (states.Contains(isFocused))
        flags |= LVNI_FOCUSED;
    if (states.Contains(isSelected))
        flags |= LVNI_SELECTED;
    // The search leaves out the start item, and -1 begins before the first one. Passing each
    // result back as `start` with sdAll walks through all matches until null comes back.
    const int from = start ? start->GetIndex() : -1;
    auto* self = const_cast<TCustomListView*>(this);
    const int index = int(SendMessageA(self->GetHandle(), LVM_GETNEXTITEM, WPARAM(from), LPARAM(flags)));
    // The window's index is used directly in m_items, which relies on both having the same order;
    // CustomSort restores that after sorting.
    return index >= 0 && index < m_items->GetCount() ? m_items->GetItem(index) : nullptr;
}

TListItem* TCustomListView::GetSelected() const
{
    return GetNextItem(nullptr, sdAll, isSelected);
}

void TCustomListView::SetSelected(TListItem* item)
{
    if (!HandleAllocated())
    {
        // Without a window the items hold their own selected flags, so each one is set or cleared
        // here.
        for (int i = 0; i < m_items->GetCount(); ++i)
            m_items->GetItem(i)->SetSelected(m_items->GetItem(i) == item);
        return;
    }
    // LVM_SETITEMSTATE with index -1 is every item.
    LVITEMA off{};
    // The mask names the bits to change and the state stays 0, so only the selection is cleared. A
    // null item ends here, with nothing selected.
    off.stateMask = LVIS_SELECTED;
    SendMessageA(GetHandle(), LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&off));
    if (item)
    {
        item->SetSelected(true);
        item->SetFocused(true);
    }
}

TListItem* TCustomListView::GetItemFocused() const
{
    return GetNextItem(nullptr, sdAll, isFocused);
}

void TCustomListView::SetItemFocused(TListItem* item)
{
    // Null takes the focus away from the item that has it, if there is one.
    if (item)
        item->SetFocused(true);
    else if (TListItem* focused = GetItemFocused())
        focused->SetFocused(false);
}

int TCustomListView::GetSelCount() const
{
    // Without a window the count comes from the items' own flags.
    if (!HandleAllocated())
    {
        int count = 0;
        for (int i = 0; i < m_items->GetCount(); ++i)
            count += m_items->GetItem(i)->GetSelected() ? 1 : 0;
        return count;
    }
    return int(SendMessageA(const_cast<TCustomListView*>(this)->GetHandle(), LVM_GETSELECTEDCOUNT, 0, 0));
}

TListItem* TCustomListView::GetItemAt(int x, int y) const
{
    if (!HandleAllocated())
        return nullptr;
    LVHITTESTINFO hit{};
    hit.pt = POINT{x, y};
    SendMessageA(const_cast<TCustomListView*>(this)->GetHandle(), LVM_HITTEST, 0,
                 reinterpret_cast<LPARAM>(&hit));
    // LVHT_ONITEM covers an item's icon, label and state icon; a point on empty space gives null.
    if (!(hit.flags & LVHT_ONITEM) || hit.iItem < 0 || hit.iItem >= m_items->GetCount())
        return nullptr;
    return m_items->GetItem(hit.iItem);
}

TListItem* TCustomListView::GetTopItem() const
{
    // In the icon views LVM_GETTOPINDEX answers 0, which would pass for the first item, so those
    // views give null.
    if (!HandleAllocated() || (m_viewStyle != vsReport && m_viewStyle != vsList))
        return nullptr;
    const int index =
        int(SendMessageA(const_cast<TCustomListView*>(this)->GetHandle(), LVM_GETTOPINDEX, 0, 0));
    return index >= 0 && index < m_items->GetCount() ? m_items->GetItem(index) : nullptr;
}

void TCustomListView::Arrange(TListArrangement code)
{
    if (!HandleAllocated())
        return;
    // Stays in force for a code that matches none of the tests below.
    WPARAM how = LVA_DEFAULT;
    if (code == arAlignLeft)
        how = LVA_ALIGNLEFT;
    else if (code == arAlignTop)
        how = LVA_ALIGNTOP;
    else if (code == arSnapToGrid)
        how = LVA_SNAPTOGRID;
    SendMessageA(GetHandle(), LVM_ARRANGE, how, 0);
}

void TCustomListView::Scroll(int dx, int dy)
{
    if (HandleAllocated())
        SendMessageA(GetHandle(), LVM_SCROLL, WPARAM(dx), LPARAM(dy));
}

bool TCustomListView::IsEditing() const
{
    // The window has an edit control only while a label is being edited.
    return HandleAllocated() &&
           SendMessageA(const_cast<TCustomListView*>(this)->GetHandle(), LVM_GETEDITCONTROL, 0, 0) != 0;
}

int CALLBACK TCustomListView::CompareItems(LPARAM a, LPARAM b, LPARAM data)
{
    // LVM_SORTITEMS passes on the lParam of two items, here TListItem pointers, and the view as
    // the extra value. The order is decided by the function given to CustomSort, else by
    // OnCompare, else by the captions without regard to case.
    auto* view = reinterpret_cast<TCustomListView*>(data);
    if (view->m_sortCompare)
        return view->m_sortCompare(intptr_t(a), intptr_t(b), view->m_sortData);
    auto* item1 = reinterpret_cast<TListItem*>(a);
    auto* item2 = reinterpret_cast<TListItem*>(b);
    if (view->OnCompare)
    {
        // A handler that leaves this alone makes the two items count as equal.
        int compare = 0;
        view->OnCompare(view, item1, item2, view->m_sortData, compare);
        return compare;
    }
    return strcasecmp(item1->GetCaption().c_str(), item2->GetCaption().c_str());
}

bool TCustomListView::CustomSort(TLVCompare compare, intptr_t data)
{
    // The sorting is done by the window, so one is created if needed; without it the sort reports
    // false.
    if (!HandleAllocated())
        HandleNeeded();
    if (!HandleAllocated())
        return false;
    // The callback receives a single extra value, already used for the view, so the function and
    // its data wait in members. SendMessageA returns only after the sort, so they can be cleared
    // right after it.
    m_sortCompare = compare;
    m_sortData = data;
    const bool sorted = SendMessageA(GetHandle(), LVM_SORTITEMS, reinterpret_cast<WPARAM>(this),
                                     reinterpret_cast<LPARAM>(&CompareItems)) != 0;
    m_sortCompare = nullptr;
    m_sortData = 0;
    // The window has moved its rows but m_items still has the old order. Without this step an
    // index from the window would lead to the wrong item.
    m_items->TakeOrderFromWindow(GetHandle());
    return sorted;
}

bool TCustomListView::AlphaSort()
{
    // With no function given, CompareItems falls back to OnCompare or the captions.
    return CustomSort(nullptr, 0);
}

void TCustomListView::Delete(TListItem* item)
{
    if (OnDeletion)
        OnDeletion(this, item);
}

void TCustomListView::InsertItem(TListItem* item)
{
    if (OnInsert)
        OnInsert(this, item);
}

bool TCustomListView::CanEdit(TListItem* item)
{
    // A read-only view refuses without asking the program; otherwise a handler can veto the edit
    // by clearing `allow`.
    bool allow = !m_readOnly;
    if (allow && OnEditing)
        OnEditing(this, item, allow);
    return allow;
}

void TCustomListView::Edit(TListItem* item, AnsiString& text)
{
    // The handler may change the text in place, and Notify then uses the result as the caption.
    if (OnEdited)
        OnEdited(this, item, text);
}

void TCustomListView::ColClick(TListColumn* column)
{
    if (OnColumnClick)
        OnColumnClick(this, column);
}

void TCustomListView::Change(TListItem* item, TItemChange change)
{
    if (OnChange)
        OnChange(this, item, change);
}

void TCustomListView::DoSelectItem(TListItem* item, bool selected)
{
    if (OnSelectItem)
        OnSelectItem(this, item, selected);
}

bool TCustomListView::CustomDraw(const TRect& rect)
{
    // Without a handler, or if it leaves the flag alone, the window does its own drawing.
    bool defaultDraw = true;
    if (OnCustomDraw)
        OnCustomDraw(this, rect, defaultDraw);
    return defaultDraw;
}

bool TCustomListView::CustomDrawItem(TListItem* item, TCustomDrawState state)
{
    bool defaultDraw = true;
    if (OnCustomDrawItem)
        OnCustomDrawItem(this, item, state, defaultDraw);
    return defaultDraw;
}

LRESULT TCustomListView::NotifyCustomDraw(NMLVCUSTOMDRAW* draw)
{
    NMCUSTOMDRAW& cd = draw->nmcd;
    // The first stage covers the whole control. Its answer decides whether the window asks about
    // single items at all: only CDRF_NOTIFYITEMDRAW brings the CDDS_ITEMPREPAINT calls handled
    // further down.
    if (cd.dwDrawStage == CDDS_PREPAINT)
    {
        const bool items = IsCustomDrawnItem();
        if (!OnCustomDraw && !items)
            return CDRF_DODEFAULT;
        bool defaultDraw = true;
        if (OnCustomDraw)
        {
            m_canvas->SetHandle(cd.hdc);
            // The handler starts from the view's own font and colour, not from what the last
            // drawing left on the canvas.
            m_canvas->GetFont()->Assign(*GetFont());
            m_canvas->GetBrush()->SetColor(GetColor());
            defaultDraw = CustomDraw(TRect(cd.rc.left, cd.rc.top, cd.rc.right, cd.rc.bottom));
            // The device context belongs to the notification, so the canvas lets go of it once the
            // handler returns.
            m_canvas->SetHandle(nullptr);
        }
        if (!defaultDraw)
            return CDRF_SKIPDEFAULT;
        return items ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
    }
    if (cd.dwDrawStage != CDDS_ITEMPREPAINT || !IsCustomDrawnItem())
        return CDRF_DODEFAULT;
    TListItem* item = m_items->FromParam(cd.lItemlParam);
    if (!item)
        return CDRF_DODEFAULT;
    TCustomDrawState state;
    if (cd.uItemState & CDIS_SELECTED)
        state << cdsSelected;
    if (cd.uItemState & CDIS_FOCUS)
        state << cdsFocused;
    if (cd.uItemState & CDIS_HOT)
        state << cdsHot;
    m_canvas->SetHandle(cd.hdc);
    m_canvas->GetFont()->Assign(*GetFont());
    m_canvas->GetBrush()->SetColor(GetColor());
    // Remembered to tell whether the handler changes them. Only a changed colour is passed on, so
    // an untouched item keeps the colours the window chose.
    const TColor fontColor = m_canvas->GetFont()->GetColor();
    const TColor brushColor = m_canvas->GetBrush()->GetColor();
    const bool defaultDraw = CustomDrawItem(item, state);
    // Colours the handler chose for the control's own drawing of the item.
    if (defaultDraw && m_canvas->GetFont()->GetColor() != fontColor)
        draw->clrText = ColorToRGB(m_canvas->GetFont()->GetColor());
    if (defaultDraw && m_canvas->GetBrush()->GetColor() != brushColor)
        draw->clrTextBk = ColorToRGB(m_canvas->GetBrush()->GetColor());
    m_canvas->SetHandle(nullptr);
    // When the handler has drawn the item itself, the window must not paint over it.
    return defaultDraw ? CDRF_DODEFAULT : CDRF_SKIPDEFAULT;
}

void TCustomListView::Notify(TMessage& message)
{
    auto* header = reinterpret_cast<NMHDR*>(message.LParam);
    message.Result = 0;
    const UINT code = header->code;
    if (code == UINT(NM_CUSTOMDRAW))
    {
        message.Result = NotifyCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
        return;
    }
    if (code == UINT(LVN_ITEMCHANGED))
    {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
        TListItem* item = m_items->FromParam(nm->lParam);
        // Falls back on the row number when the lParam leads to no item. A change to all items at
        // once comes with index -1, finds no item and raises no event.
        if (!item && nm->iItem >= 0 && nm->iItem < m_items->GetCount())
            item = m_items->GetItem(nm->iItem);
        if (!item || m_filling)
            return;
        if (nm->uChanged & LVIF_TEXT)
            Change(item, ctText);
        // The handler of the previous event may have deleted the item, so it is looked up in the
        // list before each further event.
        if ((nm->uChanged & LVIF_IMAGE) && m_items->IndexOf(item) >= 0)
            Change(item, ctImage);
        if (!(nm->uChanged & LVIF_STATE) || m_items->IndexOf(item) < 0)
            return;
        const bool wasSelected = (nm->uOldState & LVIS_SELECTED) != 0;
        const bool isSelectedNow = (nm->uNewState & LVIS_SELECTED) != 0;
        Change(item, ctState);
        // Moving just the focus is a state change too: it raises OnChange but not OnSelectItem,
        // which needs the selected bit to differ.
        if (wasSelected != isSelectedNow && m_items->IndexOf(item) >= 0)
            DoSelectItem(item, isSelectedNow);
        return;
    }
    if (code == UINT(LVN_BEGINDRAG))
    {
        // The window has already seen the pointer move far enough, so the drag starts at once.
        if (GetDragMode() == dmAutomatic)
            BeginDrag(true);
        return;
    }
    if (code == UINT(LVN_COLUMNCLICK))
    {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
        if (nm->iSubItem >= 0 && nm->iSubItem < m_columns->GetCount())
            ColClick(m_columns->GetItem(nm->iSubItem));
        return;
    }
    if (code == UINT(LVN_BEGINLABELEDITA))
    {
        auto* nm = reinterpret_cast<NMLVDISPINFOA*>(header);
        TListItem* item = m_items->FromParam(nm->item.lParam);
        // TRUE cancels the edit, so an item that cannot be found is refused as well.
        message.Result = item && CanEdit(item) ? FALSE : TRUE;
        return;
    }
    if (code == UINT(LVN_ENDLABELEDITA))
    {
        auto* nm = reinterpret_cast<NMLVDISPINFOA*>(header);
        TListItem* item = m_items->FromParam(nm->item.lParam);
        // A null text means that the user cancelled the edit, and the caption stays as it was.
        if (!item || !nm->item.pszText)
            return;
        AnsiString text(nm->item.pszText);
        // OnEdited may delete the item, which is why it is looked up again before its caption is
        // set.
        Edit(item, text);
        // The caption goes into the window from here; the window must not put the typed text back.
        if (m_items->IndexOf(item) >= 0)
            item->SetCaption(text);
        message.Result = FALSE;
        return;
    }
    if (code == UINT(LVN_GETDISPINFOA))
    {
        auto* nm = reinterpret_cast<NMLVDISPINFOA*>(header);
        TListItem* item = m_items->FromParam(nm->item.lParam);
        if (!item)
            return;
        if ((nm->item.mask & LVIF_TEXT) && nm->item.pszText && nm->item.cchTextMax > 0)
        {
            const AnsiString text = ItemText(item, nm->item.iSubItem);
            // strncpy writes no terminator when the text fills the space, so the last place is set
            // by hand. With room for 5 characters, "abcdef" becomes "abcd" and the terminator.
            std::strncpy(nm->item.pszText, text.c_str(), size_t(nm->item.cchTextMax) - 1);
            nm->item.pszText[nm->item.cchTextMax - 1] = '\0';
        }
        // Only the first column takes the item's image.
        if ((nm->item.mask & LVIF_IMAGE) && nm->item.iSubItem == 0)
            nm->item.iImage = ItemImage(item);
        return;
    }
    if (code == UINT(LVN_GETINFOTIPA))
    {
        auto* nm = reinterpret_cast<NMLVGETINFOTIPA*>(header);
        // With no handler, no valid item or no room for text, the window's buffer is left
        // untouched.
        if (!OnInfoTip || nm->iItem < 0 || nm->iItem >= m_items->GetCount() || !nm->pszText ||
            nm->cchTextMax <= 0)
            return;
        AnsiString tip;
        OnInfoTip(this, m_items->GetItem(nm->iItem), tip);
        std::strncpy(nm->pszText, tip.c_str(), size_t(nm->cchTextMax) - 1);
        nm->pszText[nm->cchTextMax - 1] = '\0';
        return;
    }
}

void TCustomListView::WndProc(TMessage& message)
{
    if (message.Msg == CN_NOTIFY)
    {
        Notify(message);
        return;
    }
    if (message.Msg == WM_LBUTTONDOWN && GetDragMode() == dmAutomatic)
    {
        // The window tells when the pointer has moved far enough (LVN_BEGINDRAG); a press alone
        // selects and must not start a drag.
        SetDragMode(dmManual);
        // A handler run by the base call may delete the view. This copy keeps the flag readable
        // after that, so the drag mode is restored only on a view that still exists.
        const std::shared_ptr<bool> alive = m_alive;
        TWinControl::WndProc(message);
        if (*alive)
            SetDragMode(dmAutomatic);
        return;
    }
    TWinControl::WndProc(message);
    // The window paints its own background and the labels' background in the view's colour.
    if (message.Msg == CM_COLORCHANGED && HandleAllocated())
    {
        SendMessageA(GetHandle(), LVM_SETBKCOLOR, 0, LPARAM(ColorToRGB(GetColor())));
        SendMessageA(GetHandle(), LVM_SETTEXTBKCOLOR, 0, LPARAM(ColorToRGB(GetColor())));
    }
}
