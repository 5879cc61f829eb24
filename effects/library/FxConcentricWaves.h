// Concentric waves: rings around the picture's centre. Every pixel samples the source at a radius
// displaced by a sine of its distance from the centre; the mask scales the displacement.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdConcentricWaves = 27;

class FxConcentricWaves : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Wavelength, 1..100.
    int Wave = 20;
    // Displacement in pixels, 0..100.
    int Amplitude = 10;
    // Bilinear sampling instead of the nearest pixel.
    bool HQ = true;

    const EffectInfo* GetInfo() const override;
    std::pair<int, int> GetMargin(const GPoint*) override { return {Amplitude, Amplitude}; }

  protected:
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
