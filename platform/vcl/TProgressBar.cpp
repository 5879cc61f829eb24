/*
 * Keeps range and position in its own fields and copies them to the native control. The setters
 * bring Position within Min..Max before they call UpdateWindow, which does nothing until a window
 * exists. CreateWnd sends the values again, so they survive the window being recreated.
 */
#include "TProgressBar.h"

#include "EInvalidOperation.h"
#include "commctrl.h"

#include <algorithm>

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner)
{
    SetBounds(0, 0, 150, 16);
}

void TProgressBar::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    CreateSubClass(params, PROGRESS_CLASSA);
    if (m_smooth)
        params.Style |= PBS_SMOOTH;
    if (m_orientation == pbVertical)
        params.Style |= PBS_VERTICAL;
}

void TProgressBar::CreateWnd()
{
    TWinControl::CreateWnd();
    UpdateWindow();
}

void TProgressBar::UpdateWindow()
{
    if (!HandleAllocated())
        return;
    // Range first: the control cuts PBM_SETPOS to the range it has at that moment.
    SendMessageA(GetHandle(), PBM_SETRANGE32, WPARAM(m_min), LPARAM(m_max));
    SendMessageA(GetHandle(), PBM_SETPOS, WPARAM(m_position), 0);
}

void TProgressBar::SetMin(int value)
{
    // To go from 0..100 to 200..300, Max has to be raised first.
    if (value > m_max)
        throw EInvalidOperation("Min above Max");
    m_min = value;
    m_position = std::max(m_position, m_min);
    UpdateWindow();
}

void TProgressBar::SetMax(int value)
{
    if (value < m_min)
        throw EInvalidOperation("Max below Min");
    m_max = value;
    m_position = std::min(m_position, m_max);
    UpdateWindow();
}

void TProgressBar::SetPosition(int value)
{
    m_position = std::clamp(value, m_min, m_max);
    UpdateWindow();
}

void TProgressBar::StepIt()
{
    // The overshoot carries round: at 95 of 0..100 a step of 10 gives 105, then 0 + 5 = 5; at 5 a
    // step of -10 gives 95. Landing exactly on Max stays there. The sum is 64-bit so it cannot
    // overflow, and the span test avoids dividing by zero.
    long long next = static_cast<long long>(m_position) + m_step;
    const long long span = static_cast<long long>(m_max) - m_min;
    if (next > m_max)
        next = span > 0 ? m_min + (next - m_max) % span : m_min;
    else if (next < m_min)
        next = span > 0 ? m_max - (m_min - next) % span : m_max;
    m_position = static_cast<int>(next);
    UpdateWindow();
}

void TProgressBar::SetSmooth(bool value)
{
    if (value == m_smooth)
        return;
    m_smooth = value;
    RecreateWnd();
}

void TProgressBar::SetOrientation(TProgressBarOrientation value)
{
    if (value == m_orientation)
        return;
    m_orientation = value;
    RecreateWnd();
}
