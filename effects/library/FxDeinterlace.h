// The deinterlace effect: every second pixel row (the even or the odd ones, counted from the top of
// the picture) is replaced by its neighbouring row or by the mean of both neighbours.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdDeinterlace = 30;

class FxDeinterlace : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // 0: the even rows are replaced, 1: the odd rows.
    int Odd = 0;
    // 0: a copy of the neighbouring row, 1: the mean of both neighbours where there are two.
    int Interp = 1;

    const EffectInfo* GetInfo() const override;

  protected:
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
