/*
 * Wraps the platform's COMBOBOX window and keeps its contents alive while that window comes and
 * goes. CreateParams turns the properties into window styles, so a change to one of those destroys
 * and rebuilds the window; DestroyWnd saves items, selection and text, and CreateWnd puts them
 * back. Notifications and keys come in through WndProc, which turns them into the virtual event
 * methods. Typed characters pass through DoKeyPress, which may open the list and complete the text
 * from the items.
 */
#include "TCustomComboBox.h"

#include <algorithm>

#include "TCanvas.h"

#include <cctype>
#include <string>

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), m_items(this, TItemStrings::kComboBox)
{
    // Replaces the base's default style, leaving out csClickEvents and csCaptureMouse: Click is
    // called on CBN_SELCHANGE instead.
    SetControlStyle(csSetCaption | csDoubleClicks | csFixedHeight);
    SetBounds(0, 0, 145, 21);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    m_canvas = new TCanvas();
}

TCustomComboBox::~TCustomComboBox()
{
    delete m_canvas;
}

void TCustomComboBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CreateSubClass(params, "COMBOBOX");
    params.Style |= WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL;
    switch (m_style)
    {
    case csDropDown:
        params.Style |= CBS_DROPDOWN;
        break;
    case csSimple:
        params.Style |= CBS_SIMPLE;
        break;
    case csDropDownList:
        params.Style |= CBS_DROPDOWNLIST;
        break;
    // Both owner-drawn styles are drop-down lists without an edit part, which is why text
    // restoring and completion test for csDropDown and csSimple alone.
    case csOwnerDrawFixed:
        params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED;
        break;
    case csOwnerDrawVariable:
        params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE;
        break;
    }
    if (m_items.GetSorted())
        params.Style |= CBS_SORT;
    // The window's height at creation is the field and the dropped list together.
    if (m_style != csSimple)
        params.Height = GetHeight() + m_dropDownCount * ListItemHeight() + 2;
}

// CreateParams needs this height before the window exists, so the font is measured on a screen DC
// instead of asking the combo box. With a field 21 high, 8 rows and lines of 13, the height asked
// for is 21 + 8 * 13 + 2 = 127.
int TCustomComboBox::ListItemHeight()
{
    if (m_style == csOwnerDrawFixed || m_style == csOwnerDrawVariable)
        return m_itemHeight;
    // The height the platform's list gives a line in the control's font.
    int height = m_itemHeight;
    HDC dc = GetDC(nullptr);
    if (dc)
    {
        HGDIOBJ old = SelectObject(dc, GetFont()->GetHandle());
        TEXTMETRICA tm{};
        if (GetTextMetricsA(dc, &tm) && tm.tmHeight > 0)
            height = tm.tmHeight;
        // The font has to be out of the DC before the DC is given back.
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    return height;
}

void TCustomComboBox::CreateWnd()
{
    TWinControl::CreateWnd();
    if (!HandleAllocated())
        return;
    HWND h = GetHandle();
    AssignControlId(h);
    if (m_maxLength > 0)
        SendMessageA(h, CB_LIMITTEXT, WPARAM(m_maxLength), 0);
    if (m_style == csOwnerDrawFixed)
    {
        // Index -1 sets the height of the selection field, index 0 that of the list rows.
        SendMessageA(h, CB_SETITEMHEIGHT, WPARAM(-1), m_itemHeight);
        SendMessageA(h, CB_SETITEMHEIGHT, 0, m_itemHeight);
    }
    // The order matters: an index can be selected once the items are in the window, and selecting
    // one overwrites the edit text, so the kept text goes in last.
    m_items.MoveToWindow(h);
    if (m_keptItemIndex >= 0)
        SendMessageA(h, CB_SETCURSEL, WPARAM(m_keptItemIndex), 0);
    m_keptItemIndex = -1;
    // The typed text comes back with the window, as it was and without a change event.
    if (m_textKept && (m_style == csDropDown || m_style == csSimple))
    {
        // WndProc drops any CBN_EDITCHANGE that arrives while this is set.
        m_restoringText = true;
        SendMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(m_keptText.c_str()));
        m_restoringText = false;
    }
    m_textKept = false;
}

