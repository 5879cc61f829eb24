// Noise reduction: a pixel that stands out from its 3 x 3 neighbourhood by more than a tolerance in
// any colour byte takes, in all three bytes, the sixth smallest value of that neighbourhood.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdNoiseSurp = 53;

class FxNoiseSurp : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Strength, 0..100: the tolerance is 101 - Amount.
    int Amount = 80;

    const EffectInfo* GetInfo() const override;

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
