/*
 * Borrows a DC from the control's window when the canvas needs a handle and returns it in
 * FreeHandle, which runs before the control changes and on destruction.
 */
#include "TControlCanvas.h"

#include "TWinControl.h"

TControlCanvas::~TControlCanvas()
{
    FreeHandle();
}

void TControlCanvas::SetControl(TControl* control)
{
    if (control == m_control)
        return;
    FreeHandle();
    m_control = control;
}

void TControlCanvas::FreeHandle()
{
    if (!m_windowDC)
        return;
    // A null m_windowDC means nothing is borrowed, so a DC that came from elsewhere is never
    // released here.
    HDC dc = m_windowDC;
    m_windowDC = nullptr;
    SetHandle(nullptr);
    ReleaseDC(m_window, dc);
    m_window = nullptr;
}

void TControlCanvas::CreateHandle()
{
    if (!m_control)
        return;
    HWND window = nullptr;
    TPoint origin(0, 0);
    if (auto* w = dynamic_cast<TWinControl*>(m_control))
        window = w->GetHandle();
    else if (TWinControl* parent = m_control->GetParent())
    {
        window = parent->GetHandle();
        origin = TPoint(m_control->GetLeft(), m_control->GetTop());
    }
    if (!window)
        return;
    HDC dc = GetDC(window);
    if (!dc)
        return;
    if (origin.x || origin.y)
    {
        SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    }
    // The viewport origin has already moved, so the clip starts at 0,0 in the control's own
    // coordinates.
    if (!dynamic_cast<TWinControl*>(m_control))
        IntersectClipRect(dc, 0, 0, m_control->GetWidth(), m_control->GetHeight());
    m_window = window;
    m_windowDC = dc;
    SetHandle(dc);
}
