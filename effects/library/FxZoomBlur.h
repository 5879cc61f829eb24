// The zoom blur ("Camera zoom"): every pixel is smeared along the line from the picture's centre
// through it, the smear growing with the distance from the centre up to the strength at the
// corners; both ways, toward the centre or away from it.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdZoomBlur = 17;

class FxZoomBlur : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Strength, 1..100: the smear length at the corners in pixels. 1 leaves the picture as it is.
    int Distance = 20;
    // 0 both ways, 1 toward the centre (zoom in), 2 away from it (zoom out).
    int Mode = 0;

    const EffectInfo* GetInfo() const override;
    std::pair<int, int> GetMargin(const GPoint* size) override;

  protected:
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
