/*
 * Routes a control's events to the component a slot points to. Each handler captures the slot's
 * address and reads it when the event fires, so a component set or cleared later takes effect
 * without binding again. The slot must therefore stay alive until Unbind runs or the control is
 * gone.
 */
#include "PeerEvents.h"

#include "GcComponent.h"

namespace peerevents
{

// The handlers read the component through the peer's own pointer, so clearing it silences them.
void Bind(TControl& peer, GcComponent** slot)
{
    peer.OnResize = [slot](TObject*)
    {
        if (GcComponent* c = *slot)
            c->GetComponentPeer().Resized();
    };
    peer.OnMouseDown = [slot](TObject*, TMouseButton button, TShiftState shift, int x, int y)
    {
        GcComponent* c = *slot;
        if (c && button == mbLeft)
            c->GetComponentPeer().MouseDown(shift, x, y);
    };
    peer.OnMouseMove = [slot](TObject*, TShiftState shift, int x, int y)
    {
        if (GcComponent* c = *slot)
            c->GetComponentPeer().MouseMove(shift, x, y);
    };
    peer.OnMouseUp = [slot](TObject*, TMouseButton button, TShiftState shift, int x, int y)
    {
        GcComponent* c = *slot;
        if (c && button == mbLeft)
            c->GetComponentPeer().MouseUp(shift, x, y);
    };
    // Double clicks go straight to the component, the other events through its GetComponentPeer().
    peer.OnDblClick = [slot](TObject*)
    {
        if (GcComponent* c = *slot)
            c->DoubleClick();
    };
}

// Must empty every handler Bind sets, or one would keep the slot's address.
void Unbind(TControl& peer)
{
    peer.OnResize = nullptr;
    peer.OnMouseDown = nullptr;
    peer.OnMouseMove = nullptr;
    peer.OnMouseUp = nullptr;
    peer.OnDblClick = nullptr;
}

} // namespace peerevents
