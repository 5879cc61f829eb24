// The effect service as the editing core uses it: it makes effect objects by their built-in ids.
#pragma once
#include "Effect.h"

class EffectFactory
{
  public:
    EffectFactory() = default;
    EffectFactory(const EffectFactory&) = delete;
    EffectFactory& operator=(const EffectFactory&) = delete;
    virtual ~EffectFactory() = default;

    // A new effect of the built-in effect with that id, owned by the caller; null for an unknown
    // id, without memory, or when preparing it fails. A preset other than -1 is selected.
    virtual Effect* CreateEffect(EffectId id, bool prepare, int preset) = 0;
};
