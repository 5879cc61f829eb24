#include "EffectProvider.h"

#include "Core.h"
#include "EffectFactory.h"
#include "GEx.h"
#include "InternEffect.h"
#include "PixMapARGB32.h"

EffectProvider::EffectProvider(Effect* effect, EffectFactory* factory) : m_effect(effect)
{
    if (!factory)
        factory = Core::GetEffectSrv();
    if (!effect || !factory)
        throw GEx();
    m_render.reset(factory->CreateEffect(effect->GetId(), true, -1));
    if (!m_render)
        throw GEx();
    // A copy must never call back into the parameter panel, nor show progress of its own.
    m_render->SetListener(nullptr);
    m_render->SetNotificationLock(true);
    m_render->ProgressClear();
    m_render->CopyParamsFrom(effect);
}

EffectProvider::~EffectProvider() = default;

int EffectProvider::Apply(const GRect& rect, PixMapARGB32* destination, PixMapARGB32* source,
                          PixChannel* mask)
{
    if (!destination || !source)
        return kEffectFailed;
    return m_render->Apply(rect, *destination, *source, mask);
}

EffectEnv* EffectProvider::GetEnv()
{
    if (auto* intern = dynamic_cast<InternEffect*>(m_effect))
        return &intern->GetEnv();
    return nullptr;
}

void EffectProvider::TakeSnapshot()
{
    m_render->CopyParamsFrom(m_effect);
}
