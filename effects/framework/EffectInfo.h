// What names and sorts a built-in effect: declared once in the effect's file beside its parameter
// table, from which the effect base answers for its id, names, category and parameters.
//
//     const EffectInfo kInfo{kEffectIdAddNoise, "AddNoise", 7000, kNameId, kParams};
#pragma once
#include "Effect.h"
#include "EffectParam.h"

#include <span>
#include <utility>

struct EffectInfo
{
    EffectId id;
    // The name presets and thumbnails are stored under.
    const char* internalName;
    // The submenu of the effects menu the effect is sorted into (Effect::GetCategory).
    int category;
    // The string id of the name shown to the user.
    int nameId;
    // The plain parameters; none for an effect without any.
    std::span<const EffectParam> params;
    // Effect::GetInfoPair.
    std::pair<int, int> infoPair{0, 0};
};
