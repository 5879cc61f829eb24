/*
 * Drags the picture by scrolling its view: a press stores the pointer and the scroll position,
 * moves scroll relative to both, and a release ends the drag.
 */
#include "PushToolMode.h"

#include "SkinForm.h"
#include "ToolView.h"

void PushToolMode::OnMouseDown(ToolView* view, const GPoint& window, const GPoint&, unsigned char, int button)
{
    if ((button != ButtonLeft && button != ButtonMiddle) || !view)
        return;
    BeginDrag();
    m_pressPoint = window;
    m_pressScroll = view->GetScrollPositions();
}

void PushToolMode::OnMouseMove(ToolView* view, const GPoint& window, const GPoint&, ShiftState shift)
{
    SkinForm::SetMouseCursor(kCursor);
    if (!IsDragging() || !view || !(shift & (LeftButton | MiddleButton)))
        return;
    // Scrolling runs against the pointer: from 100, a move 30 right gives 70.
    view->ScrollTo(m_pressScroll - (window - m_pressPoint));
}

void PushToolMode::OnMouseUp(ToolView*, const GPoint&, const GPoint&, unsigned char, int)
{
    EndDrag();
}
