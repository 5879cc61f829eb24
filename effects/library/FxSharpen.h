// The sharpen effect: one of three fixed 3x3 kernels, slight, medium or strong. The sharpen brush
// uses the same effect.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdSharpen = 13;

class FxSharpen : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // 0 slightly, 1 medium, 2 strong.
    int Sharp = 2;

    const EffectInfo* GetInfo() const override;

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
