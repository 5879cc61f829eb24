// The local maximum: every colour byte becomes the largest of its window.
#pragma once
#include "MedianEffect.h"

constexpr EffectId kEffectIdMaximum = 20;

class FxMaximum : public MedianEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Window radii, 0..63 each.
    int RadiusX = 2;
    int RadiusY = 2;

    int GetHorzValue() override { return RadiusX; }
    int GetVertValue() override { return RadiusY; }
    void SetHorzValue(int value) override { RadiusX = value; }
    void SetVertValue(int value) override { RadiusY = value; }

    void SaveParamsToSet(GParamSet& params) override;
    void LoadParamsFromSet(const GParamSet& params) override;
    void ResetParams() override;
    EffectId GetId() override { return kEffectIdMaximum; }
    GString GetInternalName() override;
    GString GetDisplayName() override;
    std::optional<EffectParamTable> GetParamDescriptors() override;
    void TakeDescriptorValues(const EffectParamTable& table) override;
    bool IsNeutral() override { return RadiusX == 0 && RadiusY == 0; }
    bool SetNeutralParams() override;

  protected:
    void LoadPreset(int preset) override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
