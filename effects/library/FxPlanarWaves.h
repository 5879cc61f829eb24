// Even waves: two independent sine waves, one shifting each row sideways, the other shifting each
// column up or down. Positions outside the picture are black, wrapped around or the pixel's own.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdPlanarWaves = 28;

class FxPlanarWaves : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Frequencies, quarter periods over the picture's height (HWL) and width (VWL), 0..100.
    int HWL = 30;
    int VWL = 30;
    // Amplitudes in percent of the picture's width (HA) and height (VA), 0..100.
    int HA = 2;
    int VA = 2;
    // Phases in percent of a period, 0..100.
    int HOffset = 0;
    int VOffset = 0;
    // Positions outside the picture: 0 black, 1 wrapped around, 2 the pixel's own.
    int Border = 0;
    // Bilinear sampling instead of the nearest pixel.
    bool HQ = true;

    const EffectInfo* GetInfo() const override;
    // Only when neither wave shifts anything: a zero frequency with a phase still shifts every row
    // (or column) by the same amount.
    bool IsNeutral() override;
    // The largest shifts' bound: the amplitudes in pixels.
    std::pair<int, int> GetMargin(const GPoint* size) override;

  protected:
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
