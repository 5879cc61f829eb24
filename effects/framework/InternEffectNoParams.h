// The base of the built-in effects without parameters: nothing to store, load or reset, and no
// panel.
#pragma once
#include "InternEffect.h"

class InternEffectNoParams : public InternEffect
{
  public:
    void SaveParamsToSet(GParamSet&) override {}
    void LoadParamsFromSet(const GParamSet&) override {}
    void ResetParams() override {}

  protected:
    InternEffectPanel* CreatePanel() override { return nullptr; }
};
