// What the tests of the blurs share: every pixel against a reference computed from the pixel's
// neighbourhood, the same bytes whether the picture is rendered whole, in halves, in 64 × 64 tiles
// or one row at a time (as the preview does), masked-out pixels as the source, alpha kept, and a
// copy of the effect rendering the same bytes.
#pragma once
#include "ColourEffectCheck.h"
#include "ToneEffectTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace blurtest
{

using tonetest::Pixels;
using tonetest::Render;
using tonetest::RenderWhole;

// The 0x00RRGGBB a pixel (x, y) of the source should become.
using Reference = std::function<uint32_t(int x, int y)>;

// Splits of a w × h picture: halves, uneven columns, 64 × 64 tiles, single rows, and narrow
// rectangles that start close to the right and bottom edges.
inline std::vector<std::vector<GRect>> Splits(int w, int h)
{
    std::vector<std::vector<GRect>> splits;
    splits.push_back({GRect(0, 0, w, h / 2), GRect(0, h / 2, w, h)});
    splits.push_back({GRect(0, 0, w / 3, h), GRect(w / 3, 0, w - 2, h), GRect(w - 2, 0, w, h)});
    std::vector<GRect> tiles;
    for (int y = 0; y < h; y += 64)
        for (int x = 0; x < w; x += 64)
            tiles.push_back(GRect(x, y, std::min(x + 64, w), std::min(y + 64, h)));
    splits.push_back(tiles);
    std::vector<GRect> rows;
    for (int y = 0; y < h; ++y)
        rows.push_back(GRect(0, y, w, y + 1));
    splits.push_back(rows);
    std::vector<GRect> columns;
    for (int x = 0; x < w; ++x)
        columns.push_back(GRect(x, 0, x + 1, h));
    splits.push_back(columns);
    return splits;
}

// Every check of the header's comment on the source with the effect's current parameters.
inline void CheckBlur(Effect& effect, const PixMapARGB32& source, const PixChannel& mask,
                      const Reference& reference, int tolerance = 0)
{
    const int w = source.GetWidth(), h = source.GetHeight();
    const std::vector<uint32_t> in = Pixels(source);
    PixMapARGB32 before(source.GetSize());
    tonetest::FillDestination(before);
    const std::vector<uint32_t> start = Pixels(before);
    const std::vector<uint32_t> whole = RenderWhole(effect, source, nullptr);
    const std::vector<uint32_t> masked = RenderWhole(effect, source, &mask);
    int changed = 0, closed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            ASSERT_EQ(whole[i] >> 24, start[i] >> 24) << "alpha at " << x << "," << y;
            ASSERT_EQ(masked[i] >> 24, start[i] >> 24) << "alpha at " << x << "," << y;
            const uint32_t want = reference(x, y);
            for (int shift = 0; shift < 24; shift += 8)
                ASSERT_LE(std::abs(int(whole[i] >> shift & 0xFF) - int(want >> shift & 0xFF)), tolerance)
                    << "at " << x << "," << y << ": " << std::hex << (whole[i] & 0xFFFFFF) << " for " << want;
            changed += (whole[i] & 0xFFFFFF) != (in[i] & 0xFFFFFF);
            if (mask.GetBits()[i] == 0)
            {
                ++closed;
                ASSERT_EQ(masked[i] & 0xFFFFFF, in[i] & 0xFFFFFF) << "masked-out " << x << "," << y;
            }
            else
                ASSERT_EQ(masked[i] & 0xFFFFFF, whole[i] & 0xFFFFFF) << "under the mask " << x << "," << y;
        }
    ASSERT_GT(closed, 0);
    // A blur that changes nothing would prove nothing about tiles or the mask.
    EXPECT_GT(changed, w * h / 4);

    const std::vector<std::vector<GRect>> splits = Splits(w, h);
    for (size_t s = 0; s < splits.size(); ++s)
    {
        EXPECT_EQ(Render(effect, source, splits[s], nullptr), whole) << "split " << s;
        EXPECT_EQ(Render(effect, source, splits[s], &mask), masked) << "split " << s << " with mask";
    }

    // The preview renders a private copy of the effect.
    std::unique_ptr<Effect> copy = colourcheck::Make(effect.GetId());
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->CopyParamsFrom(&effect));
    EXPECT_EQ(RenderWhole(*copy, source, &mask), masked) << "the copy";
}

inline uint32_t At(const PixMapARGB32& map, int x, int y)
{
    return *map.GetPixelPtr(x, y);
}

// A picture of smooth gradients, hard edges and a little noise: blurs change nearly every pixel.
inline void FillScene(PixMapARGB32& map)
{
    uint32_t state = 777;
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
        {
            state = state * 1664525u + 1013904223u;
            const uint32_t noise = state >> 27;
            const uint32_t r =
                uint32_t(x * 255 / std::max(map.GetWidth() - 1, 1)) ^ ((x / 9 + y / 7) % 2 ? 0x40 : 0);
            const uint32_t g = uint32_t((y * 3 + x) & 0xFF);
            const uint32_t b = ((x - y) / 5 % 2 ? 200u : 30u) + noise;
            *map.GetPixelPtr(x, y) = (state & 0xFF000000u) | r << 16 | g << 8 | (b & 0xFF);
        }
}

} // namespace blurtest
