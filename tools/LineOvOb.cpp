/*
 * Keeps both ends in picture coordinates and converts them through the view whenever bounds or
 * pixels are needed.
 */
#include "LineOvOb.h"

#include "OverlayView.h"
#include "PixMapARGB32.h"

void LineOvOb::SetLine(const GPoint& start, const GPoint& end)
{
    m_start = start;
    m_end = end;
    Update(true);
}

void LineOvOb::SetEnd(const GPoint& end)
{
    m_end = end;
    Update(true);
}

GRect LineOvOb::GetBounds() const
{
    const OverlayView* view = GetView();
    if (!view)
        return GRect();
    // The ends may lie in any order, so the rectangle is normalized first.
    return view->PictureRectToWindow(GRect(m_start, m_end).Normalized(), true);
}

void LineOvOb::Draw(const OverlayDrawContext& context)
{
    const OverlayView* view = GetView();
    if (!view || !context.target)
        return;
    // Subtracting the origin makes window points relative to the target.
    context.target->DrawLine(view->PictureToWindow(m_start) - context.origin,
                             view->PictureToWindow(m_end) - context.origin);
}
