/*
 * Creates the VCL window behind a component, hooks its window procedure and turns its messages and
 * events into calls on the component. The mouse methods share state: MouseMove derives enter and
 * leave from the capture and tracking flags, MouseUp uses the result to decide on a click, and
 * WindowProc resets it when the pointer leaves. Painting goes straight to the window's canvas or
 * through a back buffer that Resized keeps at the window's size.
 */
#include "GcComponentPeer.h"

#include "GCanvas.h"
#include "GcComponent.h"
#include "SkinForm.h"
#include "TBitmap.h"
#include "XCustomControl.h"
#include "XCustomFrame.h"

GcComponentPeer::GcComponentPeer(GcComponent& component, int kind) : m_component(component)
{
    if (kind == 1)
    {
        auto frame = std::make_unique<XCustomFrame>(&component);
        m_framePeer = frame.get();
        m_peer = std::move(frame);
    }
    else
    {
        auto control = std::make_unique<XCustomControl>(&component);
        m_controlPeer = control.get();
        m_peer = std::move(control);
    }
    // Saved before it is replaced, because WindowProc passes on to it what the component does not
    // handle.
    m_previousWindowProc = m_peer->GetWindowProc();
    m_peer->SetWindowProc([this](TMessage& message) { WindowProc(message); });
}

GcComponentPeer::~GcComponentPeer()
{
    // The canvas wraps a device context of the window or the buffer, so it goes before them.
    m_canvas.reset();
    // Messages raised while the window is destroyed then no longer reach the component through
    // this object.
    m_peer->SetWindowProc(m_previousWindowProc);
    m_peer.reset();
}

HWND GcComponentPeer::Handle() const
{
    return m_peer->GetHandle();
}

// ---- painting

GCanvas* GcComponentPeer::GetCanvas()
{
    // The device context can differ between calls, for instance after double buffering is
    // switched, so the kept wrapper is pointed at the current one.
    HDC dc = GetVclCanvas()->GetHandle();
    if (!m_canvas)
        m_canvas = std::make_unique<GCanvas>(dc);
    else if (m_canvas->GetDC() != dc)
        m_canvas->SetDC(dc);
    return m_canvas.get();
}

void GcComponentPeer::DropBackBuffer()
{
    // m_doubleBuffered stays set; painting tests flag and buffer together and goes direct once the
    // buffer is gone.
    m_backBuffer.reset();
}

void GcComponentPeer::SetDoubleBuffered(bool doubleBuffered)
{
    m_doubleBuffered = doubleBuffered;
    // A new buffer gets its size at the next resize.
    if (doubleBuffered)
        m_backBuffer = std::make_unique<TBitmap>();
    else
        m_backBuffer.reset();
}

TCanvas* GcComponentPeer::GetVclCanvas()
{
    if (m_framePeer)
        return m_framePeer->GetCanvas();
    if (m_doubleBuffered && m_backBuffer)
        return m_backBuffer->GetCanvas();
    return m_controlPeer->GetCanvas();
}

// ---- mouse

bool GcComponentPeer::CaptureMouse()
{
    // False means the capture was already taken through this object.
    if (m_captured)
        return false;
    ::SetCapture(Handle());
    m_captured = true;
    return true;
}

bool GcComponentPeer::ReleaseMouse()
{
    if (!m_captured)
        return true;
    // Another window may have taken the capture since; it is then left alone and only the flag is
    // cleared.
    if (::GetCapture() == Handle())
        ::ReleaseCapture();
    m_captured = false;
    // MouseMove cancels leave tracking during a capture, so it is requested again here.
    RequestLeaveNotification();
    return true;
}

void GcComponentPeer::RequestLeaveNotification()
{
    // Windows reports a leave once per request, so each new entry has to ask again.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, Handle(), 0};
    m_leaveTrackingArmed = TrackMouseEvent(&track) != 0;
}

bool GcComponentPeer::SetHoverTime(uint32_t milliseconds)
{
    m_hoverTime = milliseconds;
    if (milliseconds == 0)
        return true;
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER, Handle(), milliseconds};
    return TrackMouseEvent(&track) != 0;
}

void GcComponentPeer::CancelHover()
{
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_CANCEL, Handle(), 0};
    TrackMouseEvent(&track);
}

