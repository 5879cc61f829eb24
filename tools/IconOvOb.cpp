/*
 * Places a fixed-size box in the window: a position at window point (100, 50) with hot spot (8, 8)
 * starts at (92, 42).
 */
#include "IconOvOb.h"

#include "OverlayView.h"

GRect IconOvOb::GetBounds() const
{
    const OverlayView* view = GetView();
    if (!view)
        return GRect();
    const GPoint p = view->PictureToWindow(GetPosition().x, GetPosition().y);
    const int left = p.x - m_hotSpot.x;
    const int top = p.y - m_hotSpot.y;
    return GRect(left, top, left + m_size.x, top + m_size.y);
}
