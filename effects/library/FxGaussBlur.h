// The Gaussian blur: a separable kernel over a window of 2r + 1 pixels spanning ±3.3 standard
// deviations, averaging the colours of the pixels that are not fully transparent, with weights
// renormalised at the picture's borders.
#pragma once
#include "InternEffect.h"

#include <vector>

constexpr EffectId kEffectIdGaussBlur = 33;

class FxGaussBlur : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    static constexpr float kMaxSigma = 100.0f;
    // The window's radius r in pixels, 0..100; whole values through the panel.
    float Sigma = 2.0f;

    // The window's radius a render uses for the sigma: its whole part, within 0..100.
    static int RadiusOf(float sigma);
    // The 2r + 1 weights of the window, symmetric about the middle one.
    static std::vector<double> Kernel(int radius);

    const EffectInfo* GetInfo() const override;
    std::pair<int, int> GetMargin(const GPoint* size) override;

  protected:
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
