// The paint effect as the picture's fills and the sessions take it, for tests below the effect
// library: the id of the paint effect, no rendering and no parameters of its own.
#pragma once
#include "Effect.h"

#include <new>

class PaintEffectDouble : public Effect
{
  public:
    void SaveParamsToSet(GParamSet&) override {}
    void LoadParamsFromSet(const GParamSet&) override {}
    EffectId GetId() override { return kEffectIdPaint; }
    GString GetDisplayName() override { return GString("Paint"); }
    int Apply(const GRect&, PixMapARGB32&, const PixMapARGB32&, const PixChannel*) override { return 0; }
    void UpdatePanel() override {}
    bool IsNeutral() override { return false; }
    void ProgressEnd() override {}

    static Effect* Create() { return new (std::nothrow) PaintEffectDouble(); }
};
