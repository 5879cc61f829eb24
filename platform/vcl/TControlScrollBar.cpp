/*
 * Keeps one bar's settings and has the owning box do the scrolling and updating.
 */
#include "TControlScrollBar.h"

#include "TScrollingWinControl.h"

void TControlScrollBar::SetRange(int value)
{
    value = value < 0 ? 0 : value;
    if (value == m_range)
        return;
    m_range = value;
    m_box->UpdateScrollBars();
}

void TControlScrollBar::SetPosition(int value)
{
    m_box->ScrollTo(this, value);
}

void TControlScrollBar::SetVisible(bool value)
{
    if (value == m_visible)
        return;
    m_visible = value;
    m_box->UpdateScrollBars();
}

bool TControlScrollBar::IsScrollBarVisible() const
{
    // Strictly larger: a range of 200 in an extent of 200 shows no bar.
    return m_visible && m_range > m_box->VisibleExtent(m_horizontal);
}
