// The registry of the program's effects: makes effect objects by their built-in ids from the
// table of effects it is given. Made once by the start-up; the layers and sessions that take an
// effect own it from then on.
#pragma once
#include "EffectFactory.h"
#include "EffectRegistration.h"

#include <span>

class EffectSrv : public EffectFactory
{
  public:
    // Knows no effect.
    EffectSrv();
    // Makes the effects of the table, which must outlive the service.
    explicit EffectSrv(std::span<const EffectRegistration> effects);
    EffectSrv(const EffectSrv&) = delete;
    EffectSrv& operator=(const EffectSrv&) = delete;
    ~EffectSrv() override;

    // A new effect of the built-in effect with that id, owned by the caller; null for an unknown
    // id, without memory, or when preparing it fails. A preset other than -1 is selected and the
    // effect's panel refreshed.
    Effect* CreateEffect(EffectId id, bool prepare, int preset) override;

  private:
    std::span<const EffectRegistration> m_effects;
};
