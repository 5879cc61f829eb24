/*
 * Sets up a scrolling container and turns its border style into a window style, which takes effect
 * only when the window is created.
 */
#include "TScrollBox.h"

#include "windows.h"

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner)
{
    SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks);
    SetBounds(0, 0, 185, 41);
    SetAutoScroll(true);
}

void TScrollBox::SetBorderStyle(TBorderStyle value)
{
    if (value == m_borderStyle)
        return;
    m_borderStyle = value;
    // Without a window there is nothing to rebuild: CreateParams reads m_borderStyle later.
    if (HandleAllocated())
        RecreateWnd();
}

void TScrollBox::CreateParams(TCreateParams& params)
{
    TScrollingWinControl::CreateParams(params);
    if (m_borderStyle == bsSingle)
        params.Style |= WS_BORDER;
}
