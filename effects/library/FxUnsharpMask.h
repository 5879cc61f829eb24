// The unsharp mask effect: each channel compared with a Gaussian blur of its surroundings; where
// it differs from the blur by more than the threshold, the difference beyond the threshold is
// added once more.
#pragma once
#include "InternEffect.h"

#include <vector>

constexpr EffectId kEffectIdUnsharpMask = 12;

class FxUnsharpMask : public InternEffect
{
  public:
    static constexpr float kMaxSigma = 30.0f;

    // The factory of the effect table; null without memory.
    static Effect* Create();

    // The blur's radius in pixels, 0..30; the window of 2R + 1 taps (R = Sigma rounded down)
    // spans 3.3 standard deviations each way.
    float Sigma = 2.0f;
    // 0..255.
    int Threshold = 0;

    // The 2R + 1 weights of a radius: the Gaussian over -3.3 to 3.3 sampled where each of the 2R + 1
    // slices of the window begins (so not quite symmetric), divided by their sum.
    static std::vector<float> MakeKernel(int radius);

    const EffectInfo* GetInfo() const override;

  protected:
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
