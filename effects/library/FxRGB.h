// The red/green/blue adjustment: adds a signed offset to each colour channel and clamps.
#pragma once
#include "InternEffect.h"

#include <cstdint>

constexpr EffectId kEffectIdRGB = 7;

class FxRGB : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // The offsets, -255..255.
    int Red = 0;
    int Green = 0;
    int Blue = 0;

    const EffectInfo* GetInfo() const override;

    // The table of one channel: level + offset, clamped to 0..255.
    static void FillOffsetTable(uint8_t (&table)[256], int offset);

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
