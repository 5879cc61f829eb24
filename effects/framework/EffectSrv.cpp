#include "EffectSrv.h"

EffectSrv::EffectSrv() = default;

EffectSrv::EffectSrv(std::span<const EffectRegistration> effects) : m_effects(effects) {}

EffectSrv::~EffectSrv() = default;

Effect* EffectSrv::CreateEffect(EffectId id, bool prepare, int preset)
{
    // The effects so far have neither preparation nor presets.
    (void)prepare;
    (void)preset;
    for (const EffectRegistration& entry : m_effects)
        if (entry.id == id)
            return entry.create();
    return nullptr;
}
