// The median blur: every colour byte becomes the median of its window's opaque pixels.
#pragma once
#include "RankFilterEffect.h"

constexpr EffectId kEffectIdMedian = 19;

class FxMedian : public RankFilterEffect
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
