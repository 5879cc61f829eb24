// The bidirectional sharpen effect: one slider from softening (negative) through no change (0) to
// sharpening (positive), all of it one square convolution whose size and weights follow from the
// slider.
#pragma once
#include "InternEffect.h"

#include <vector>

constexpr EffectId kEffectIdBiDirSharpen = 57;

class FxBiDirSharpen : public InternEffect
{
  public:
    static constexpr int kMinSharp = -32768;
    static constexpr int kMaxSharp = 32767;

    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Negative softens, positive sharpens.
    int Sharp = 2;

    // The n x n weights (row by row) of a slider value; n is 3, 5, 7 or 9.
    static std::vector<float> MakeKernel(int sharp);

    const EffectInfo* GetInfo() const override;

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
