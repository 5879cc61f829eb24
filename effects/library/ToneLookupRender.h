// The render shared by the effects that map each colour channel through a 256-entry table: the
// pixels the mask lets through take table[value] in blue, green and red, the others the source's
// colour; the destination's alpha is never written.
#pragma once
#include "GRect.h"

#include <array>
#include <cstdint>

class InternEffect;
class PixChannel;
class PixMapARGB32;

// One table per channel, each entry 0..255.
struct ToneTables
{
    std::array<uint8_t, 256> red{}, green{}, blue{};
    // Every channel through one table.
    void SetAll(const std::array<uint8_t, 256>& table) { red = green = blue = table; }
};

// Renders the rectangle through the tables with the effect's row progress (begun for rectangles
// large enough); kEffectDone or kEffectCancelled.
int RenderToneTables(InternEffect& effect, const ToneTables& tables, const GRect& rect,
                     PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask);
