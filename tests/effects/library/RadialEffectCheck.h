// What the tests of the effects that move pixels about the picture's centre share: a picture whose
// colours tell where a sample came from, and the checks of a render as a whole: the same bytes whole,
// in halves, in 64 × 64 tiles and one row at a time (as the preview does), masked-out pixels as the
// effect keeps them, and a copy made through CopyParamsFrom rendering alike.
#pragma once
#include "ColourEffectCheck.h"
#include "SampledBlurCheck.h"
#include "ToneEffectTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace radialcheck
{

// Red 7 × (x mod 32), green 7 × (y mod 32), blue 77, opaque: a bilinear sample's red and green give
// the sampled position's column and row within a cell of 32, with its fraction to a seventh.
inline PixMapARGB32 PositionRamps(int w, int h)
{
    testenv::UsePixelMemory();
    PixMapARGB32 map(GPoint(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *map.GetPixelPtr(x, y) =
                0xFF000000u | uint32_t(7 * (x % 32)) << 16 | uint32_t(7 * (y % 32)) << 8 | 77u;
    return map;
}

inline PixMapARGB32 RandomPicture(int w, int h)
{
    testenv::UsePixelMemory();
    PixMapARGB32 picture(GPoint(w, h));
    tonetest::FillSource(picture);
    return picture;
}

// A masked-out pixel as the effect must leave it, from the source pixel and the destination's
// pixel before the render.
using Kept = std::function<uint32_t(uint32_t source, uint32_t before)>;

inline uint32_t WholeSourcePixel(uint32_t source, uint32_t)
{
    return source;
}

inline uint32_t SourceColourOwnAlpha(uint32_t source, uint32_t before)
{
    return (before & 0xFF000000u) | (source & 0x00FFFFFFu);
}

// Every check of the header's comment with the effect's current parameters. With `maskIsSwitch`
// every pixel the mask lets through is the one of the render without mask. At least
// `minimumChanged` pixels must change, so that the checks prove something.
inline void CheckRender(Effect& effect, const PixMapARGB32& source, const Kept& kept, bool maskIsSwitch,
                        int minimumChanged)
{
    const int w = source.GetWidth(), h = source.GetHeight();
    PixChannel mask(source.GetSize());
    tonetest::FillMask(mask);
    PixMapARGB32 start(source.GetSize());
    tonetest::FillDestination(start);
    const std::vector<uint32_t> before = tonetest::Pixels(start);
    const std::vector<uint32_t> in = tonetest::Pixels(source);

    const std::vector<uint32_t> whole = tonetest::RenderWhole(effect, source, nullptr);
    const std::vector<uint32_t> masked = tonetest::RenderWhole(effect, source, &mask);
    int changed = 0, closed = 0;
    for (size_t i = 0; i < whole.size(); ++i)
    {
        changed += (whole[i] & 0xFFFFFF) != (in[i] & 0xFFFFFF);
        if (mask.GetBits()[i] == 0)
        {
            ++closed;
            ASSERT_EQ(masked[i], kept(in[i], before[i])) << "masked-out pixel " << i;
        }
        else if (maskIsSwitch)
        {
            ASSERT_EQ(masked[i], whole[i]) << "pixel " << i << " under the mask";
        }
    }
    EXPECT_GT(closed, 0);
    EXPECT_GE(changed, minimumChanged);

    const std::vector<std::vector<GRect>> splits = blurcheck::Splits(w, h);
    for (size_t s = 0; s < splits.size(); ++s)
    {
        EXPECT_EQ(tonetest::Render(effect, source, splits[s], nullptr), whole) << "split " << s;
        EXPECT_EQ(tonetest::Render(effect, source, splits[s], &mask), masked)
            << "split " << s << " with mask";
    }

    // The preview renders a private copy of the effect.
    std::unique_ptr<Effect> copy = colourcheck::Make(effect.GetId());
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->CopyParamsFrom(&effect));
    EXPECT_EQ(tonetest::RenderWhole(*copy, source, &mask), masked) << "the copy";
}

inline uint32_t At(const std::vector<uint32_t>& pixels, int w, int x, int y)
{
    return pixels[size_t(y) * size_t(w) + size_t(x)];
}

} // namespace radialcheck
