// The skinned form's scroll bars: which bars show and where the content sits for a size, the
// bounds setters that keep the scroll state, scrolling, and the presses and drags on the bars.
#include "GFormSkin.h"
#include "GTimer.h"
#include "NcGcButton.h"
#include "SkinForm.h"
#include "SkinScrollBar.h"

#include <algorithm>

namespace
{
// Centred while the content is smaller than the client, else clamped into the content.
int PlacedPosition(int range, int client, int requested)
{
    if (range < client)
        return (range - client) / 2;
    return std::clamp(requested, 0, range - client);
}
} // namespace

GPoint SkinForm::GetScrollRanges() const
{
    return GPoint(m_horzScrollBar->m_range, m_vertScrollBar->m_range);
}

GPoint SkinForm::GetScrollPositions() const
{
    return GPoint(m_horzScrollBar->m_allowed ? m_horzScrollBar->m_position : 0,
                  m_vertScrollBar->m_allowed ? m_vertScrollBar->m_position : 0);
}

bool SkinForm::UpdateScrollState(int width, int height, const GPoint& positions)
{
    if (!m_horzScrollBar || !m_vertScrollBar)
        return false;
    SkinScrollBar& horz = *m_horzScrollBar;
    SkinScrollBar& vert = *m_vertScrollBar;
    const int barSize = m_formSkin ? m_formSkin->GetScrollBarSize() : 0;
    // The frame the form draws around its client area (none while frameless).
    int fw = 0;
    int fh = 0;
    if (m_formSkin && !IsFrameless())
    {
        fw = m_formSkin->GetBorderLeft() + m_formSkin->GetBorderRight();
        fh = m_formSkin->GetBorderTop() + m_formSkin->GetBorderBottom() +
             (m_hasTitleBar ? m_formSkin->GetTitleBarHeight() : 0) +
             (m_hasMenuBar ? m_formSkin->GetMenuBarHeight() : 0);
    }
    const bool wasHorz = horz.m_shown;
    const bool wasVert = vert.m_shown;
    // Bars are drawn from the skin: without one none shows.
    horz.m_shown = m_formSkin && horz.m_allowed && width - fw < horz.m_range;
    vert.m_shown = m_formSkin && vert.m_allowed && height - fh < vert.m_range;
    if (horz.m_shown && vert.m_allowed && height - fh - barSize < vert.m_range)
        vert.m_shown = true;
    if (vert.m_shown && horz.m_allowed && width - fw - barSize < horz.m_range)
        horz.m_shown = true;
    if (vert.m_shown)
        fw += barSize;
    if (horz.m_shown)
        fh += barSize;
    for (NcGcButton* arrow : {m_arrowLeft, m_arrowRight})
        if (arrow)
            arrow->visible = horz.m_shown;
    for (NcGcButton* arrow : {m_arrowUp, m_arrowDown})
        if (arrow)
            arrow->visible = vert.m_shown;
    bool changed = wasHorz != horz.m_shown || wasVert != vert.m_shown;

    horz.m_position = PlacedPosition(horz.m_range, width - fw, positions.x);
    vert.m_position = PlacedPosition(vert.m_range, height - fh, positions.y);

    if (ComputeMargins())
        changed = true;
    if (m_formSkin)
    {
        if (horz.m_shown)
            horz.Layout(*m_formSkin, GetFrameMargins(), width, height);
        if (vert.m_shown)
            vert.Layout(*m_formSkin, GetFrameMargins(), width, height);
        PlaceScrollArrows();
    }
    return changed;
}

void SkinForm::SetBoundsAndScrollState(const GPoint& position, int width, int height, const GPoint& ranges,
                                       const GPoint& positions)
{
    m_horzScrollBar->m_range = ranges.x;
    m_vertScrollBar->m_range = ranges.y;
    const GcSizeConstraints limits = GetMinimumSize();
    width = limits.ClampWidth(width);
    height = limits.ClampHeight(height);
    const bool frameChanged = UpdateScrollState(width, height, positions);
    const bool canFrame = m_formSkin && HandleAllocated();
    if (width != GetWidth() || height != GetHeight())
        TForm::SetBounds(position.x, position.y, width, height);
    else if (position.x != GetLeft() || position.y != GetTop())
    {
        TForm::SetBounds(position.x, position.y, width, height);
        if (frameChanged && canFrame)
            FrameChanged();
    }
    else if (frameChanged && canFrame)
        FrameChanged();
    else if (canFrame)
    {
        RepaintScrollBar(m_horzScrollBar.get());
        RepaintScrollBar(m_vertScrollBar.get());
    }
}

void SkinForm::SetSizeAndScrollState(const GPoint& size, const GPoint& ranges, const GPoint& positions)
{
    SetBoundsAndScrollState(GetPosition(), size.x, size.y, ranges, positions);
}

void SkinForm::SetScrollState(const GPoint& ranges, const GPoint& positions)
{
    SetBoundsAndScrollState(GetPosition(), GetWidth(), GetHeight(), ranges, positions);
}

void SkinForm::LayoutScrollBar(SkinScrollBar* bar)
{
    if (!m_formSkin || !bar->m_shown)
        return;
    bar->Layout(*m_formSkin, GetFrameMargins(), GetWidth(), GetHeight());
}

void SkinForm::LayoutScrollBars()
{
    LayoutScrollBar(m_horzScrollBar.get());
    LayoutScrollBar(m_vertScrollBar.get());
    PlaceScrollArrows();
}

