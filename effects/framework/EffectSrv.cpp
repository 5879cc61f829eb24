#include "EffectSrv.h"

#include "FxPaint.h"

#include <new>

EffectSrv::EffectSrv() = default;

EffectSrv::~EffectSrv() = default;

Effect* EffectSrv::CreateEffect(EffectId id, bool prepare, int preset)
{
    // The paint effect has neither preparation nor presets.
    (void)prepare;
    (void)preset;
    switch (id)
    {
    case kEffectIdPaint:
        return new (std::nothrow) FxPaint();
    default:
        return nullptr;
    }
}
