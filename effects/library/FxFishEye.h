// The fish-eye perspective: the radial mapping of the barrel correction with a stronger scale and
// the half diagonal as radius, magnifying the middle and compressing the edges. Positions outside
// the picture (only with a negative strength) are opaque black.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdFishEye = 58;

class FxFishEye : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Strength: 0..100 on the panel, −100..100 from the descriptor table or a stored set.
    int Value = 0;

    const EffectInfo* GetInfo() const override;
    std::pair<int, int> GetMargin(const GPoint* size) override;

  protected:
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
