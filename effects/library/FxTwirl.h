// The twirl ("Warp"): inside the circle inscribed in the picture each pixel is taken from its own
// position turned about the centre by an angle that grows with the square root of the distance and
// fades to nothing at the circle's edge; outside the circle the picture stays as it is.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdTwirl = 26;

class FxTwirl : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // −500..500: positive turns the content clockwise on the screen, negative anticlockwise.
    int Factor = -20;

    const EffectInfo* GetInfo() const override;

  protected:
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
