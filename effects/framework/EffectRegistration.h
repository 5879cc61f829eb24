// One line of the table of effects that the effect service makes: the built-in id and the
// function that makes a new effect of it.
#pragma once
#include "Effect.h"

struct EffectRegistration
{
    EffectId id;
    // A new effect owned by the caller; null without memory.
    Effect* (*create)();
};
