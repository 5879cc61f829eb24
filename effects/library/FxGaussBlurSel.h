// The selective Gaussian blur: each channel of a pixel becomes the Gaussian-weighted average of
// the neighbours whose value in that channel lies within a threshold of the pixel's own, so that
// smooth areas soften and edges stay.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdGaussBlurSel = 14;

class FxGaussBlurSel : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    static constexpr float kMaxSigma = 20.0f;
    // The window's radius R, 0..20; the window spans 2R - 1 pixels.
    float Sigma = 4.0f;
    // The largest difference of a neighbour's channel value that still counts, 0..255.
    int Threshold = 40;

    // The radius a render uses for the sigma: its whole part, within 0..20.
    static int RadiusOf(float sigma);

    const EffectInfo* GetInfo() const override;

  protected:
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
