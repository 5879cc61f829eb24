// The chromatic aberration correction: scales the red, green and blue channels radially about the
// picture's centre by slightly different factors, each resampled on its own, to undo (or make) the
// colour fringes of a lens.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdChromAbber = 56;

class FxChromAbber : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // −100..100: positive enlarges blue and green about the centre, negative red and green.
    int Value = 0;

    void SaveParamsToSet(GParamSet& params) override;
    void LoadParamsFromSet(const GParamSet& params) override;
    void ResetParams() override;
    EffectId GetId() override { return kEffectIdChromAbber; }
    GString GetInternalName() override;
    int GetCategory() override { return 1000; }
    GString GetDisplayName() override;
    std::optional<EffectParamTable> GetParamDescriptors() override;
    bool HasParams() override { return true; }
    void TakeDescriptorValues(const EffectParamTable& table) override;
    bool IsNeutral() override { return Value == 0; }
    bool SetNeutralParams() override;

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
