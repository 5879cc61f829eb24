// Selective noise reduction: each colour byte takes the middle of those neighbourhood values that
// lie within a tolerance of its own, so that edges of a larger contrast stay as they are.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdNoiseSurpSel = 54;

class FxNoiseSurpSel : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Strength, 0..100: the tolerance is Amount * 128 / 100.
    int Amount = 60;
    // A 5 x 5 neighbourhood instead of 3 x 3.
    bool HQ = false;

    const EffectInfo* GetInfo() const override;

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
