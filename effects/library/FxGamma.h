// Gamma correction: a separate gamma curve for red, green and blue.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdGamma = 9;

class FxGamma : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // The gamma of each channel, 0.25..7; 1 keeps the channel.
    float Red = 1.0f;
    float Green = 1.0f;
    float Blue = 1.0f;
    // The panel moves the three channels together.
    bool Bind = true;

    const EffectInfo* GetInfo() const override;

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
