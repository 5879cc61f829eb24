// Hue, saturation and brightness: turns each pixel's hue, scales its saturation and lifts or
// lowers its brightness in the hexcone model, in single precision.
#pragma once
#include "InternEffect.h"

#include <cstdint>

constexpr EffectId kEffectIdHSB = 8;

class FxHSB : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Degrees the hue turns backwards, 0..360.
    int Hue = 0;
    // -100..100: below 0 scales towards grey, above 0 up to three times the saturation.
    int Saturation = 0;
    // -100..100: below 0 towards black, above 0 towards the brightest colour of the same hue.
    int Brightness = 0;

    const EffectInfo* GetInfo() const override;

    // One colour (0x00RRGGBB) through the adjustment.
    static uint32_t Adjust(uint32_t colour, int hue, int saturation, int brightness);

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
