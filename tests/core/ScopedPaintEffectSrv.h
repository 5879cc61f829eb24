// An effect service that makes only the paint effect (the test double), installed as the core's
// effect service for its lifetime; the service installed before comes back afterwards.
#pragma once
#include "Core.h"
#include "EffectFactory.h"
#include "PaintEffectDouble.h"

class ScopedPaintEffectSrv : public EffectFactory
{
  public:
    ScopedPaintEffectSrv() : m_previous(Core::GetEffectSrv()) { Core::SetEffectSrv(this); }
    ~ScopedPaintEffectSrv() override { Core::SetEffectSrv(m_previous); }

    Effect* CreateEffect(EffectId id, bool, int) override
    {
        ++requests;
        return id == kEffectIdPaint && !refuse ? PaintEffectDouble::Create() : nullptr;
    }

    // Set: no effect is made, as when the registry has none.
    bool refuse = false;
    int requests = 0;

  private:
    EffectFactory* m_previous;
};