bool GcComponentPeer::IsClickPending()
{
    // A cheap test for waiting input comes first; the peek then leaves the click in the queue for
    // normal handling.
    if (!GetInputState())
        return false;
    MSG msg;
    return PeekMessageA(&msg, Handle(), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE) != 0;
}

bool GcComponentPeer::SetCursor(GMouseCursorIcon id)
{
    // Stored before the attempt, so MouseMove applies this shape later even if setting it fails
    // now.
    m_cursorId = id;
    if (!SkinForm::SetMouseCursor(id))
        return false;
    m_cursorActive = true;
    return true;
}

// ---- entry points of the window

void GcComponentPeer::MouseDown(TShiftState shift, int x, int y)
{
    m_component.MouseDown(shift, GPoint(x, y));
}

void GcComponentPeer::MouseUp(TShiftState shift, int x, int y)
{
    const GPoint point(x, y);
    if (m_autoCapture)
        ReleaseMouse();
    // Pressing inside, dragging out under capture and releasing gives no Click, because MouseMove
    // has cleared m_mouseInside; MouseUp still follows.
    if (m_mouseInside)
        m_component.Click(shift, point);
    m_component.MouseUp(shift, point);
}

void GcComponentPeer::MouseMove(TShiftState shift, int x, int y)
{
    const GPoint point(x, y);
    if (m_captured)
    {
        if (m_leaveTrackingArmed)
        {
            m_leaveTrackingArmed = false;
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_CANCEL, Handle(), 0};
            TrackMouseEvent(&track);
        }
        // The point is relative to the window and the bounds to the parent, so the position is
        // added: at position (100, 50), the point (-5, 10) becomes (95, 60).
        const GPoint position = m_component.GetPosition();
        const bool inside = m_component.GetBoundsRect().Contains(GPoint(x + position.x, y + position.y));
        if (inside != m_mouseInside)
        {
            m_mouseInside = inside;
            if (inside)
                m_component.MouseEnter();
            else
                m_component.MouseLeave();
        }
    }
    else if (!m_leaveTrackingArmed)
    {
        // Set before MouseEnter, so a move arriving during that call does not enter twice. The
        // request below then overwrites it with its real outcome.
        m_leaveTrackingArmed = true;
        m_mouseInside = true;
        m_component.MouseEnter();
        RequestLeaveNotification();
    }
    if (m_cursorActive)
        SkinForm::SetMouseCursor(m_cursorId);
    m_component.MouseMove(shift, point);
}

void GcComponentPeer::Paint(TCanvas* canvas)
{
    if (m_doubleBuffered && m_backBuffer)
    {
        GCanvas buffered(m_backBuffer->GetCanvas()->GetHandle());
        m_component.Paint(&buffered);
        canvas->Draw(0, 0, m_backBuffer.get());
        return;
    }
    GCanvas direct(canvas->GetHandle());
    m_component.Paint(&direct);
}

void GcComponentPeer::Resized()
{
    // The buffer is resized first, so whatever the component paints in its own Resized finds the
    // new size.
    if (m_backBuffer)
        m_backBuffer->SetSize(m_peer->GetWidth(), m_peer->GetHeight());
    m_component.Resized();
}

void GcComponentPeer::WindowProc(TMessage& message)
{
    switch (message.Msg)
    {
    case WM_ACTIVATE:
        if (message.WParam == 0)
            m_component.Deactivated();
        else if (message.WParam == 1)
            m_component.Activated();
        message.Result = 1;
        return;
    case WM_ERASEBKGND:
        // The component paints all of its area itself.
        message.Result = 1;
        return;
    case WM_MOUSEHOVER:
        m_leaveTrackingArmed = false;
        m_component.MouseHover();
        message.Result = 1;
        return;
    case WM_MOUSELEAVE:
        // With the flag cleared, the next uncaptured move counts as entering again.
        m_leaveTrackingArmed = false;
        m_mouseInside = false;
        m_component.MouseLeave();
        message.Result = 1;
        return;
    default:
        // A component that answers true keeps the message from the window's own procedure.
        if (!m_component.HandleMessage(message) && m_previousWindowProc)
            m_previousWindowProc(message);
    }
}
