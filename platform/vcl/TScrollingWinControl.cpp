/*
 * Keeps two scroll bars in step with the children and moves the children when a position changes.
 * UpdateScrollRange derives the ranges from the unaligned children; UpdateScrollBars then decides
 * which bars show, pulls positions back within their limits and hands the result to Windows.
 * ScrollMessage works the other way, from a bar's notification to a new position. The children's
 * Left and Top already have the position subtracted, so the two must change together. m_updating
 * keeps a layout set off by these steps from entering them again.
 */
#include "TScrollingWinControl.h"

#include "windows.h"

#include <algorithm>

TScrollingWinControl::TScrollingWinControl(TComponent* owner) : TWinControl(owner) {}

void TScrollingWinControl::SetAutoScroll(bool value)
{
    if (value == m_autoScroll)
        return;
    m_autoScroll = value;
    UpdateScrollRange();
}

void TScrollingWinControl::CreateWnd()
{
    TWinControl::CreateWnd();
    // Ranges and positions set before the handle existed never reached Windows, so they are handed
    // over now.
    UpdateScrollBars();
}

int TScrollingWinControl::VisibleExtent(bool horizontal)
{
    const TRect r = GetClientRect();
    return horizontal ? r.Width() : r.Height();
}

void TScrollingWinControl::AlignControls(TControl* control, TRect& rect)
{
    TWinControl::AlignControls(control, rect);
    UpdateScrollRange();
}

void TScrollingWinControl::UpdateScrollRange()
{
    if (!m_autoScroll || m_updating)
        return;
    // The far edges of the unaligned children as they would be unscrolled.
    int right = 0;
    int bottom = 0;
    for (int i = 0; i < GetControlCount(); ++i)
    {
        TControl* c = GetControl(i);
        // Aligned children are placed by the layout and ScrollBy leaves them alone, so they add
        // nothing to the range.
        if (!c->GetVisible() || c->GetAlign() != alNone)
            continue;
        // Adding the position undoes the scroll: a child at Left -30, 100 wide, at position 50
        // ends at 120.
        right = std::max(right, c->GetLeft() + c->GetWidth() + m_horz.m_position);
        bottom = std::max(bottom, c->GetTop() + c->GetHeight() + m_vert.m_position);
    }
    m_horz.m_range = right;
    m_vert.m_range = bottom;
    UpdateScrollBars();
}

void TScrollingWinControl::UpdateScrollBars()
{
    // Showing or hiding a bar below resizes the client area, which can run the layout and lead
    // back here.
    if (m_updating)
        return;
    m_updating = true;
    // Which bars show, judged on the client area without any: one bar takes room from the other
    // direction and may bring the other bar in.
    int fullW = GetClientWidth();
    int fullH = GetClientHeight();
    if (HandleAllocated())
    {
        const LONG style = GetWindowLongA(GetHandle(), GWL_STYLE);
        if (style & WS_VSCROLL)
            fullW += GetSystemMetrics(SM_CXVSCROLL);
        if (style & WS_HSCROLL)
            fullH += GetSystemMetrics(SM_CYHSCROLL);
    }
    bool showH = m_horz.m_visible && m_horz.m_range > fullW;
    bool showV = m_vert.m_visible && m_vert.m_range > fullH;
    // With 200 by 200 of room, bars of 17 and ranges of 190 by 210, the vertical bar leaves 183
    // across, so 190 no longer fits and the horizontal bar shows too.
    for (int pass = 0; pass < 2; ++pass)
    {
        if (showH && !showV)
            showV = m_vert.m_visible && m_vert.m_range > fullH - GetSystemMetrics(SM_CYHSCROLL);
        if (showV && !showH)
            showH = m_horz.m_visible && m_horz.m_range > fullW - GetSystemMetrics(SM_CXVSCROLL);
    }
    if (HandleAllocated())
    {
        // Only a change: a window that never had a bar is left alone.
        const LONG style = GetWindowLongA(GetHandle(), GWL_STYLE);
        if (((style & WS_HSCROLL) != 0) != showH)
            ShowScrollBar(GetHandle(), SB_HORZ, showH);
        if (((style & WS_VSCROLL) != 0) != showV)
            ShowScrollBar(GetHandle(), SB_VERT, showV);
    }
    for (TControlScrollBar* bar : {&m_horz, &m_vert})
    {
        // Measured after the bars have come or gone, so that it is the room they really leave.
        const int extent = VisibleExtent(bar->m_horizontal);
        // A range of 500 in an extent of 200 allows a position up to 300. From 350 the children
        // move by +50, right or down, because ScrollBy takes their movement and not the
        // position's.
        const int limit = std::max(0, bar->m_range - extent);
        if (bar->m_position > limit)
        {
            // The contents shrank or the box grew: scroll back.
            const int delta = bar->m_position - limit;
            bar->m_position = limit;
            if (bar->m_horizontal)
                ScrollBy(delta, 0);
            else
                ScrollBy(0, delta);
        }
        if (!HandleAllocated())
            continue;
        const bool show = bar->m_horizontal ? showH : showV;
        if (!show)
            continue;
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        // Windows counts nMax as part of the range and stops the thumb at nMax - nPage + 1: 499 -
        // 200 + 1 = 300, the same as limit.
        si.nMax = bar->m_range - 1;
        si.nPage = static_cast<UINT>(extent);
        si.nPos = bar->m_position;
        SetScrollInfo(GetHandle(), bar->m_horizontal ? SB_HORZ : SB_VERT, &si, TRUE);
    }
    m_updating = false;
}