void SkinForm::PlaceScrollArrows()
{
    if (!m_formSkin)
        return;
    const int across = (m_formSkin->GetScrollBarSize() - m_formSkin->GetScrollButtonHeight()) / 2;
    if (m_horzScrollBar->m_shown)
    {
        const ScrollBarLayout& l = m_horzScrollBar->GetLayout();
        if (m_arrowLeft)
            SetButtonPosition(m_arrowLeft, GPoint(l.firstArrowPos, l.rect.top + across));
        if (m_arrowRight)
            SetButtonPosition(m_arrowRight, GPoint(l.secondArrowPos, l.rect.top + across));
    }
    if (m_vertScrollBar->m_shown)
    {
        const ScrollBarLayout& l = m_vertScrollBar->GetLayout();
        if (m_arrowUp)
            SetButtonPosition(m_arrowUp, GPoint(l.rect.left + across, l.firstArrowPos));
        if (m_arrowDown)
            SetButtonPosition(m_arrowDown, GPoint(l.rect.left + across, l.secondArrowPos));
    }
}

void SkinForm::ScrollBy(int dx, int dy)
{
    SkinScrollBar& horz = *m_horzScrollBar;
    SkinScrollBar& vert = *m_vertScrollBar;
    int ax = 0;
    int ay = 0;
    const int clientWidth = GetSkinClientWidth();
    const int clientHeight = GetSkinClientHeight();
    if (horz.m_range >= clientWidth)
    {
        const int old = horz.m_position;
        horz.m_position = std::clamp(old + dx, 0, horz.m_range - clientWidth);
        ax = old - horz.m_position;
    }
    if (vert.m_range >= clientHeight)
    {
        const int old = vert.m_position;
        vert.m_position = std::clamp(old + dy, 0, vert.m_range - clientHeight);
        ay = old - vert.m_position;
    }
    if (ax != 0 && horz.m_allowed)
    {
        LayoutScrollBar(&horz);
        RepaintScrollBar(&horz);
    }
    if (ay != 0 && vert.m_allowed)
    {
        LayoutScrollBar(&vert);
        RepaintScrollBar(&vert);
    }
    if ((ax != 0 || ay != 0) && !ScrollWindowContents(ax, ay))
    {
        if (HandleAllocated())
        {
            if (m_scrollWithScrollWindow)
                ::ScrollWindow(GetHandle(), ax, ay, nullptr, nullptr);
            else
                ::ScrollWindowEx(GetHandle(), ax, ay, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
        }
        Scrolled();
    }
}

void SkinForm::ScrollTo(const GPoint& position)
{
    ScrollBy(position.x - m_horzScrollBar->m_position, position.y - m_vertScrollBar->m_position);
}

void SkinForm::ScrollStep(NcButton* arrow)
{
    const int horzStep = m_horzScrollBar->m_range * 16 / 1000;
    const int vertStep = m_vertScrollBar->m_range * 16 / 1000;
    if (arrow == m_arrowLeft)
        ScrollBy(-horzStep, 0);
    else if (arrow == m_arrowRight)
        ScrollBy(horzStep, 0);
    else if (arrow == m_arrowUp)
        ScrollBy(0, -vertStep);
    else if (arrow == m_arrowDown)
        ScrollBy(0, vertStep);
}

void SkinForm::ScrollBarPress(uint8_t zone, const GPoint& window)
{
    const int clientWidth = GetSkinClientWidth();
    const int clientHeight = GetSkinClientHeight();
    switch (zone)
    {
    case ZoneHorzBefore:
        ScrollBy(-clientWidth, 0);
        m_dragMode = DragPageLeft;
        break;
    case ZoneHorzAfter:
        ScrollBy(clientWidth, 0);
        m_dragMode = DragPageRight;
        break;
    case ZoneVertBefore:
        ScrollBy(0, -clientHeight);
        m_dragMode = DragPageUp;
        break;
    case ZoneVertAfter:
        ScrollBy(0, clientHeight);
        m_dragMode = DragPageDown;
        break;
    case ZoneHorzThumb:
        m_thumbGrabOffset = window.x - m_horzScrollBar->GetLayout().thumbPos;
        m_dragMode = DragHorzThumb;
        RepaintScrollBar(m_horzScrollBar.get());
        break;
    case ZoneVertThumb:
        m_thumbGrabOffset = window.y - m_vertScrollBar->GetLayout().thumbPos;
        m_dragMode = DragVertThumb;
        RepaintScrollBar(m_vertScrollBar.get());
        break;
    default:
        break;
    }
}

bool SkinForm::ScrollBarDrag(const GPoint& window)
{
    const bool horizontal = m_dragMode == DragHorzThumb;
    SkinScrollBar* bar = horizontal ? m_horzScrollBar.get() : m_vertScrollBar.get();
    const ScrollBarLayout& l = bar->GetLayout();
    if (l.thumbLength <= 0)
        return true;
    const int along = horizontal ? window.x : window.y;
    const int thumbPos =
        std::max(std::min(along - m_thumbGrabOffset, l.trackEnd - l.thumbLength), l.trackStart);
    const int position = bar->PositionForThumb(thumbPos);
    const int current = bar->m_allowed ? bar->m_position : 0;
    if (horizontal)
        ScrollBy(position - current, 0);
    else
        ScrollBy(0, position - current);
    return true;
}
