// The local maximum: every colour byte becomes the largest of its window.
#pragma once
#include "RankFilterEffect.h"

constexpr EffectId kEffectIdMaximum = 20;

class FxMaximum : public RankFilterEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    const EffectInfo* GetInfo() const override;

  protected:
    void LoadPreset(int preset) override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
