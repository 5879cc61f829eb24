/*
 * Carries a list box's settings, strings and selection from one platform window to the next.
 * CreateParams turns the settings into window styles, CreateWnd fills the new window with the
 * items and then the selection, and DestroyWnd takes both out again. A setter whose value is a
 * creation style therefore stores it and rebuilds the window, while selection, scrolling and hit
 * testing are messages to the live window. Command, drawing and measuring notifications come back
 * through WndProc, which turns them into Click, DrawItem and MeasureItem.
 */
#include "TCustomListBox.h"

#include "EListError.h"
#include "TCanvas.h"

#include <string>

TCustomListBox::TCustomListBox(TComponent* owner) : TWinControl(owner), m_items(this, TItemStrings::kListBox)
{
    SetControlStyle(csSetCaption | csDoubleClicks);
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    // Owned by the list box and deleted in the destructor.
    m_canvas = new TCanvas();
}

TCustomListBox::~TCustomListBox()
{
    delete m_canvas;
}

void TCustomListBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CreateSubClass(params, "LISTBOX");
    // LBS_HASSTRINGS makes the window store the strings even when it is owner drawn; LBS_NOTIFY is
    // what makes it send the LBN_SELCHANGE that WndProc waits for.
    params.Style |= WS_VSCROLL | LBS_HASSTRINGS | LBS_NOTIFY;
    if (m_items.GetSorted())
        params.Style |= LBS_SORT;
    if (m_multiSelect)
        params.Style |= m_extendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
    if (m_style == lbOwnerDrawFixed)
        params.Style |= LBS_OWNERDRAWFIXED;
    else if (m_style == lbOwnerDrawVariable)
        params.Style |= LBS_OWNERDRAWVARIABLE;
    if (m_columns > 0)
        params.Style |= LBS_MULTICOLUMN | WS_HSCROLL;
    // Without this style the window trims its height to whole items: a client height of 90 with
    // items of 16 would shrink to 80.
    if (!m_integralHeight)
        params.Style |= LBS_NOINTEGRALHEIGHT;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWnd()
{
    TWinControl::CreateWnd();
    if (!HandleAllocated())
        return;
    HWND h = GetHandle();
    AssignControlId(h);
    // Fixed items share one height, set through index 0. Variable ones are measured singly through
    // CN_MEASUREITEM.
    if (m_style == lbOwnerDrawFixed)
        SendMessageA(h, LB_SETITEMHEIGHT, 0, m_itemHeight);
    // The items must be in the window before an index can be selected among them.
    m_items.MoveToWindow(h);
    SetColumnWidth();
    if (m_keptItemIndex >= 0)
        SetItemIndex(m_keptItemIndex);
    // From here on the window holds the selection; the kept index serves only while there is no
    // window.
    m_keptItemIndex = -1;
}

void TCustomListBox::DestroyWnd()
{
    // A control being destroyed gets no further window, so nothing is saved. Otherwise the index
    // and items must be read before the base call takes the window away.
    if (HandleAllocated() && !(GetComponentState() & csDestroying))
    {
        m_keptItemIndex = GetItemIndex();
        m_items.KeepFromWindow(GetHandle());
    }
    TWinControl::DestroyWnd();
}