void TScrollingWinControl::ScrollBy(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    // Holds the layout off until the last child has moved, or it could see some moved and others
    // not. Each call needs its EnableAlign.
    DisableAlign();
    for (int i = 0; i < GetControlCount(); ++i)
    {
        TControl* c = GetControl(i);
        if (c->GetAlign() != alNone)
            continue;
        c->SetBounds(c->GetLeft() + dx, c->GetTop() + dy, c->GetWidth(), c->GetHeight());
    }
    EnableAlign();
    Invalidate();
}

void TScrollingWinControl::ScrollTo(TControlScrollBar* bar, int position)
{
    const int limit = std::max(0, bar->m_range - VisibleExtent(bar->m_horizontal));
    position = std::clamp(position, 0, limit);
    // Old less new: going from 20 to 50 gives -30, which moves the children left or up.
    const int delta = bar->m_position - position;
    if (delta == 0)
        return;
    bar->m_position = position;
    // The former value is put back, not false, so that a call from within an update does not lift
    // that update's guard.
    const bool was = m_updating;
    m_updating = true;
    if (bar->m_horizontal)
        ScrollBy(delta, 0);
    else
        ScrollBy(0, delta);
    m_updating = was;
    if (HandleAllocated())
        SetScrollPos(GetHandle(), bar->m_horizontal ? SB_HORZ : SB_VERT, position, TRUE);
}

void TScrollingWinControl::ScrollInView(TControl* control)
{
    if (!control || control == this || !ContainsControl(control))
        return;
    // The control's rectangle in the box's client coordinates.
    const TPoint origin = ScreenToClient(control->ClientToScreen(TPoint(0, 0)));
    const TRect client = GetClientRect();
    // lo and hi are client coordinates, so they serve directly as distances to scroll. In an
    // extent of 200, a control from 150 to 260 scrolls by 60; one from 150 to 400 scrolls by 150,
    // not 200, which leaves its near edge at 0. If it is too large and starts at -20, the view
    // goes back by 20.
    auto scroll = [this](TControlScrollBar* bar, int lo, int hi, int extent)
    {
        // Past the far edge: bring the far edge in, unless that pushes the near edge out.
        if (hi > extent)
            bar->SetPosition(bar->m_position + std::min(hi - extent, lo));
        else if (lo < 0)
            bar->SetPosition(bar->m_position + lo);
    };
    scroll(&m_horz, origin.x, origin.x + control->GetWidth(), client.Width());
    scroll(&m_vert, origin.y, origin.y + control->GetHeight(), client.Height());
}

void TScrollingWinControl::ScrollMessage(TControlScrollBar* bar, WORD code)
{
    // A tenth of the view stays in sight as a link between pages: 200 pixels scroll by 180. At
    // least 1, so that a tiny box still moves.
    const int page = std::max(1, VisibleExtent(bar->m_horizontal) * 9 / 10);
    int position = bar->m_position;
    switch (code)
    {
    case SB_LINEUP:
        position -= bar->m_increment;
        break;
    case SB_LINEDOWN:
        position += bar->m_increment;
        break;
    case SB_PAGEUP:
        position -= page;
        break;
    case SB_PAGEDOWN:
        position += page;
        break;
    case SB_TOP:
        position = 0;
        break;
    case SB_BOTTOM:
        position = bar->m_range;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
    {
        // The message carries just 16 bits of the thumb's position; GetScrollInfo gives it in
        // full.
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(GetHandle(), bar->m_horizontal ? SB_HORZ : SB_VERT, &si);
        position = si.nTrackPos;
        break;
    }
    default:
        return;
    }
    bar->SetPosition(position);
}

void TScrollingWinControl::WndProc(TMessage& message)
{
    switch (message.Msg)
    {
    case WM_HSCROLL:
    case WM_VSCROLL:
        // A non-zero LParam is the handle of a separate scroll bar control, whose messages have
        // nothing to do with m_horz and m_vert.
        if (message.LParam == 0)
        {
            ScrollMessage(message.Msg == WM_HSCROLL ? &m_horz : &m_vert, LOWORD(message.WParam));
            message.Result = 0;
            return;
        }
        break;
    case WM_PAINT:
        // Children moved in code ask for no layout: their new places show here first.
        UpdateScrollRange();
        break;
    default:
        break;
    }
    TWinControl::WndProc(message);
}
