// Emboss: the brightness of each pixel, optionally smoothed, is a height; the slope of that height
// field is lit by a coloured light from a direction and angle of incidence, and the shade, bent by
// a gloss curve, is added to the pixel's own colour.
#pragma once
#include "InternEffect.h"

#include <cstdint>

constexpr EffectId kEffectIdEmboss = 46;

class FxEmboss : public InternEffect
{
  public:
    static Effect* Create();

    // Light direction in hundredths of a degree, 0..36000.
    int Direction = 0;
    int Depth = 75;
    // Ambient light.
    int EnvLight = 50;
    int Smooth = 100;
    // Gloss, 0..300.
    int Glanz = 100;
    // Angle of incidence in degrees, 0..90.
    int Inclination = 0;
    int Metal = 0;
    // Light colour 0x00RRGGBB.
    uint32_t Color = 0xFFFFFF;

    const EffectInfo* GetInfo() const override;

    // The lighting of a slope (hx, hy), both -255..255: what is added to each channel before the
    // light colour, -128..127. The parameters are read as they stand (in range).
    class Shade
    {
      public:
        Shade(int direction, int depth, int envLight, int glanz, int inclination, int metal);
        int operator()(int hx, int hy) const;

      private:
        float m_k, m_lx, m_ly;
        int m_e;
        unsigned char m_gloss[256];
    };

  protected:
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