int TCustomListBox::GetItemIndex()
{
    if (!HandleAllocated())
        return m_keptItemIndex;
    if (m_multiSelect)
        return static_cast<int>(SendMessageA(GetHandle(), LB_GETCARETINDEX, 0, 0));
    return static_cast<int>(SendMessageA(GetHandle(), LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(int value)
{
    // Without a window the index is only noted, and CreateWnd applies it later.
    if (!HandleAllocated())
    {
        m_keptItemIndex = value;
        return;
    }
    // Moving the caret does not select the item; FALSE scrolls until it is fully visible.
    if (m_multiSelect)
        SendMessageA(GetHandle(), LB_SETCARETINDEX, WPARAM(value), FALSE);
    else
        SendMessageA(GetHandle(), LB_SETCURSEL, WPARAM(value), 0);
}

void TCustomListBox::SetMultiSelect(bool value)
{
    if (value == m_multiSelect)
        return;
    m_multiSelect = value;
    RecreateWnd();
}

void TCustomListBox::SetExtendedSelect(bool value)
{
    if (value == m_extendedSelect)
        return;
    m_extendedSelect = value;
    RecreateWnd();
}

bool TCustomListBox::GetSelected(int index)
{
    // The window answers a positive value for selected, 0 for not selected and LB_ERR for an index
    // out of range.
    const LRESULT r = SendMessageA(GetHandle(), LB_GETSEL, WPARAM(index), 0);
    if (r < 0)
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return r != 0;
}

void TCustomListBox::SetSelected(int index, bool value)
{
    HWND h = GetHandle();
    LRESULT r;
    if (m_multiSelect)
        r = SendMessageA(h, LB_SETSEL, value ? TRUE : FALSE, LPARAM(index));
    else
    {
        // One selection only: selecting moves it, deselecting the selected one clears it.
        if (index < 0 || index >= m_items.GetCount())
            r = LB_ERR;
        else
        {
            // The range was checked above, so the results of LB_SETCURSEL are ignored: clearing
            // with -1 returns LB_ERR even when it works.
            r = 0;
            if (value)
                SendMessageA(h, LB_SETCURSEL, WPARAM(index), 0);
            else if (GetItemIndex() == index)
                SendMessageA(h, LB_SETCURSEL, WPARAM(-1), 0);
        }
    }
    if (r == LB_ERR)
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

int TCustomListBox::GetSelCount()
{
    if (!m_multiSelect)
        return -1;
    return static_cast<int>(SendMessageA(GetHandle(), LB_GETSELCOUNT, 0, 0));
}

void TCustomListBox::ClearSelection()
{
    // With LB_SETSEL an index of -1 addresses all items at once.
    if (m_multiSelect)
        SendMessageA(GetHandle(), LB_SETSEL, FALSE, -1);
    else
        SetItemIndex(-1);
}

void TCustomListBox::SelectAll()
{
    if (m_multiSelect)
        SendMessageA(GetHandle(), LB_SETSEL, TRUE, -1);
}

void TCustomListBox::SetSorted(bool value)
{
    if (value == m_items.GetSorted())
        return;
    // The window sorts as it takes the items back.
    if (HandleAllocated())
    {
        // The flag changes while no window exists, so that CreateParams adds or omits LBS_SORT for
        // the one HandleNeeded makes.
        DestroyHandle();
        m_items.SetSorted(value);
        HandleNeeded();
    }
    else
        m_items.SetSorted(value);
}

void TCustomListBox::SetStyle(TListBoxStyle value)
{
    if (value == m_style)
        return;
    m_style = value;
    RecreateWnd();
}

int TCustomListBox::GetItemHeight()
{
    // A standard list takes its item height from the window; the owner-drawn styles use the stored
    // one.
    if (HandleAllocated() && m_style == lbStandard)
        return static_cast<int>(SendMessageA(GetHandle(), LB_GETITEMHEIGHT, 0, 0));
    return m_itemHeight;
}

void TCustomListBox::SetItemHeight(int value)
{
    if (value <= 0 || value == m_itemHeight)
        return;
    m_itemHeight = value;
    RecreateWnd();
}

int TCustomListBox::GetTopIndex()
{
    return static_cast<int>(SendMessageA(GetHandle(), LB_GETTOPINDEX, 0, 0));
}

void TCustomListBox::SetTopIndex(int value)
{
    if (GetTopIndex() != value)
        SendMessageA(GetHandle(), LB_SETTOPINDEX, WPARAM(value), 0);
}

// Going from 0 to 3 columns rebuilds the window, because LBS_MULTICOLUMN is a creation style;
// going from 3 to 2 only sets a new width.
void TCustomListBox::SetColumns(int value)
{
    if (value < 0 || value == m_columns)
        return;
    // Between one and several columns the window's kind changes.
    if ((value == 0) != (m_columns == 0))
    {
        m_columns = value;
        RecreateWnd();
        return;
    }
    m_columns = value;
    SetColumnWidth();
}

void TCustomListBox::SetColumnWidth()
{
    if (!HandleAllocated() || m_columns <= 0)
        return;
    RECT r{};
    ::GetClientRect(GetHandle(), &r);
    // Rounded up, so that no more than m_columns columns fit: 100 pixels for 3 columns give (100 +
    // 2) / 3 = 34.
    const int width = (r.right - r.left + m_columns - 1) / m_columns;
    if (width > 0)
        SendMessageA(GetHandle(), LB_SETCOLUMNWIDTH, WPARAM(width), 0);
}

void TCustomListBox::SetIntegralHeight(bool value)
{
    if (value == m_integralHeight)
        return;
    m_integralHeight = value;
    RecreateWnd();
}

int TCustomListBox::ItemAtPos(TPoint pos, bool existing)
{
    const int count = m_items.GetCount();
    RECT client{};
    ::GetClientRect(GetHandle(), &client);
    if (pos.x >= client.left && pos.x < client.right && pos.y >= client.top && pos.y < client.bottom)
    {
        // Items above the top index are scrolled out of view, so the search begins there.
        for (int i = GetTopIndex(); i < count; ++i)
        {
            RECT r{};
            if (SendMessageA(GetHandle(), LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r)) == LB_ERR)
                break;
            if (pos.x >= r.left && pos.x < r.right && pos.y >= r.top && pos.y < r.bottom)
                return i;
        }
    }
    // A miss in a list of 5 items gives -1, or 5 when `existing` is false.
    return existing ? -1 : count;
}

TRect TCustomListBox::ItemRect(int index)
{
    TRect r;
    const int count = m_items.GetCount();
    if (index >= 0 && (index < count || (index == 0 && count == 0)))
    {
        if (SendMessageA(GetHandle(), LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r)) != LB_ERR)
            return r;
    }
    else if (index == count && count > 0)
    {
        // Just below the last item.
        SendMessageA(GetHandle(), LB_GETITEMRECT, WPARAM(count - 1), reinterpret_cast<LPARAM>(&r));
        // A last item from 32 to 48 gives the rectangle from 48 to 64.
        const int height = r.bottom - r.top;
        r.top += height;
        r.bottom += height;
        return r;
    }
    return TRect();
}

void TCustomListBox::DrawItem(int index, TRect rect, TOwnerDrawState state)
{
    // A handler replaces the default drawing completely, background included.
    if (OnDrawItem)
    {
        OnDrawItem(this, index, rect, state);
        return;
    }
    m_canvas->FillRect(rect);
    // An index outside the items, such as -1 for an empty list, gets only the background.
    if (index >= 0 && index < m_items.GetCount())
        m_canvas->TextOut(rect.left + 2, rect.top, m_items.GetStrings(index));
}

void TCustomListBox::MeasureItem(int index, int& height)
{
    if (OnMeasureItem)
        OnMeasureItem(this, index, height);
}

void TCustomListBox::WndProc(TMessage& message)
{
    switch (message.Msg)
    {
    case CN_COMMAND:
        // The window sends this for the user's changes, not for those made with LB_SETCURSEL or
        // LB_SETSEL, so setting ItemIndex raises no Click.
        if (HIWORD(message.WParam) == LBN_SELCHANGE)
            Click();
        message.Result = 0;
        return;
    case CN_DRAWITEM:
    {
        DrawOwnerDrawnItem(
            *m_canvas, *reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam), *GetFont(), *GetBrush(),
            [this](int index, const TRect& rect, TOwnerDrawState state) { DrawItem(index, rect, state); });
        message.Result = TRUE;
        return;
    }
    case CN_MEASUREITEM:
    {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
        // The stored height is the default that MeasureItem may change; other styles use it as it
        // is.
        int height = m_itemHeight;
        if (m_style == lbOwnerDrawVariable)
            MeasureItem(static_cast<int>(mis->itemID), height);
        mis->itemHeight = UINT(height);
        message.Result = TRUE;
        return;
    }
    case WM_SIZE:
        // The base handles the new size first, then the columns are divided over the new client
        // width.
        TWinControl::WndProc(message);
        SetColumnWidth();
        return;
    default:
        TWinControl::WndProc(message);
    }
}
