// A test effect of the driver's tests that never succeeds: Apply reports a cancel, or raises an
// error when the Bool parameter Raise is set.
#pragma once
#include "Effect.h"

class FxTestFailing : public Effect
{
  public:
    static constexpr EffectId kId = 58;
    static Effect* Create();

    void SaveParamsToSet(GParamSet& params) override;
    void LoadParamsFromSet(const GParamSet& params) override;
    EffectId GetId() override { return kId; }
    GString GetDisplayName() override { return "Test failing"; }
    int Apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
              const PixChannel* mask) override;
    void UpdatePanel() override {}
    bool IsNeutral() override { return false; }
    void ProgressEnd() override {}

  private:
    bool m_raise = false;
};
