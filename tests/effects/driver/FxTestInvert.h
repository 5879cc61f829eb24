// A test effect of the driver's tests: inverts red, green and blue by Strength percent, weighted
// by the mask; alpha is kept.
#pragma once
#include "Effect.h"

class FxTestInvert : public Effect
{
  public:
    static constexpr EffectId kId = 57;
    static Effect* Create();

    void SaveParamsToSet(GParamSet& params) override;
    void LoadParamsFromSet(const GParamSet& params) override;
    EffectId GetId() override { return kId; }
    GString GetDisplayName() override { return "Test invert"; }
    int Apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
              const PixChannel* mask) override;
    void UpdatePanel() override {}
    bool IsNeutral() override { return m_strength == 0; }
    void ProgressEnd() override {}

  private:
    int m_strength = 100;
};
