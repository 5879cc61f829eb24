// The motion blur: every pixel becomes the mean of a short line of pixels through it, in one
// direction, as if the camera had moved during the exposure.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdMotionBlur = 16;

class FxMotionBlur : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // Direction in degrees, 0..359: 0 points right, 90 down the picture.
    int Degree = 0;
    // Number of samples along the line, 1..63.
    int Distance = 4;

    const EffectInfo* GetInfo() const override;
    std::pair<int, int> GetMargin(const GPoint* size) override;

    // The 16.16 fixed-point step (cos, sin) of a direction in degrees.
    static std::pair<int, int> DirectionStep(int degree);

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
