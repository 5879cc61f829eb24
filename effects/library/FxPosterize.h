// The posterize effect: every colour channel reduced to a few levels through one table applied to
// blue, green and red alike.
#pragma once
#include "InternEffect.h"

#include <array>
#include <cstdint>

constexpr EffectId kEffectIdPosterize = 11;

class FxPosterize : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // The number of levels, 2..256; 256 leaves the picture as it is.
    int Levels = 3;

    // The table of a number of levels (kept within 2..256): multiples of 255 / (levels - 1), the top
    // inputs clamped to 255.
    static std::array<uint8_t, 256> BuildTable(int levels);

    const EffectInfo* GetInfo() const override;

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
