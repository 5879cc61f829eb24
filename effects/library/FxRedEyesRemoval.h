// Red-eye removal, the effect behind the red-eye brush: red and strongly saturated pixels lose
// saturation and brightness, the more the redder and the more saturated they are; colours far
// from red stay. No parameters, no panel, and not in the Effects menu: only the brush uses it.
#pragma once
#include "InternEffectNoParams.h"

constexpr EffectId kEffectIdRedEyesRemoval = 38;

class FxRedEyesRemoval : public InternEffectNoParams
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    bool IsMenuHidden() override { return true; }
    const EffectInfo* GetInfo() const override;

    // The changed 0x00RRGGBB of a source colour (its top byte is ignored).
    static uint32_t Remove(uint32_t colour);

  protected:
    // Always done: no progress, no cancelling; alpha is never written.
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
