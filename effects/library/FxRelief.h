// Relief: a directional difference filter. Along a direction it subtracts the pixels behind each
// pixel from those ahead of it, up to a depth, and shows the result as grey or coloured edges or
// added onto the picture.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdRelief = 31;

class FxRelief : public InternEffect
{
  public:
    static constexpr int kMaxDistance = 20;
    enum Modes
    {
        kEdgesGray = 0,
        kEdgesColored = 1,
        kAddToImage = 2,
    };

    static Effect* Create();

    // Depth in pixels, 0..20.
    int Distance = 2;
    // Degrees, 0..359; 0 looks right, 90 down.
    int Direction = 0;
    int Mode = kEdgesGray;

    const EffectInfo* GetInfo() const override;

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
