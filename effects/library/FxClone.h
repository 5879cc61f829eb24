// The clone effect behind the clone brush: copies whole pixels, alpha included, from a source
// layer displaced by an offset into the rectangle being painted. The clone tool sets the source
// and the offset; there are no parameters and no panel, and the effect is not in the menus.
#pragma once
#include "InternEffectNoParams.h"

namespace BV
{
class Layer;
}

constexpr EffectId kEffectIdClone = 34;

class FxClone : public InternEffectNoParams
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // The layer to copy from (not owned; none until the clone tool sets one) and the offset added
    // to a destination position to find its source pixel.
    BV::Layer* SourceLayer = nullptr;
    int OffsetX = 0;
    int OffsetY = 0;

    bool IsMenuHidden() override { return true; }
    const EffectInfo* GetInfo() const override;

  protected:
    // kEffectFailed, destination untouched, without a source layer.
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
