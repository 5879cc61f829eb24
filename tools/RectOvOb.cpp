#include "RectOvOb.h"

#include "OverlayView.h"
#include "PixMapARGB32.h"

void RectOvOb::SetRect(const GRect& rect)
{
    m_rect = rect;
    Update(true);
}

GRect RectOvOb::ShapeRect() const
{
    if (!m_ellipse)
        return m_rect;
    return GRect(2 * m_rect.left - m_rect.right, 2 * m_rect.top - m_rect.bottom, m_rect.right, m_rect.bottom);
}

GRect RectOvOb::GetBounds() const
{
    const OverlayView* view = GetView();
    if (!view)
        return GRect();
    return view->PictureRectToWindow(ShapeRect().Normalized(), true);
}

void RectOvOb::Draw(const OverlayDrawContext& context)
{
    const OverlayView* view = GetView();
    if (!view || !context.target)
        return;
    // Widened as stored: for a band dragged up or left the widening falls on the other sides. The
    // primitives normalise it.
    const GRect window = view->PictureRectToWindow(ShapeRect(), true) - context.origin;
    if (m_ellipse)
        context.target->DrawEllipse(window);
    else
        context.target->DrawRect(window);
}
