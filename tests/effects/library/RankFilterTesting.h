// What the tests of the neighbourhood rank filters share: a picture with transparent pixels among
// random colours, and the checks every such filter passes against the expected picture (the same
// bytes whole, in halves, in 64 x 64 tiles and row by row; mask 0 keeps the source; alpha kept; a
// copy of the effect renders alike).
#pragma once
#include "ToneEffectTesting.h"

#include <vector>

namespace ranktest
{

// Random colours with every alpha; a block and a scatter of fully transparent pixels.
inline void FillWithHoles(PixMapARGB32& map)
{
    tonetest::FillSource(map);
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
            if ((x * 7 + y * 3) % 11 == 0 || (x >= 20 && x < 29 && y >= 10 && y < 19))
                *map.GetPixelPtr(x, y) &= 0x00FFFFFFu;
}

// `expected` holds the 0x00RRGGBB of every pixel when the whole picture is filtered.
inline void CheckAgainst(Effect& effect, Effect& copy, const PixMapARGB32& source, const PixChannel& mask,
                         const std::vector<uint32_t>& expected)
{
    using namespace tonetest;
    const int w = source.GetWidth(), h = source.GetHeight();
    const std::vector<uint32_t> in = Pixels(source);
    PixMapARGB32 before(source.GetSize());
    FillDestination(before);
    const std::vector<uint32_t> alpha = Pixels(before);
    std::vector<GRect> rows, tiles;
    for (int y = 0; y < h; ++y)
        rows.push_back(GRect(0, y, w, y + 1));
    for (int y = 0; y < h; y += 64)
        for (int x = 0; x < w; x += 64)
            tiles.push_back(GRect(x, y, std::min(x + 64, w), std::min(y + 64, h)));
    const std::vector<std::vector<GRect>> splits = {
        {GRect(0, 0, w, h / 2), GRect(0, h / 2, w, h)},
        {GRect(0, 0, w / 2 + 1, h), GRect(w / 2 + 1, 0, w, h)},
        tiles,
        rows,
    };
    for (const PixChannel* withMask : {(const PixChannel*)nullptr, &mask})
    {
        SCOPED_TRACE(withMask ? "with mask" : "without mask");
        const std::vector<uint32_t> whole = RenderWhole(effect, source, withMask);
        int masked = 0, changed = 0;
        for (size_t i = 0; i < whole.size(); ++i)
        {
            ASSERT_EQ(whole[i] >> 24, alpha[i] >> 24) << "alpha of pixel " << i;
            const bool open = !withMask || withMask->GetBits()[i] != 0;
            masked += !open;
            const uint32_t want = open ? expected[i] : in[i] & 0xFFFFFF;
            changed += want != (in[i] & 0xFFFFFF);
            ASSERT_EQ(whole[i] & 0xFFFFFF, want)
                << "pixel " << i % size_t(w) << "," << i / size_t(w) << " from " << std::hex << in[i];
        }
        // A filter that changes nothing would prove nothing about tiles or the mask.
        EXPECT_GT(changed, w * h / 10);
        if (withMask)
        {
            EXPECT_GT(masked, 0);
        }
        for (size_t s = 0; s < splits.size(); ++s)
            EXPECT_EQ(Render(effect, source, splits[s], withMask), whole) << "split " << s;
    }
    CheckCopyRendersAlike(effect, copy, source);
}

} // namespace ranktest
