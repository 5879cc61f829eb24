/*
 * Renders an effect for the preview through private instances, so that changes in the panel cannot
 * disturb a running render. The constructor makes copy 0, which stays for the object's life. A
 * snapshot carries the effect's current parameters into the copies, and Apply and ApplyCopy render
 * with the parameters of the last snapshot, so a caller takes one before it expects to see a
 * change.
 */
#include "EffectProvider.h"

#include "Core.h"
#include "EffectFactory.h"
#include "GEx.h"
#include "InternEffect.h"
#include "PixMapARGB32.h"

#include <algorithm>

EffectProvider::EffectProvider(Effect* effect, EffectFactory* factory) : m_effect(effect), m_factory(factory)
{
    if (!m_factory)
        m_factory = Core::GetEffectSrv();
    if (!effect || !m_factory)
        throw GEx();
    // Made at once so that TakeSnapshot and GetRenderEffect can use the front of the list
    // unchecked.
    std::unique_ptr<Effect> first = MakeCopy();
    if (!first)
        throw GEx();
    m_copies.push_back(std::move(first));
}

EffectProvider::~EffectProvider() = default;

std::unique_ptr<Effect> EffectProvider::MakeCopy()
{
    std::unique_ptr<Effect> copy(m_factory->CreateEffect(m_effect->GetId(), true, -1));
    if (!copy)
        return nullptr;
    // A copy must never call back into the parameter panel, nor show progress of its own.
    copy->SetListener(nullptr);
    copy->SetNotificationLock(true);
    copy->ProgressClear();
    // Comes after the listener is dropped and notices are locked, so the copying itself reports to
    // nobody.
    copy->CopyParamsFrom(m_effect);
    return copy;
}

int EffectProvider::Apply(const GRect& rect, PixMapARGB32* destination, PixMapARGB32* source,
                          PixChannel* mask)
{
    return ApplyCopy(0, rect, destination, source, mask);
}

int EffectProvider::ApplyCopy(int copy, const GRect& rect, PixMapARGB32* destination, PixMapARGB32* source,
                              PixChannel* mask)
{
    if (!destination || !source || copy < 0 || copy >= int(m_copies.size()))
        return kEffectFailed;
    return m_copies[size_t(copy)]->Apply(rect, *destination, *source, mask);
}

EffectEnv* EffectProvider::GetEnv()
{
    if (auto* intern = dynamic_cast<InternEffect*>(m_effect))
        return &intern->GetEnv();
    return nullptr;
}

void EffectProvider::TakeSnapshot()
{
    m_copies.front()->CopyParamsFrom(m_effect);
}

int EffectProvider::TakeSnapshots(int copies)
{
    copies = std::max(1, copies);
    while (int(m_copies.size()) < copies)
    {
        std::unique_ptr<Effect> copy;
        try
        {
            copy = MakeCopy();
        }
        catch (...)
        {
            // Fewer bands render the same view.
        }
        if (!copy)
            break;
        m_copies.push_back(std::move(copy));
    }
    // Copies are kept between calls: with 4 made and 2 wanted, only 0 and 1 are refreshed and 2 is
    // returned. Copies past the returned number still hold older parameters.
    const int taken = std::min(copies, int(m_copies.size()));
    for (int i = 0; i < taken; ++i)
        m_copies[size_t(i)]->CopyParamsFrom(m_effect);
    return taken;
}