void TCustomComboBox::DestroyWnd()
{
    // Everything must be read before the base destroys the window. A control that is itself being
    // destroyed has no later window to restore into and skips it.
    if (HandleAllocated() && !(GetComponentState() & csDestroying))
    {
        m_keptItemIndex = GetItemIndex();
        m_keptText = GetText();
        m_textKept = true;
        m_items.KeepFromWindow(GetHandle());
    }
    TWinControl::DestroyWnd();
}

void TCustomComboBox::Clear()
{
    m_items.Clear();
    SetText("");
}

void TCustomComboBox::SetStyle(TComboBoxStyle value)
{
    if (value == m_style)
        return;
    // The style is read in CreateParams, so an existing window has to be made again to show it.
    m_style = value;
    RecreateWnd();
}

int TCustomComboBox::GetItemIndex()
{
    // Without a window the kept index answers; -1 means no selection in both cases, as
    // CB_GETCURSEL gives CB_ERR, which is -1.
    if (!HandleAllocated())
        return m_keptItemIndex;
    return static_cast<int>(SendMessageA(GetHandle(), CB_GETCURSEL, 0, 0));
}

void TCustomComboBox::SetItemIndex(int value)
{
    if (!HandleAllocated())
    {
        m_keptItemIndex = value;
        return;
    }
    // Selecting by message sends no CBN_SELCHANGE, so setting the index from code runs neither
    // Click nor Select.
    if (GetItemIndex() != value)
        SendMessageA(GetHandle(), CB_SETCURSEL, WPARAM(value), 0);
}

void TCustomComboBox::SetSorted(bool value)
{
    if (value == m_items.GetSorted())
        return;
    if (HandleAllocated())
    {
        const AnsiString text = GetText();
        // CreateParams reads the sorted flag for CBS_SORT, so the flag changes between the old
        // window and the new one.
        DestroyHandle();
        m_items.SetSorted(value);
        HandleNeeded();
        if (m_style == csDropDown || m_style == csSimple)
            SetText(text);
    }
    else
        m_items.SetSorted(value);
}

void TCustomComboBox::SetDropDownCount(int value)
{
    // Refusing counts below 1 keeps the bounds of the clamp in AdjustDropDown in order.
    if (value < 1 || value == m_dropDownCount)
        return;
    m_dropDownCount = value;
    RecreateWnd();
}

int TCustomComboBox::GetItemHeight()
{
    if (HandleAllocated() && m_style != csOwnerDrawFixed && m_style != csOwnerDrawVariable)
        return static_cast<int>(SendMessageA(GetHandle(), CB_GETITEMHEIGHT, 0, 0));
    return m_itemHeight;
}

void TCustomComboBox::SetItemHeight(int value)
{
    if (value <= 0)
        return;
    m_itemHeight = value;
    if (!HandleAllocated())
        return;
    // Owner-drawn heights are settled while the window is made, by CreateWnd or CN_MEASUREITEM;
    // the other styles take the new height by message.
    if (m_style == csOwnerDrawFixed || m_style == csOwnerDrawVariable)
        RecreateWnd();
    else
        SendMessageA(GetHandle(), CB_SETITEMHEIGHT, 0, value);
}

void TCustomComboBox::SetMaxLength(int value)
{
    // Negative values become 0, which CB_LIMITTEXT takes as the platform's largest length.
    m_maxLength = value < 0 ? 0 : value;
    if (HandleAllocated())
        SendMessageA(GetHandle(), CB_LIMITTEXT, WPARAM(m_maxLength), 0);
}

