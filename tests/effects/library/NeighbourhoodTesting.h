// What the tests of the effects that read a pixel's neighbours share: renders in every tiling the
// program uses (halves, 64 x 64 tiles, single rows as the preview renders them) compared with the
// whole render, and pictures with flat areas.
#pragma once
#include "Effect.h"
#include "GRect.h"
#include "ToneEffectTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace neighbourtest
{

// The rectangles of one tiling of a w x h picture.
inline std::vector<GRect> Tiles(int w, int h, int tileW, int tileH)
{
    std::vector<GRect> tiles;
    for (int y = 0; y < h; y += tileH)
        for (int x = 0; x < w; x += tileW)
            tiles.push_back(GRect(x, y, std::min(x + tileW, w), std::min(y + tileH, h)));
    return tiles;
}

// The whole render and the renders in halves, 64 x 64 tiles, odd tiles and single rows give the
// same bytes.
inline void CheckTilings(Effect& effect, const PixMapARGB32& source, const PixChannel* mask)
{
    const int w = source.GetWidth(), h = source.GetHeight();
    const std::vector<uint32_t> whole = tonetest::RenderWhole(effect, source, mask);
    const std::vector<std::pair<std::string, std::vector<GRect>>> tilings = {
        {"halves across", Tiles(w, h, w, (h + 1) / 2)},
        {"halves down", Tiles(w, h, (w + 1) / 2, h)},
        {"64 x 64 tiles", Tiles(w, h, 64, 64)},
        {"37 x 23 tiles", Tiles(w, h, 37, 23)},
        {"rows", Tiles(w, h, w, 1)},
    };
    for (const auto& [name, parts] : tilings)
        EXPECT_EQ(tonetest::Render(effect, source, parts, mask), whole) << name;
}

// Alpha stays the destination's and masked-out pixels get `maskedOut` of their source colour
// (0x00RRGGBB) while the others match the render without a mask.
template <class MaskedOut>
void CheckMaskAndAlpha(Effect& effect, const PixMapARGB32& source, const PixChannel& mask,
                       MaskedOut maskedOut)
{
    const std::vector<uint32_t> in = tonetest::Pixels(source);
    PixMapARGB32 before(source.GetSize());
    tonetest::FillDestination(before);
    const std::vector<uint32_t> start = tonetest::Pixels(before);
    const std::vector<uint32_t> open = tonetest::RenderWhole(effect, source, nullptr);
    const std::vector<uint32_t> masked = tonetest::RenderWhole(effect, source, &mask);
    int closed = 0, changed = 0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        ASSERT_EQ(open[i] >> 24, start[i] >> 24) << "alpha of pixel " << i;
        ASSERT_EQ(masked[i] >> 24, start[i] >> 24) << "alpha of pixel " << i << " with the mask";
        changed += (open[i] & 0xFFFFFF) != (in[i] & 0xFFFFFF);
        if (mask.GetBits()[i] == 0)
        {
            ++closed;
            ASSERT_EQ(masked[i] & 0xFFFFFF, maskedOut(in[i] & 0xFFFFFF)) << "masked-out pixel " << i;
        }
        else
            ASSERT_EQ(masked[i] & 0xFFFFFF, open[i] & 0xFFFFFF) << "pixel " << i << " under the mask";
    }
    EXPECT_GT(closed, 0);
    // An effect that changed nothing would prove nothing here.
    EXPECT_GT(changed, int(in.size() / 4));
}

// Blocks of flat colour, each blockW x blockH, opaque.
inline void FillBlocks(PixMapARGB32& map, int blockW = 40, int blockH = 30)
{
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
        {
            const uint32_t b = uint32_t(x / blockW * 7 + y / blockH * 13);
            *map.GetPixelPtr(x, y) =
                0xFF000000u | (b * 37 & 0xFF) << 16 | (b * 101 & 0xFF) << 8 | (b * 59 & 0xFF);
        }
}

// True when every pixel within `reach` of (x, y) (inside the picture) has the colour of (x, y).
inline bool FlatAround(const PixMapARGB32& map, int x, int y, int reach)
{
    const uint32_t c = *map.GetPixelPtr(x, y) & 0xFFFFFF;
    for (int v = std::max(y - reach, 0); v <= std::min(y + reach, map.GetHeight() - 1); ++v)
        for (int u = std::max(x - reach, 0); u <= std::min(x + reach, map.GetWidth() - 1); ++u)
            if ((*map.GetPixelPtr(u, v) & 0xFFFFFF) != c)
                return false;
    return true;
}

} // namespace neighbourtest
