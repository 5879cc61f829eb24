// Spot removal: a colour byte that differs from the median of its square window by more than the
// threshold becomes that median; the others keep their value. Started with the paint brush tool.
#pragma once
#include "MedianEffect.h"

constexpr EffectId kEffectIdRemoveSpots = 22;

class FxRemoveSpots : public MedianEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Window radius, 1..63 (0 is the neutral value).
    int Radius = 5;
    // Largest difference from the median that is kept, 0..255.
    int Threshold = 10;

    int GetHorzValue() override { return Radius; }
    int GetVertValue() override { return Threshold; }
    void SetHorzValue(int value) override { Radius = value; }
    void SetVertValue(int value) override { Threshold = value; }

    const EffectInfo* GetInfo() const override;

  protected:
    // The median family's panel offering radius and threshold, each 1..63.
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
