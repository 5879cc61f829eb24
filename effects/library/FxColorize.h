// Colorize: dyes the picture in one colour; each pixel's largest channel indexes a ramp from black
// through the colour (at 128) to white.
#pragma once
#include "InternEffect.h"

#include <cstdint>

constexpr EffectId kEffectIdColorize = 51;

class FxColorize : public InternEffect
{
  public:
    static constexpr uint32_t kDefaultColor = 0x80503C;

    // The factory of the effect table; null without memory.
    static Effect* Create();

    // 0x00RRGGBB.
    uint32_t Color = kDefaultColor;

    const EffectInfo* GetInfo() const override;
    std::optional<EffectParamTable> GetParamDescriptors() override;
    void TakeDescriptorValues(const EffectParamTable& table) override;

    // Entry i of the ramp of one channel value v.
    static uint32_t RampEntry(int i, uint32_t v);

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
