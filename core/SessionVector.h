// The session service's stack, bottom first. It owns nothing by itself: the service deletes the
// sessions it started.
#pragma once
#include "GVector.h"

namespace BV
{

class Session;

class SessionVector : public GVector<Session*>
{
  public:
    using GVector<Session*>::GVector;
};

} // namespace BV
