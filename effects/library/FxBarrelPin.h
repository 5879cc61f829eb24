// The barrel and pincushion correction: bends the picture radially about its centre, positive
// strength pulling the middle outwards (barrel), negative pushing it inwards (pincushion), to undo
// the distortion of a lens. Positions outside the picture take the background colour.
#pragma once
#include "InternEffect.h"

#include <cstdint>

constexpr EffectId kEffectIdBarrelPin = 55;

class FxBarrelPin : public InternEffect
{
  public:
    static constexpr uint32_t kDefaultColor = 0xFFFFFF;

    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Strength, −100..100.
    int Value = 0;
    // Chooses the radius so that no background shows (for barrel) rather than at the sides.
    bool AvoidBorders = false;
    // Background, 0x00RRGGBB; drawn opaque.
    uint32_t Color = kDefaultColor;

    const EffectInfo* GetInfo() const override;

  protected:
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
