// The table of the program's own effects, from which the effect service makes them.
#pragma once
#include "EffectRegistration.h"

#include <span>

std::span<const EffectRegistration> GetLibraryEffects();
