// The negative: every colour channel of the pixels the mask lets through becomes 255 minus the
// source's; alpha is kept.
#pragma once
#include "InternEffectNoParams.h"

constexpr EffectId kEffectIdNegative = 0;

class FxNegative : public InternEffectNoParams
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    const EffectInfo* GetInfo() const override;
    // A table without entries.
    std::optional<EffectParamTable> GetParamDescriptors() override;

  protected:
    // Always done: no progress, no cancelling.
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
