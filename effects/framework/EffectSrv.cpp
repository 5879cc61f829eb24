#include "EffectSrv.h"

#include "ProgramFolders.h"

#include <memory>

namespace
{

// The effects menu's order.
const EffectId kBuiltInEffects[] = {23, 47, 55, 57, 15, 6,  44, 56, 34, 41, 40, 51, 35, 27, 30, 25, 29, 46,
                                    58, 37, 3,  9,  33, 14, 45, 8,  42, 20, 19, 21, 16, 0,  53, 54, 36, 50,
                                    32, 28, 11, 24, 38, 22, 5,  4,  31, 7,  2,  1,  18, 10, 39, 26, 12, 17};

// Ids never given to an effect, and everything past the last one.
bool IsUnusedId(EffectId id)
{
    return id == 43 || id == 48 || id == 49 || id == 52 || id > 58;
}

} // namespace

EffectSrv::EffectSrv() : EffectSrv(std::span<const EffectRegistration>()) {}

EffectSrv::EffectSrv(std::span<const EffectRegistration> effects)
    : m_effects(effects), m_builtIn(std::begin(kBuiltInEffects), std::end(kBuiltInEffects))
{
}

EffectSrv::~EffectSrv() = default;

Effect* EffectSrv::CreateEffect(EffectId id, bool initialise, int preset)
{
    if (IsUnusedId(id))
        return nullptr;
    std::unique_ptr<Effect> effect;
    for (const EffectRegistration& entry : m_effects)
        if (entry.id == id)
        {
            effect.reset(entry.create());
            break;
        }
    if (!effect)
        return nullptr;
    if (initialise)
    {
        if (!effect->Init())
            return nullptr;
        // Always the defaults: a new effect never starts neutral.
        effect->InitParams(false);
    }
    effect->SetListener(
        std::make_unique<GFunctor1_void<EffectSrv, Effect*>>(this, &EffectSrv::OnEffectParamsChanged));
    if (preset != -1)
    {
        effect->SelectPreset(preset);
        effect->UpdatePanel();
    }
    return effect.release();
}

GFileName EffectSrv::GetUserFxFolder()
{
    GFileName folder = GetUserDataFolder();
    // Without a user data folder there is no user folder either, rather than one at the root.
    if (!folder.IsEmpty())
        folder.AppendDirectory("fx");
    return folder;
}

GFileName EffectSrv::GetMediaFxFolder()
{
    GFileName folder = GetProgramFolder();
    if (folder.IsEmpty())
        return folder;
    folder.AppendDirectory("media");
    folder.AppendDirectory("fx");
    return folder;
}

void EffectSrv::OnEffectParamsChanged(Effect*)
{
    if (m_refreshPanel)
        m_refreshPanel();
}
