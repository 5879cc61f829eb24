// A picture's stack of modal sessions, bottom first; the last element is the top session. The
// stack owns its sessions: clearing or destroying it deletes them, top first, as they would be
// popped. Reading gives the sessions as plain pointers; a session leaves the stack only through
// TakeBack or Take, which hand it over.
#pragma once
#include "GOwnedVector.h"
#include "ModalSession.h"

class ModalSessionVector : public GOwnedVector<ModalSession, true>
{
};
