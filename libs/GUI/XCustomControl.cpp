#include "XCustomControl.h"

#include "GcComponent.h"
#include "PeerEvents.h"

XCustomControl::XCustomControl(GcComponent* component) : TCustomControl(nullptr), m_component(component)
{
    SetDragMode(dmManual);
    peerevents::Bind(*this, &m_component);
    // The component captures the mouse itself when it wants to.
    SetControlStyle(GetControlStyle() & ~csCaptureMouse);
    SetCursor(crDefault);
}

XCustomControl::~XCustomControl()
{
    peerevents::Unbind(*this);
    m_component = nullptr;
}

void XCustomControl::SetText(const GString& text)
{
    TControl::SetText(AnsiString(text.GetData()));
}

void XCustomControl::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    params.Style |= WS_CLIPCHILDREN;
    // The component sets the cursor on every move.
    params.WindowClass.hCursor = nullptr;
}

void XCustomControl::Paint()
{
    if (m_component)
        m_component->GetComponentPeer().Paint(GetCanvas());
}
