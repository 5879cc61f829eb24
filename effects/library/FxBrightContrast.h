// Brightness, contrast and gamma: every colour channel through a contrast-and-brightness table
// and then a gamma table.
#pragma once
#include "InternEffect.h"

#include <array>
#include <cstdint>

constexpr EffectId kEffectIdBrightContrast = 6;

class FxBrightContrast : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // -255..255, added after the contrast.
    int Brightness = 0;
    // -128..127: below 0 a flatter ramp (-128 a uniform grey), above 0 a steeper one.
    int Contrast = 0;
    // 0.25..2.5; 1 keeps the levels.
    float Gamma = 1.0f;

    // The contrast-and-brightness table.
    static std::array<int, 256> BuildContrastTable(int contrast, int brightness);

    const EffectInfo* GetInfo() const override;

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
