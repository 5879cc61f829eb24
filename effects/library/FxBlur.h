// The box blur: the plain average of a rectangle of separate horizontal and vertical radius.
// Windows are cut at the left, top and bottom edges and repeat the last column at the right
// edge, the same for every pixel whatever rectangle is rendered.
#pragma once
#include "InternEffect.h"

constexpr EffectId kEffectIdBlur = 15;

class FxBlur : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    static constexpr int kMaxRadius = 63;
    // Horizontal radius, 0..63.
    int X = 2;
    // Vertical radius, 0..63.
    int Y = 2;

    const EffectInfo* GetInfo() const override;
    std::pair<int, int> GetMargin(const GPoint* size) override;

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
