// The threshold: every pixel whose mean of blue, green and red lies below the threshold takes the
// minimum grey in all three channels, every other pixel the maximum grey.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdThreshold = 10;

class FxThreshold : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Grey of the pixels at or above the threshold, 0..255.
    int Max = 255;
    // Grey of the pixels below it, 0..255.
    int Min = 0;
    // 0..256: 0 gives every pixel the maximum, 256 every pixel the minimum.
    int Threshold = 127;

    const EffectInfo* GetInfo() const override;

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
