// A picture's stack of modal sessions, bottom first; the last element is the top session. The
// vector itself does not delete its elements: the picture that holds it does.
#pragma once
#include "GVector.h"

class ModalSession;

class ModalSessionVector : public GVector<ModalSession*>
{
  public:
    using GVector<ModalSession*>::GVector;
};
