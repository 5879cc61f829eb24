// The chromatic aberration correction: scales the red, green and blue channels radially about the
// picture's centre by slightly different factors, each resampled on its own, to undo (or make) the
// colour fringes of a lens.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdChromAbber = 56;

class FxChromAbber : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // −100..100: positive enlarges blue and green about the centre, negative red and green.
    int Value = 0;

    const EffectInfo* GetInfo() const override;

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
