// The registry of the program's effects: makes effect objects by their built-in ids. Made once by
// the Core; the layers and sessions that take an effect own it from then on.
#pragma once
#include "Effect.h"

class EffectSrv
{
public:
    EffectSrv();
    EffectSrv(const EffectSrv&) = delete;
    EffectSrv& operator=(const EffectSrv&) = delete;
    virtual ~EffectSrv();

    // A new effect of the built-in effect with that id, owned by the caller; null for an unknown
    // id, without memory, or when preparing it fails. A preset other than -1 is selected and the
    // effect's panel refreshed.
    virtual Effect* CreateEffect(EffectId id, bool prepare, int preset);
};
