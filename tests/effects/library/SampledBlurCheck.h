// What the tests of the blurs that average samples around each pixel share: the same bytes
// whether a picture is rendered whole, in halves, in 64 × 64 tiles or one row at a time (as the
// preview does), the mask as a switch, alpha kept, a copy rendering alike, a flat picture kept flat.
#pragma once
#include "ColourEffectCheck.h"
#include "ToneEffectTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace blurcheck
{

// The splits of a w × h picture a render must not notice.
inline std::vector<std::vector<GRect>> Splits(int w, int h)
{
    std::vector<std::vector<GRect>> splits = {
        {GRect(0, 0, w, h / 2), GRect(0, h / 2, w, h)},
        {GRect(0, 0, w / 2 + 1, h), GRect(w / 2 + 1, 0, w, h)},
    };
    std::vector<GRect> tiles, rows;
    for (int y = 0; y < h; y += 64)
        for (int x = 0; x < w; x += 64)
            tiles.push_back(GRect(x, y, std::min(x + 64, w), std::min(y + 64, h)));
    for (int y = 0; y < h; ++y)
        rows.push_back(GRect(0, y, w, y + 1));
    splits.push_back(tiles);
    splits.push_back(rows);
    return splits;
}

// Every check of the header's comment with the effect's current parameters, on the source given;
// at least `minimumChanged` pixels must change, so that the checks prove something.
inline void CheckRender(Effect& effect, const PixMapARGB32& source, int minimumChanged)
{
    const int w = source.GetWidth(), h = source.GetHeight();
    PixChannel mask(source.GetSize());
    tonetest::FillMask(mask);
    PixMapARGB32 start(source.GetSize());
    tonetest::FillDestination(start);
    const std::vector<uint32_t> alpha = tonetest::Pixels(start);
    const std::vector<uint32_t> in = tonetest::Pixels(source);

    const std::vector<uint32_t> whole = tonetest::RenderWhole(effect, source, nullptr);
    const std::vector<uint32_t> masked = tonetest::RenderWhole(effect, source, &mask);
    int changed = 0, closed = 0;
    for (size_t i = 0; i < whole.size(); ++i)
    {
        ASSERT_EQ(whole[i] >> 24, alpha[i] >> 24) << "alpha of pixel " << i;
        ASSERT_EQ(masked[i] >> 24, alpha[i] >> 24) << "alpha of pixel " << i << " with the mask";
        changed += (whole[i] & 0xFFFFFF) != (in[i] & 0xFFFFFF);
        if (mask.GetBits()[i] == 0)
        {
            ++closed;
            ASSERT_EQ(masked[i] & 0xFFFFFF, in[i] & 0xFFFFFF) << "masked-out pixel " << i;
        }
        else
            ASSERT_EQ(masked[i] & 0xFFFFFF, whole[i] & 0xFFFFFF) << "pixel " << i << " under the mask";
    }
    EXPECT_GT(closed, 0);
    EXPECT_GE(changed, minimumChanged);

    const std::vector<std::vector<GRect>> splits = Splits(w, h);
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

// A picture of one colour keeps that colour everywhere: every mean is of equal samples, however
// many fall inside the picture.
inline void CheckFlatStaysFlat(Effect& effect, int w, int h)
{
    PixMapARGB32 flat(GPoint(w, h));
    uint32_t* p = reinterpret_cast<uint32_t*>(flat.GetBits());
    for (int i = 0; i < w * h; ++i)
        p[i] = 0x80C86432u;
    const std::vector<uint32_t> out = tonetest::RenderWhole(effect, flat, nullptr);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i] & 0xFFFFFF, 0xC86432u) << "pixel " << i % size_t(w) << "," << i / size_t(w);
}

// Blue, green and red of a pixel.
inline uint32_t At(const std::vector<uint32_t>& pixels, int w, int x, int y)
{
    return pixels[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF;
}

} // namespace blurcheck
