// The diffuse effect: every pixel is replaced by a source pixel at a seeded random offset within a
// horizontal and a vertical reach, the same for a pixel whatever part of the picture is rendered.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdRandomize = 24;

class FxRandomize : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Horizontal reach in pixels, 0..100.
    int X = 5;
    // Vertical reach in pixels, 0..100.
    int Y = 5;

    const EffectInfo* GetInfo() const override;

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    // Writes all four bytes of a pixel, alpha included; a masked-out pixel is the source pixel.
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
