// The mosaic effect: a grid of cells anchored at the picture's top-left corner, each cell painted
// in the colour of its top-left pixel.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdPixelize = 32;

class FxPixelize : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Cell width and height in pixels, 1..200.
    int X = 5;
    int Y = 5;

    const EffectInfo* GetInfo() const override;

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
