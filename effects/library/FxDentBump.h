// Dent and bump: presses the picture in (positive strength) or pushes it out (negative) inside the
// largest centred circle; the mask scales the deformation.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdDentBump = 25;

class FxDentBump : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Strength, -100 (bump) .. 100 (dent).
    int Faktor = 0;
    // Bilinear sampling instead of the nearest pixel.
    bool HQ = true;

    const EffectInfo* GetInfo() const override;

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
