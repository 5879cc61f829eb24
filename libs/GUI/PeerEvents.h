// The events both component peers bind to their component: resizing, the left button, moves and
// double clicks. Each handler does nothing once the peer has no component.
#pragma once
#include "TControl.h"

class GcComponent;

namespace peerevents
{
void Bind(TControl& peer, GcComponent** component);
void Unbind(TControl& peer);
} // namespace peerevents
