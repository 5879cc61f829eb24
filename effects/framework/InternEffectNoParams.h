// The base of the built-in effects without parameters: an empty table (nothing to store, load or
// reset) and no panel.
#pragma once
#include "InternEffect.h"

class InternEffectNoParams : public InternEffect
{
  protected:
    InternEffectPanel* CreatePanel() override { return nullptr; }
};