bool TCustomComboBox::GetDroppedDown()
{
    return HandleAllocated() && SendMessageA(GetHandle(), CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(bool value)
{
    SendMessageA(GetHandle(), CB_SHOWDROPDOWN, value ? TRUE : FALSE, 0);
}

int TCustomComboBox::GetSelStart()
{
    // Stays 0 when the style has no edit part to fill it in.
    DWORD start = 0;
    SendMessageA(GetHandle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), 0);
    return int(start);
}

int TCustomComboBox::GetSelLength()
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(GetHandle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return int(end) - int(start);
}

void TCustomComboBox::SelectAll()
{
    // A high word of 0xFFFF is read as -1, meaning up to the end of the text.
    SendMessageA(GetHandle(), CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
}

void TCustomComboBox::Change()
{
    if (OnChange)
        OnChange(this);
}

// OnSelect takes the place of OnChange: picking an item reaches Change when no OnSelect is set.
void TCustomComboBox::Select()
{
    if (OnSelect)
        OnSelect(this);
    else
        Change();
}

void TCustomComboBox::DropDown()
{
    if (OnDropDown)
        OnDropDown(this);
}

void TCustomComboBox::AdjustDropDown()
{
    if (!HandleAllocated() || m_style == csSimple)
        return;
    // A size given to the field after it was made (a layout one pixel taller) would leave the list
    // that short: each drop sizes it anew, as tall as its items up to DropDownCount rows.
    const int rows = std::clamp(m_items.GetCount(), 1, m_dropDownCount);
    // Three items of height 13 under a field of 21 give 3 * 13 + 21 + 2 = 62, if DropDownCount is
    // at least 3. An empty list still gets one row.
    SetWindowPos(GetHandle(), nullptr, 0, 0, GetWidth(), GetItemHeight() * rows + GetHeight() + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void TCustomComboBox::CloseUp()
{
    if (OnCloseUp)
        OnCloseUp(this);
}

void TCustomComboBox::DrawItem(int index, TRect rect, TOwnerDrawState state)
{
    if (OnDrawItem)
    {
        OnDrawItem(this, index, rect, state);
        return;
    }
    m_canvas->FillRect(rect);
    // The index is -1 when the field is drawn with nothing selected; then the background alone is
    // painted.
    if (index >= 0 && index < m_items.GetCount())
        m_canvas->TextOut(rect.left + 2, rect.top, m_items.GetStrings(index));
}

void TCustomComboBox::MeasureItem(int index, int& height)
{
    if (OnMeasureItem)
        OnMeasureItem(this, index, height);
}

// True means the key has been used up. With "Apple" in the field, "ple" selected and the key 'r',
// the typed text is "Apr"; an item "April" then makes the text "April" with "il" selected.
bool TCustomComboBox::Completes(char key)
{
    // The typed text, with the selection replaced by the key, completed from the first item
    // that begins with it; the completed part stays selected so that typing goes on over it.
    const std::string text = GetText().c_str();
    const int start = GetSelStart();
    const int length = GetSelLength();
    // Completion needs the selection or caret to reach the end of the text; with the caret in the
    // middle the key is left to the edit part.
    if (start < 0 || size_t(start) > text.size() || size_t(start + length) != text.size())
        return false;
    const std::string typed = text.substr(0, size_t(start)) + key;
    for (int i = 0; i < m_items.GetCount(); ++i)
    {
        const std::string item = m_items.GetStrings(i).c_str();
        if (item.size() < typed.size())
            continue;
        bool same = true;
        // Case is ignored in the comparison. The casts matter because tolower is undefined for
        // negative char values, which characters above 127 can have.
        for (size_t k = 0; k < typed.size() && same; ++k)
            same =
                tolower(static_cast<unsigned char>(item[k])) == tolower(static_cast<unsigned char>(typed[k]));
        if (!same)
            continue;
        // Selecting comes first since it puts the item's own text in the field; SetText then
        // restores the letters as typed, so "apr" gives "april" even from "April".
        SendMessageA(GetHandle(), CB_SETCURSEL, WPARAM(i), 0);
        SetText(AnsiString((typed + item.substr(typed.size())).c_str()));
        SendMessageA(GetHandle(), CB_SETEDITSEL, 0, MAKELPARAM(typed.size(), 0xFFFF));
        Change();
        return true;
    }
    return false;
}

bool TCustomComboBox::DoKeyPress(char& key)
{
    if (TWinControl::DoKeyPress(key))
        return true;
    // Enter and Escape do not open the list.
    if (m_autoDropDown && !GetDroppedDown() && key != '\r' && key != 27)
        SetDroppedDown(true);
    // Control characters such as Backspace (8) are not completed. The unsigned cast keeps
    // characters above 127 from counting as negative.
    if (m_autoComplete && (m_style == csDropDown || m_style == csSimple) &&
        static_cast<unsigned char>(key) >= 32)
        return Completes(key);
    return false;
}

void TCustomComboBox::WndProc(TMessage& message)
{
    switch (message.Msg)
    {
    case CN_KEYDOWN:
    case CN_CHAR:
        // Keys typed into the edit part reach the control only here: that window is the
        // platform's own.
        if (HandleAllocated() && GetFocus() != GetHandle() && IsChild(GetHandle(), GetFocus()))
        {
            // The copied pointer outlives the control, so the flag can still be read if a key
            // handler frees it; after that no member may be touched.
            const std::shared_ptr<bool> alive = m_alive;
            bool consumed = false;
            if (message.Msg == CN_CHAR)
            {
                char c = static_cast<char>(message.WParam);
                // A handler can also swallow the key by setting it to 0.
                consumed = DoKeyPress(c) || c == 0;
            }
            else
            {
                WORD key = static_cast<WORD>(message.WParam);
                consumed = DoKeyDown(key, KeyDataToShiftState(message.LParam)) || key == 0;
            }
            if (!*alive)
                return;
            message.Result = consumed ? 1 : 0;
            return;
        }
        TWinControl::WndProc(message);
        return;
    case WM_CANCELMODE:
    case CM_CANCELMODE:
        // Another window takes over the mouse: the dropped list closes, keeping its choice.
        if (GetDroppedDown())
            SetDroppedDown(false);
        TWinControl::WndProc(message);
        return;
    case CN_COMMAND:
        switch (HIWORD(message.WParam))
        {
        case CBN_EDITCHANGE:
            if (!m_restoringText)
                Change();
            break;
        case CBN_SELCHANGE:
            Click();
            Select();
            break;
        case CBN_DROPDOWN:
            // DropDown runs first so that items an OnDropDown handler adds count in the list's
            // height.
            DropDown();
            AdjustDropDown();
            break;
        case CBN_CLOSEUP:
            CloseUp();
            break;
        default:
            break;
        }
        message.Result = 0;
        return;
    case CN_DRAWITEM:
    {
        // The callback draws through DrawItem, whose default output goes to the same m_canvas
        // passed here.
        DrawOwnerDrawnItem(
            *m_canvas, *reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam), *GetFont(), *GetBrush(),
            [this](int index, const TRect& rect, TOwnerDrawState state) { DrawItem(index, rect, state); });
        message.Result = TRUE;
        return;
    }
    case CN_MEASUREITEM:
    {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
        int height = m_itemHeight;
        // An itemID of -1 stands for the selection field, which keeps m_itemHeight; MeasureItem is
        // asked about list rows of the variable style alone.
        if (m_style == csOwnerDrawVariable && static_cast<int>(mis->itemID) >= 0)
            MeasureItem(static_cast<int>(mis->itemID), height);
        mis->itemHeight = UINT(height);
        message.Result = TRUE;
        return;
    }
    default:
        TWinControl::WndProc(message);
    }
}
