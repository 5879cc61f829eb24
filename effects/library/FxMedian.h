// The median blur: every colour byte becomes the median of its window's opaque pixels.
#pragma once
#include "MedianEffect.h"

constexpr EffectId kEffectIdMedian = 19;

class FxMedian : public MedianEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Window radii, 0..63 each.
    int RadiusX = 2;
    int RadiusY = 2;

    int GetHorzValue() override { return RadiusX; }
    int GetVertValue() override { return RadiusY; }
    void SetHorzValue(int value) override { RadiusX = value; }
    void SetVertValue(int value) override { RadiusY = value; }

    const EffectInfo* GetInfo() const override;

  protected:
    void LoadPreset(int preset) override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
