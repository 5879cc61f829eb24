/*
 * A form that serves as its component's window: the constructor sets the form up and binds its
 * events, and painting goes to the component's peer.
 */
#include "XCustomFrame.h"

#include "GcComponent.h"
#include "PeerEvents.h"

XCustomFrame::XCustomFrame(GcComponent* component) : TForm(nullptr, 0), m_component(component)
{
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetAutoScroll(false);
    SetAutoSize(false);
    SetAlign(alNone);
    SetDragMode(dmManual);
    SetWindowState(wsNormal);
    peerevents::Bind(*this, &m_component);
    // With this style the VCL would capture the mouse on a left press.
    SetControlStyle(GetControlStyle() & ~csCaptureMouse);
    SetCursor(crDefault);
}

XCustomFrame::~XCustomFrame()
{
    peerevents::Unbind(*this);
    m_component = nullptr;
}

void XCustomFrame::SetText(const GString& text)
{
    SetCaption(AnsiString(text.GetData()));
}

void XCustomFrame::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    // Keeps the form's own painting off its child windows.
    params.Style |= WS_CLIPCHILDREN;
    // Never shown by making the window: the component shows the frame.
    params.Style &= ~static_cast<DWORD>(WS_VISIBLE);
    // Windows would otherwise restore the class cursor on mouse moves.
    params.WindowClass.hCursor = nullptr;
}

void XCustomFrame::Paint()
{
    if (m_component)
        m_component->GetComponentPeer().Paint(GetCanvas());
}
