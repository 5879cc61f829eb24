/*
 * Wraps the platform's up-down window and keeps its settings in members, so that they can be set
 * before a window exists and are sent again whenever one is made. Settings that are window styles
 * recreate the window; range, step and position go to the live one as messages. A user's step
 * comes back through WndProc in two parts, first a question that CanChange answers, then a scroll
 * message that stores the new position and calls Click.
 */
#include "TUpDown.h"

#include "EInvalidOperation.h"
#include "commctrl.h"

#include <algorithm>

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner)
{
    SetBounds(0, 0, 15, 25);
}

TUpDown::~TUpDown()
{
    if (m_associate)
        m_associate->RemoveFreeNotification(this);
}

void TUpDown::CreateParams(TCreateParams& params)
{
    // The base resets params, so it has to run before the class and the styles are put in.
    TWinControl::CreateParams(params);
    CreateSubClass(params, UPDOWN_CLASSA);
    // These styles are read when the window is made, so their setters call RecreateWnd.
    // UDS_SETBUDDYINT lets the window write the position into the associate's text.
    params.Style |= UDS_SETBUDDYINT | (m_alignButton == udLeft ? UDS_ALIGNLEFT : UDS_ALIGNRIGHT);
    if (m_wrap)
        params.Style |= UDS_WRAP;
    if (m_arrowKeys)
        params.Style |= UDS_ARROWKEYS;
    if (!m_thousands)
        params.Style |= UDS_NOTHOUSANDS;
    if (m_orientation == udHorizontal)
        params.Style |= UDS_HORZ;
}

void TUpDown::CreateWnd()
{
    TWinControl::CreateWnd();
    UpdateWindow();
    AttachAssociate();
}

void TUpDown::UpdateWindow()
{
    if (!HandleAllocated())
        return;
    HWND h = GetHandle();
    // The range goes before the position, which the window would otherwise limit to its old range.
    SendMessageA(h, UDM_SETRANGE32, WPARAM(m_min), LPARAM(m_max));
    // One entry starting at second 0: the step stays the same however long the arrow is held.
    UDACCEL accel{0, UINT(m_increment)};
    SendMessageA(h, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
    SendMessageA(h, UDM_SETPOS32, 0, m_position);
}

void TUpDown::AttachAssociate()
{
    if (!HandleAllocated())
        return;
    HWND buddy = m_associate ? m_associate->GetHandle() : nullptr;
    SendMessageA(GetHandle(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    if (!m_associate)
        return;
    // The window moved itself to the associate's side: take its bounds back into the control's.
    RECT r{};
    GetWindowRect(GetHandle(), &r);
    // Screen coordinates become those of the parent, which SetBounds expects; the rectangle is
    // converted as two points.
    MapWindowPoints(nullptr, ::GetParent(GetHandle()), reinterpret_cast<POINT*>(&r), 2);
    SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // Attaching narrows the associate to make room, so its bounds are read back as well.
    RECT b{};
    GetWindowRect(buddy, &b);
    MapWindowPoints(nullptr, ::GetParent(buddy), reinterpret_cast<POINT*>(&b), 2);
    m_associate->SetBounds(b.left, b.top, b.right - b.left, b.bottom - b.top);
    SendMessageA(GetHandle(), UDM_SETPOS32, 0, m_position);
}

void TUpDown::SetAssociate(TWinControl* value)
{
    if (value == m_associate)
        return;
    // Checked before anything changes, so a refused value leaves the old associate attached.
    if (value && (value == this || value->GetParent() != GetParent()))
        throw EInvalidOperation("An up-down's associate must be a sibling");
    if (m_associate)
        m_associate->RemoveFreeNotification(this);
    m_associate = value;
    if (m_associate)
        m_associate->FreeNotification(this);
    AttachAssociate();
}

void TUpDown::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == m_associate)
    {
        // The associate is going away: the pointer is dropped before anything can use it again.
        m_associate = nullptr;
        if (HandleAllocated())
            SendMessageA(GetHandle(), UDM_SETBUDDY, 0, 0);
    }
}

void TUpDown::SetAlignButton(TUDAlignButton value)
{
    if (value == m_alignButton)
        return;
    m_alignButton = value;
    RecreateWnd();
}

void TUpDown::SetMin(int value)
{
    // Moving the range from 0..100 to 200..300 therefore takes SetMax(300) first, as SetMin(200)
    // would throw.
    if (value > m_max)
        throw EInvalidOperation("Min above Max");
    m_min = value;
    m_position = std::max(m_position, m_min);
    UpdateWindow();
}

void TUpDown::SetMax(int value)
{
    if (value < m_min)
        throw EInvalidOperation("Max below Min");
    m_max = value;
    m_position = std::min(m_position, m_max);
    UpdateWindow();
}

int TUpDown::GetPosition()
{
    if (HandleAllocated() && m_associate)
    {
        BOOL error = FALSE;
        const int now = int(SendMessageA(GetHandle(), UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)));
        // When the associate's text gives no usable number, the last good position stays.
        if (!error)
            m_position = now;
    }
    return m_position;
}

void TUpDown::SetPosition(int value)
{
    // SetMin and SetMax keep m_min at or below m_max, which clamp requires.
    m_position = std::clamp(value, m_min, m_max);
    if (HandleAllocated())
        SendMessageA(GetHandle(), UDM_SETPOS32, 0, m_position);
}

void TUpDown::SetIncrement(int value)
{
    m_increment = std::max(1, value);
    UpdateWindow();
}

void TUpDown::SetWrap(bool value)
{
    if (value == m_wrap)
        return;
    m_wrap = value;
    RecreateWnd();
}

void TUpDown::SetArrowKeys(bool value)
{
    if (value == m_arrowKeys)
        return;
    m_arrowKeys = value;
    RecreateWnd();
}

void TUpDown::SetThousands(bool value)
{
    if (value == m_thousands)
        return;
    m_thousands = value;
    RecreateWnd();
}

void TUpDown::SetOrientation(TUDOrientation value)
{
    if (value == m_orientation)
        return;
    m_orientation = value;
    RecreateWnd();
}

bool TUpDown::CanChange()
{
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    return allow;
}

void TUpDown::Click(TUDBtnType button)
{
    if (OnClick)
        OnClick(this, button);
}

void TUpDown::WndProc(TMessage& message)
{
    switch (message.Msg)
    {
    case CN_NOTIFY:
    {
        auto* header = reinterpret_cast<NMHDR*>(message.LParam);
        if (header->code == UINT(UDN_DELTAPOS))
        {
            auto* nm = reinterpret_cast<NMUPDOWN*>(header);
            // The scroll message that follows carries no direction, so the delta is kept for it.
            m_lastDelta = nm->iDelta;
            // A nonzero result makes the window drop the step.
            message.Result = CanChange() ? 0 : 1;
            return;
        }
        TWinControl::WndProc(message);
        return;
    }
    case CN_HSCROLL:
    case CN_VSCROLL:
        // The end-of-scroll message is left out, so one step gives one Click.
        if (LOWORD(message.WParam) == SB_THUMBPOSITION)
        {
            m_position = int(SendMessageA(GetHandle(), UDM_GETPOS32, 0, 0));
            Click(m_lastDelta >= 0 ? btNext : btPrev);
        }
        message.Result = 0;
        return;
    default:
        TWinControl::WndProc(message);
    }
}
