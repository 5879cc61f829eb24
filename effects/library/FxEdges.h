// Find edges: each channel of a pixel minus the darkest value of that channel in a window around
// it, shaped by a tone curve; light lines on black, or dark lines on white as contours.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdEdges = 29;

class FxEdges : public InternEffect
{
  public:
    static constexpr int kMaxRadius = 7;

    static Effect* Create();

    // Window radii, 0..7.
    int X = 3;
    int Y = 3;
    // 0..100; 50 keeps the differences as they are, higher brightens, lower darkens.
    int Intensity = 80;
    // Dark lines on white.
    bool Contour = false;

    const EffectInfo* GetInfo() const override;

    // The tone curve of an intensity: entry i = trunc((i / 255)^e * 255).
    static void FillToneTable(int intensity, unsigned char table[256]);

  protected:
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
