// The colour-gradient mapping: each pixel is reduced to one index 0..255 (its brightness, hue,
// saturation, red, green or blue) and takes the colour of a 256-entry gradient at that index,
// the gradient optionally reversed.
#pragma once
#include "InternEffect.h"

#include <cstdint>

constexpr EffectId kEffectIdColorGradient = 40;

class FxColorGradient : public InternEffect
{
  public:
    // How a pixel becomes an index.
    enum IndexMode : int
    {
        ModeBrightness = 0,
        ModeHue,
        ModeSaturation,
        ModeRed,
        ModeGreen,
        ModeBlue
    };

    // The factory of the effect table; null without memory.
    static Effect* Create();

    FxColorGradient();

    // The gradient: red in bits 0 to 7, green 8 to 15, blue 16 to 23, transparency in bits 24 to
    // 31 (ignored by the render). A grey ramp at first.
    uint32_t Map[256];
    int Mode = ModeBrightness;
    bool Reverse = false;

    // The index of a colour (0x00RRGGBB) in the mode; 0 for an unknown mode.
    static int IndexOf(uint32_t rgb, int mode);

    // The table's parameters and the gradient.
    void SaveParamsToSet(GParamSet& params) override;
    void LoadParamsFromSet(const GParamSet& params) override;
    void ResetParams() override;
    const EffectInfo* GetInfo() const override;
    std::pair<int, int> GetMargin(const GPoint*) override { return {1, 1}; }

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;

  private:
    template <int kMode>
    int RenderRows(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                   const PixChannel* mask, const uint32_t* colours);
};
