/*
 * Keeps one platform radio button per line of the item list, as child windows of the group. A
 * change in the list runs UpdateButtons, which adds or removes buttons at the end, rewrites their
 * texts, places them and sets the checks. A user's click comes back as WM_COMMAND and goes through
 * SetItemIndex, the same path a program's change takes. A button's position in m_buttons is its
 * item index, and everything here relies on that.
 */
#include "TCustomRadioGroup.h"

#include "windows.h"

#include <algorithm>

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner) : TCustomGroupBox(owner)
{
    SetControlStyle(csSetCaption | csDoubleClicks);
    SetBounds(0, 0, 185, 105);
    m_items.OnChange = [this](TObject*) { UpdateButtons(); };
}

TCustomRadioGroup::~TCustomRadioGroup()
{
    // The list is a member and outlives this body, so its handler is taken off before it could
    // call into a group that is being destroyed.
    m_items.OnChange = nullptr;
}

void TCustomRadioGroup::CreateParams(TCreateParams& params)
{
    TCustomGroupBox::CreateParams(params);
    params.Style |= WS_CLIPCHILDREN;
}

void TCustomRadioGroup::CreateWnd()
{
    TWinControl::CreateWnd();
    UpdateButtons();
}

void TCustomRadioGroup::DestroyWnd()
{
    // The buttons go with the group's window.
    m_buttons.clear();
    // The handles are dropped first, so a message sent while the window goes finds no button in
    // m_buttons.
    TWinControl::DestroyWnd();
}

HWND TCustomRadioGroup::ButtonHandle(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_buttons.size()))
        return nullptr;
    return m_buttons[index];
}

void TCustomRadioGroup::SetItemIndex(int value)
{
    if (value < -1 || value >= m_items.GetCount())
        value = -1;
    if (value == m_itemIndex)
        return;
    m_itemIndex = value;
    // The index is stored before this call, which reads it, and before Click, so a handler sees
    // the new value.
    ShowChecked();
    Click();
}

void TCustomRadioGroup::SetColumns(int value)
{
    value = std::clamp(value, 1, 16);
    if (value == m_columns)
        return;
    m_columns = value;
    ArrangeButtons();
}

void TCustomRadioGroup::UpdateButtons()
{
    // An index past the end of a shortened list becomes -1, without a Click. This runs even with
    // no window, so that the index stays valid until one is made.
    if (m_itemIndex >= m_items.GetCount())
        m_itemIndex = -1;
    if (!HandleAllocated())
        return;
    HWND group = GetHandle();
    const int count = m_items.GetCount();
    // Buttons leave from the back, so those that remain keep their index and their id.
    while (static_cast<int>(m_buttons.size()) > count)
    {
        DestroyWindow(m_buttons.back());
        m_buttons.pop_back();
    }
    while (static_cast<int>(m_buttons.size()) < count)
    {
        // Ids count from 1: the button of item 0 has id 1.
        const int id = static_cast<int>(m_buttons.size()) + 1;
        // The first button starts the group of the arrow keys.
        const DWORD style =
            WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (id == 1 ? WS_GROUP | WS_TABSTOP : 0);
        HWND button = CreateWindowExA(0, "BUTTON", "", style, 0, 0, 0, 0, group,
                                      reinterpret_cast<HMENU>(static_cast<intptr_t>(id)),
                                      GetModuleHandleA(nullptr), nullptr);
        // After a failure there are fewer buttons than lines, which is why the loops below run
        // over m_buttons and not over the items.
        if (!button)
            break;
        SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont()->GetHandle()), 0);
        m_buttons.push_back(button);
    }
    for (int i = 0; i < static_cast<int>(m_buttons.size()); ++i)
        SetWindowTextA(m_buttons[i], m_items.GetStrings(i).c_str());
    ArrangeButtons();
    ShowChecked();
}

