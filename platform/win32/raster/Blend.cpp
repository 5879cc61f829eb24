/*
 * Mixes pixel spans in place, the blends working byte by byte and the keyed copy on whole pixels.
 */
#include "Blend.h"

#include <algorithm>

namespace raster
{

void BlendConstantAlpha(uint32_t* d, const uint32_t* s, int n, uint32_t a)
{
    // Needs a of at most 255, or this wraps. The weights then sum to 255, so a mixed byte fits:
    // 200 over 100 at a = 51 gives Div255(30600) = 120.
    const uint32_t na = 255 - a;
    for (int i = 0; i < n; ++i)
    {
        const uint32_t S = s[i], D = d[i];
        uint32_t out = 0;
        for (int sh = 0; sh < 32; sh += 8)
            out |= Div255(((S >> sh) & 0xFF) * a + ((D >> sh) & 0xFF) * na) << sh;
        d[i] = out;
    }
}

void BlendPremultiplied(uint32_t* d, const uint32_t* s, int n, uint32_t a)
{
    for (int i = 0; i < n; ++i)
    {
        uint32_t S = s[i];
        if (a != 255)
        {
            uint32_t scaled = 0;
            for (int sh = 0; sh < 32; sh += 8)
                scaled |= Div255(((S >> sh) & 0xFF) * a) << sh;
            S = scaled;
        }
        const uint32_t na = 255 - (S >> 24), D = d[i];
        uint32_t out = 0;
        for (int sh = 0; sh < 32; sh += 8)
        {
            // Only a colour byte above its alpha can pass 255 and carry into the next byte: 200
            // with alpha 100 over 255 gives 355.
            const uint32_t v = ((S >> sh) & 0xFF) + Div255(((D >> sh) & 0xFF) * na);
            out |= std::min<uint32_t>(v, 255) << sh;
        }
        d[i] = out;
    }
}

void CopyExceptKey(uint32_t* d, const uint32_t* s, int n, uint32_t key)
{
    // The mask ignores the top byte of pixel and key.
    for (int i = 0; i < n; ++i)
        if ((s[i] ^ key) & 0xFFFFFFu)
            d[i] = s[i];
}

} // namespace raster
