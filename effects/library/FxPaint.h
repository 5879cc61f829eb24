// The paint effect: no rendering and no parameters of its own. A layer that carries it lays the
// current paint colour into its effect pixels, and the brushes lay their dabs there, so the
// effect only gives the layer its id.
#pragma once
#include "Effect.h"

class FxPaint : public Effect
{
  public:
    FxPaint();
    // The factory of the effect table; null without memory.
    static Effect* Create();
    ~FxPaint() override;

    void SaveParamsToSet(GParamSet& params) override;
    void LoadParamsFromSet(const GParamSet& params) override;
    EffectId GetId() override { return kEffectIdPaint; }
    // "Paint".
    GString GetDisplayName() override;
    // The basic effects' category: the paint effect stands at the top of the effects menu.
    int GetCategory() override { return 0; }
    // Leaves the destination as it is; done.
    int Apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
              const PixChannel* mask) override;
    void UpdatePanel() override {}
    // Painting always changes the layer.
    bool IsNeutral() override { return false; }
    void ProgressEnd() override {}
};
