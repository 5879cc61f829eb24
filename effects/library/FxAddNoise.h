// The add-noise effect: darkens a share of the pixels by a seeded random amount per channel (or
// one amount for all three), so that a pixel gets the same noise whatever part is rendered.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdAddNoise = 23;

class FxAddNoise : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Noise strength, 0..100.
    int Amount = 50;
    // Percentage of the pixels that receive noise, 0..100.
    int Density = 80;
    // Three amounts per pixel rather than one grey amount.
    bool Color = true;

    const EffectInfo* GetInfo() const override;
    // No strength leaves the picture as it is, whatever the density.
    bool IsNeutral() override { return Amount == 0 || InternEffect::IsNeutral(); }

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
