// An effect table with the paint effect alone, for tests below the effect library.
#pragma once
#include "EffectRegistration.h"
#include "PaintEffectDouble.h"

inline const EffectRegistration kPaintEffectOnly[] = {{kEffectIdPaint, &PaintEffectDouble::Create}};
