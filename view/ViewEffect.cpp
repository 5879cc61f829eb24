/*
 * Owns one factory-made effect and runs it in place on a map, cut to the map's bounds.
 */
#include "ViewEffect.h"

#include "Core.h"
#include "EffectFactory.h"
#include "PixMapARGB32.h"

ViewEffect::ViewEffect(EffectId id, const GRect& rect, bool& ok, EffectFactory* factory) : m_rect(rect)
{
    if (!factory)
        factory = Core::GetEffectSrv();
    if (factory)
        m_effect.reset(factory->CreateEffect(id, true, -1));
    ok = m_effect != nullptr;
}

ViewEffect::~ViewEffect() = default;

bool ViewEffect::Apply(const GRect& rect, PixMapARGB32& map)
{
    if (rect.IsEmpty())
        return true;
    const GRect cut = rect.Intersect(GRect::FromSize(map.GetSize()));
    if (cut.IsEmpty())
        return true;
    // Tested after the empty cases, so a missing effect fails only when there are pixels to
    // change.
    if (!m_effect)
        return false;
    return m_effect->Apply(cut, map, map, nullptr) == 0;
}
