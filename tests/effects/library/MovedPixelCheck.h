// What every effect that moves pixels must hold, checked on the mixed picture of ColourEffectCheck:
// the whole render, halves, 64 × 64 tiles and single rows give the same bytes (the render reads
// the source anywhere in the picture), masked-out pixels keep the source, alpha is the
// destination's unless the effect writes whole pixels, and a copy of the effect made through
// CopyParamsFrom renders the same bytes.
#pragma once
#include "ColourEffectCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace movedcheck
{

using colourcheck::kHeight;
using colourcheck::kWidth;
using colourcheck::Pictures;

// The splits of the picture a render must not notice.
inline std::vector<std::vector<GRect>> Splits()
{
    std::vector<std::vector<GRect>> splits = {
        {GRect(0, 0, kWidth, 200), GRect(0, 200, kWidth, kHeight)},
        {GRect(0, 0, 201, kHeight), GRect(201, 0, kWidth, kHeight)},
    };
    std::vector<GRect> tiles, rows;
    for (int y = 0; y < kHeight; y += 64)
        for (int x = 0; x < kWidth; x += 64)
            tiles.push_back(GRect(x, y, std::min(x + 64, kWidth), std::min(y + 64, kHeight)));
    for (int y = 0; y < kHeight; ++y)
        rows.push_back(GRect(0, y, kWidth, y + 1));
    splits.push_back(tiles);
    splits.push_back(rows);
    return splits;
}

// `writesAlpha`: the effect writes all four bytes, and masked-out pixels keep the source's alpha.
inline void CheckTilesMaskAndCopy(Effect& effect, bool writesAlpha, const std::string& what)
{
    SCOPED_TRACE(what);
    Pictures p;
    const std::vector<uint32_t> whole = p.RenderWhole(effect);
    const std::vector<uint32_t> withMask = p.RenderWhole(effect, &p.mask);
    int masked = 0, changed = 0;
    for (int i = 0; i < kWidth * kHeight; ++i)
    {
        const uint32_t s = p.Source(i);
        const uint32_t startAlpha = Pictures::DestinationStart(i) >> 24;
        if (!writesAlpha)
        {
            ASSERT_EQ(whole[i] >> 24, startAlpha) << "alpha of pixel " << i;
            ASSERT_EQ(withMask[i] >> 24, startAlpha) << "alpha of pixel " << i;
        }
        changed += (whole[i] & 0xFFFFFF) != (s & 0xFFFFFF);
        if (p.mask.GetBits()[i] == 0)
        {
            ++masked;
            ASSERT_EQ(withMask[i] & 0xFFFFFF, s & 0xFFFFFF) << "masked-out pixel " << i;
            ASSERT_EQ(withMask[i] >> 24, writesAlpha ? s >> 24 : startAlpha) << "masked-out pixel " << i;
        }
        else
            ASSERT_EQ(withMask[i], whole[i]) << "pixel " << i << " under the mask";
    }
    ASSERT_GT(masked, 0);
    // A check on a render that changes little would prove little about tiles and the mask.
    EXPECT_GT(changed, kWidth * kHeight / 8);

    const std::vector<std::vector<GRect>> splits = Splits();
    for (size_t s = 0; s < splits.size(); ++s)
    {
        EXPECT_EQ(p.Render(effect, splits[s], nullptr), whole) << "split " << s;
        EXPECT_EQ(p.Render(effect, splits[s], &p.mask), withMask) << "split " << s << " with mask";
    }

    // The preview renders a private copy of the effect.
    std::unique_ptr<Effect> copy = colourcheck::Make(effect.GetId());
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->CopyParamsFrom(&effect));
    EXPECT_EQ(p.RenderWhole(*copy, &p.mask), withMask) << "the copy";
}

} // namespace movedcheck
