// Bump map lighting: the brightness around each pixel is a height, height differences tilt the
// surface, and a light spot at a chosen position falls off linearly with distance; metallic
// surfaces take the light's colour alone, others scale their own colours.
#pragma once
#include "InternEffect.h"

#include <cstdint>

constexpr EffectId kEffectIdBumpMap = 44;

class FxBumpMap : public InternEffect
{
  public:
    static Effect* Create();

    // The light's position in per cent of the width and height, 0..100.
    int HorzPos = 50;
    int VertPos = 50;
    // The spread of the beam, 1..100.
    int LightWidth = 90;
    int LightHeight = 90;
    int Roughness = 20;
    int Intensity = 30;
    bool Metallic = true;
    // Light colour 0x00RRGGBB.
    uint32_t Color = 0xFFFFFF;

    const EffectInfo* GetInfo() const override;

  protected:
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
