/*
 * Keeps range, page size and position in fields and mirrors them to a native scroll bar. A new
 * position passes through SetParams, which clamps it, updates the window and calls Change if it
 * differs. User actions reach WndProc as CN_HSCROLL or CN_VSCROLL; DoScroll turns them into a
 * proposed position, lets OnScroll alter it and stores it through SetPosition.
 */
#include "TScrollBar.h"

#include "EInvalidOperation.h"

#include <algorithm>

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner)
{
    SetControlStyle(csFramed | csDoubleClicks | csOpaque);
    SetBounds(0, 0, 121, 17);
    SetTabStop(true);
}

void TScrollBar::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CreateSubClass(params, "SCROLLBAR");
    params.Style |= m_kind == sbVertical ? SBS_VERT : SBS_HORZ;
}

void TScrollBar::CreateWnd()
{
    TWinControl::CreateWnd();
    UpdateWindow();
}

void TScrollBar::UpdateWindow()
{
    if (!HandleAllocated())
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = m_min;
    si.nMax = m_max;
    si.nPage = UINT(m_pageSize);
    si.nPos = m_position;
    SetScrollInfo(GetHandle(), SB_CTL, &si, TRUE);
}

void TScrollBar::SetKind(TScrollBarKind value)
{
    if (value == m_kind)
        return;
    m_kind = value;
    // The bar turns: its width and height change places.
    SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
    RecreateWnd();
}

// The last position that still leaves a full page: 0..100 with a page of 10 ends at 100 - 9 = 91.
// A page of 0 or 1 leaves it at Max.
int TScrollBar::Highest() const
{
    return std::max(m_min, m_max - std::max(m_pageSize - 1, 0));
}

void TScrollBar::SetParams(int position, int min, int max)
{
    // Checked before any field is set, so a refused range leaves the bar as it was.
    if (max < min)
        throw EInvalidOperation("Scroll bar property out of range");
    m_min = min;
    m_max = max;
    // Cut before Highest uses it: 0..4 holds 5 positions, so a page of 10 becomes 5.
    if (m_pageSize > max - min + 1)
        m_pageSize = max - min + 1;
    position = std::clamp(position, m_min, Highest());
    const bool changed = position != m_position;
    m_position = position;
    UpdateWindow();
    if (changed)
        Change();
}

void TScrollBar::SetPageSize(int value)
{
    value = std::clamp(value, 0, m_max - m_min + 1);
    if (value == m_pageSize)
        return;
    m_pageSize = value;
    // A larger page lowers Highest, which can push the position down and fire OnChange.
    SetParams(m_position, m_min, m_max);
    UpdateWindow();
}

void TScrollBar::Change()
{
    if (OnChange)
        OnChange(this);
}

void TScrollBar::Scroll(TScrollCode code, int& position)
{
    if (OnScroll)
        OnScroll(this, code, position);
}

void TScrollBar::DoScroll(TMessage& message)
{
    int position = m_position;
    TScrollCode code = scEndScroll;
    switch (LOWORD(message.WParam))
    {
    case SB_LINEUP:
        code = scLineUp;
        position -= m_smallChange;
        break;
    case SB_LINEDOWN:
        code = scLineDown;
        position += m_smallChange;
        break;
    case SB_PAGEUP:
        code = scPageUp;
        position -= m_largeChange;
        break;
    case SB_PAGEDOWN:
        code = scPageDown;
        position += m_largeChange;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
    {
        code = LOWORD(message.WParam) == SB_THUMBTRACK ? scTrack : scPosition;
        // The 32-bit track position rather than the 16 bits of the message.
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        // The message's 16 bits would turn 70000 into 4464, so they serve only when GetScrollInfo
        // fails.
        position =
            GetScrollInfo(GetHandle(), SB_CTL, &si) ? si.nTrackPos : int(short(HIWORD(message.WParam)));
        break;
    }
    case SB_TOP:
        code = scTop;
        position = m_min;
        break;
    case SB_BOTTOM:
        code = scBottom;
        position = m_max;
        break;
    case SB_ENDSCROLL:
        code = scEndScroll;
        break;
    default:
        return;
    }
    // Offers the handler a reachable position; SB_BOTTOM's Max comes down to Highest here.
    position = std::clamp(position, m_min, Highest());
    // The handler may destroy this control. The copy keeps the flag readable afterwards, and false
    // stops any further use of the object.
    const std::shared_ptr<bool> alive = m_alive;
    Scroll(code, position);
    // Overrides a SetPosition made inside the handler, and clamps again what the handler put in
    // position.
    if (*alive)
        SetPosition(position);
}

void TScrollBar::WndProc(TMessage& message)
{
    switch (message.Msg)
    {
    case CN_HSCROLL:
    case CN_VSCROLL:
        DoScroll(message);
        message.Result = 0;
        return;
    default:
        TWinControl::WndProc(message);
    }
}
