// The tilting effect: tilts the picture about its bottom edge, towards the viewer or away
// from the viewer; what the tilted picture no longer covers takes a background colour. Writes all
// four bytes of a pixel.
#pragma once
#include "InternEffect.h"

#include <cstdint>

constexpr EffectId kEffectIdPerspective = 50;

class FxPerspective : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Tilt in degrees, 0..45.
    int Depth = 15;
    // The top edge comes towards the viewer rather than going away.
    bool ToFront = true;
    // A whole pixel (blue, green, red, alpha from the low byte); -1 is opaque white.
    int32_t BackgroundColor = -1;

    const EffectInfo* GetInfo() const override;
    std::optional<EffectParamTable> GetParamDescriptors() override;
    void TakeDescriptorValues(const EffectParamTable& table) override;

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