void TCustomRadioGroup::ShowChecked()
{
    // While this is set, WndProc takes no click from a button as the user's choice.
    m_updating = true;
    for (int i = 0; i < static_cast<int>(m_buttons.size()); ++i)
        SendMessageA(m_buttons[i], BM_SETCHECK, i == m_itemIndex ? BST_CHECKED : BST_UNCHECKED, 0);
    m_updating = false;
}

void TCustomRadioGroup::ArrangeButtons()
{
    if (!HandleAllocated() || m_buttons.empty())
        return;
    HWND group = GetHandle();
    HDC dc = GetDC(group);
    HGDIOBJ old = SelectObject(dc, GetFont()->GetHandle());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The group's font goes out of the context again before the context is released.
    SelectObject(dc, old);
    ReleaseDC(group, dc);
    const int count = static_cast<int>(m_buttons.size());
    // Rounded up, so that every item finds a place: 5 items in 2 columns give (5 + 2 - 1) / 2 = 3
    // per column, and item 4 lands in column 1, row 1. With at least one button and one column
    // this is never 0, so the divisions below hold.
    const int perColumn = (count + m_columns - 1) / m_columns;
    const TRect client = GetClientRect();
    // Below the caption line, inside the frame.
    const int top = tm.tmHeight;
    // A client width of 185 with 2 columns gives cells of 87; the second column starts at 8 + 87 =
    // 95 and its buttons are 83 wide.
    const int cellW = std::max(0, (client.Width() - 10) / m_columns);
    const int cellH = std::max(0, (client.Height() - top - 4) / std::max(1, perColumn));
    // A button is at most the text height plus 4 and sits in the middle of its cell, so tall cells
    // spread the buttons without stretching them.
    const int buttonH = std::min(cellH, static_cast<int>(tm.tmHeight) + 4);
    for (int i = 0; i < count; ++i)
    {
        const int column = i / perColumn;
        const int row = i % perColumn;
        const int y = top + row * cellH + (cellH - buttonH) / 2;
        MoveWindow(m_buttons[i], 8 + column * cellW, y, std::max(0, cellW - 4), buttonH, TRUE);
    }
}

void TCustomRadioGroup::WndProc(TMessage& message)
{
    switch (message.Msg)
    {
    case WM_COMMAND:
    {
        const HWND from = reinterpret_cast<HWND>(message.LParam);
        const auto it = std::find(m_buttons.begin(), m_buttons.end(), from);
        if (it != m_buttons.end())
        {
            if (HIWORD(message.WParam) == BN_CLICKED && !m_updating)
            {
                const int index = static_cast<int>(it - m_buttons.begin());
                // A click on the button already chosen changes nothing and fires no Click from
                // here.
                if (index != m_itemIndex)
                    SetItemIndex(index);
            }
            message.Result = 0;
            return;
        }
        break;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        if (std::find(m_buttons.begin(), m_buttons.end(), reinterpret_cast<HWND>(message.LParam)) !=
            m_buttons.end())
        {
            // The buttons on the group's own colour.
            HDC dc = reinterpret_cast<HDC>(message.WParam);
            SetBkColor(dc, ColorToRGB(GetColor()));
            SetTextColor(dc, ColorToRGB(GetFont()->GetColor()));
            // For these messages the result is the brush the platform paints the button's
            // background with.
            message.Result = reinterpret_cast<LRESULT>(GetBrush()->GetHandle());
            return;
        }
        break;
    case WM_SIZE:
        // The base class goes first, so the buttons are placed by the state it leaves.
        TCustomGroupBox::WndProc(message);
        ArrangeButtons();
        return;
    case CM_FONTCHANGED:
        TCustomGroupBox::WndProc(message);
        for (HWND button : m_buttons)
            SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont()->GetHandle()), TRUE);
        // The row height comes from the font, so a new font moves the buttons too.
        ArrangeButtons();
        return;
    case CM_ENABLEDCHANGED:
        TCustomGroupBox::WndProc(message);
        for (HWND button : m_buttons)
            EnableWindow(button, GetEnabled());
        return;
    default:
        break;
    }
    TCustomGroupBox::WndProc(message);
}
