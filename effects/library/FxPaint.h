// The paint effect: no rendering and no parameters of its own. A layer that carries it lays the
// current paint colour into its effect pixels, and the brushes lay their dabs there, so the
// effect only gives the layer its id.
#pragma once
#include "InternEffectNoParams.h"

class FxPaint : public InternEffectNoParams
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // The basic effects' category: the paint effect stands at the top of the effects menu.
    // "Paint".
    const EffectInfo* GetInfo() const override;

  protected:
    // Writes nothing: the layer never asks the effect for its pixels. Done, so that a caller that
    // does ask (the effect driver's pass-through) keeps the destination as it is.
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
