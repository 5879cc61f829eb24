// The page-flip effect: one corner of the picture curls up like a page being turned, showing its
// back (the paper colour with a banded sheen) and uncovering a background colour behind it.
#pragma once
#include "InternEffect.h"

#include <cstdint>

constexpr EffectId kEffectIdFlipPage = 37;

class FxFlipPage : public InternEffect
{
  public:
    // The factory of the effect table; null without memory.
    static Effect* Create();

    // The corner: 0 top right, 1 bottom right, 2 top left, 3 bottom left.
    int Edge = 0;
    // Extent of the turned corner along the width and the height, per cent 1..100.
    int Width = 100;
    int Height = 100;
    // Packed 0x00RRGGBB colours: what the page uncovers and the back of the page.
    int32_t BackgroundColor = 0xFFFFFF;
    int32_t PaperColor = 0x6C7C84;
    // The page turns along the vertical direction.
    bool Vertical = false;

    const EffectInfo* GetInfo() const override;

  protected:
    void LoadPreset(int preset) override;
    InternEffectPanel* CreatePanel() override;
    // Changes no member: the geometry and the shading of a render are its own.
    int Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
               const PixChannel* mask) override;
};
