/*
 * Mirrors the fields of a track bar into the native control and reads the user's moves back. A
 * setter stores its value and sends it only when a window exists; CreateWnd hands a new window the
 * whole state through UpdateWindow. Orientation, tick style and tick marks are style bits, so
 * changing them makes the window anew. Scroll notices arrive in WndProc, which takes over the
 * control's position and calls Changed, as SetPosition does.
 */
#include "TTrackBar.h"

#include "EInvalidOperation.h"
#include "commctrl.h"

#include <algorithm>

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner)
{
    SetBounds(0, 0, 150, 45);
    SetTabStop(true);
}

void TTrackBar::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CreateSubClass(params, TRACKBAR_CLASSA);
    params.Style |= TBS_ENABLESELRANGE | (m_orientation == trVertical ? TBS_VERT : TBS_HORZ);
    // A style that is neither tsNone nor tsAuto sets no bit here, which leaves the ticks to
    // SetTick.
    if (m_tickStyle == tsNone)
        params.Style |= TBS_NOTICKS;
    else if (m_tickStyle == tsAuto)
        params.Style |= TBS_AUTOTICKS;
    if (m_tickMarks == tmTopLeft)
        params.Style |= TBS_TOP;
    else if (m_tickMarks == tmBoth)
        params.Style |= TBS_BOTH;
}

void TTrackBar::CreateWnd()
{
    TWinControl::CreateWnd();
    UpdateWindow();
}

void TTrackBar::UpdateWindow()
{
    if (!HandleAllocated())
        return;
    HWND h = GetHandle();
    // The range goes first, since the control cuts a position to the range it has; the position
    // comes last, and its TRUE redraws the bar.
    SendMessageA(h, TBM_SETRANGEMIN, FALSE, m_min);
    SendMessageA(h, TBM_SETRANGEMAX, FALSE, m_max);
    SendMessageA(h, TBM_SETTICFREQ, WPARAM(m_frequency), 0);
    SendMessageA(h, TBM_SETPAGESIZE, 0, m_pageSize);
    SendMessageA(h, TBM_SETLINESIZE, 0, m_lineSize);
    SendMessageA(h, TBM_SETSELSTART, FALSE, m_selStart);
    SendMessageA(h, TBM_SETSELEND, FALSE, m_selEnd);
    for (int tick : m_ticks)
        SendMessageA(h, TBM_SETTIC, 0, tick);
    SendMessageA(h, TBM_SETPOS, TRUE, m_position);
}

void TTrackBar::SetMin(int value)
{
    // Moving 0..10 to 20..30 therefore needs SetMax(30) first: SetMin(20) throws while Max is 10.
    if (value > m_max)
        throw EInvalidOperation("Min above Max");
    m_min = value;
    UpdateWindow();
    if (m_position < m_min)
        SetPosition(m_min);
}

void TTrackBar::SetMax(int value)
{
    if (value < m_min)
        throw EInvalidOperation("Max below Min");
    m_max = value;
    UpdateWindow();
    if (m_position > m_max)
        SetPosition(m_max);
}

void TTrackBar::SetPosition(int value)
{
    // SetMin and SetMax keep Min at or below Max, which std::clamp requires. In 0..10 a value of
    // 15 becomes 10, and OnChange stays silent if the position was 10 already.
    value = std::clamp(value, m_min, m_max);
    if (value == m_position)
        return;
    m_position = value;
    if (HandleAllocated())
        SendMessageA(GetHandle(), TBM_SETPOS, TRUE, m_position);
    Changed();
}

void TTrackBar::SetFrequency(int value)
{
    m_frequency = value;
    if (HandleAllocated())
        SendMessageA(GetHandle(), TBM_SETTICFREQ, WPARAM(value), 0);
}

void TTrackBar::SetPageSize(int value)
{
    m_pageSize = value;
    if (HandleAllocated())
        SendMessageA(GetHandle(), TBM_SETPAGESIZE, 0, value);
}

void TTrackBar::SetLineSize(int value)
{
    m_lineSize = value;
    if (HandleAllocated())
        SendMessageA(GetHandle(), TBM_SETLINESIZE, 0, value);
}

void TTrackBar::SetOrientation(TTrackBarOrientation value)
{
    if (value == m_orientation)
        return;
    // Turning the bar turns its box too.
    m_orientation = value;
    // A bar of 150 by 45 becomes 45 by 150 at the same corner.
    SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
    RecreateWnd();
}

void TTrackBar::SetTickStyle(TTickStyle value)
{
    if (value == m_tickStyle)
        return;
    m_tickStyle = value;
    RecreateWnd();
}

void TTrackBar::SetTickMarks(TTickMark value)
{
    if (value == m_tickMarks)
        return;
    m_tickMarks = value;
    RecreateWnd();
}

void TTrackBar::SetSelStart(int value)
{
    m_selStart = value;
    if (HandleAllocated())
        SendMessageA(GetHandle(), TBM_SETSELSTART, TRUE, value);
}

void TTrackBar::SetSelEnd(int value)
{
    m_selEnd = value;
    if (HandleAllocated())
        SendMessageA(GetHandle(), TBM_SETSELEND, TRUE, value);
}

void TTrackBar::SetTick(int value)
{
    // The ends are refused, as the control draws its first and last ticks itself: 0..10 takes 1 to
    // 9, each once.
    if (value <= m_min || value >= m_max || std::find(m_ticks.begin(), m_ticks.end(), value) != m_ticks.end())
        return;
    m_ticks.push_back(value);
    if (HandleAllocated())
        SendMessageA(GetHandle(), TBM_SETTIC, 0, value);
}

void TTrackBar::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TTrackBar::WndProc(TMessage& message)
{
    switch (message.Msg)
    {
    case CN_HSCROLL:
    case CN_VSCROLL:
    {
        // Asked of the control, because only the thumb notices carry a position; a notice that
        // leaves it unchanged fires nothing.
        const int now = int(SendMessageA(GetHandle(), TBM_GETPOS, 0, 0));
        if (now != m_position)
        {
            m_position = now;
            Changed();
        }
        message.Result = 0;
        return;
    }
    default:
        TWinControl::WndProc(message);
    }
}
