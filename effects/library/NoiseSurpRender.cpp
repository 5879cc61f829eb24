#include "NoiseSurpRender.h"

#include "Effect.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{

// Ascending; the lists hold at most 25 values.
inline void SortSmall(uint8_t* v, int n)
{
    for (int i = 1; i < n; ++i)
    {
        const uint8_t x = v[i];
        int j = i - 1;
        while (j >= 0 && v[j] > x)
        {
            v[j + 1] = v[j];
            --j;
        }
        v[j + 1] = x;
    }
}

struct Frame
{
    int width, height;
    uint32_t* d;
    const uint32_t* s;
    const unsigned char* m;
};

Frame FrameOf(PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask)
{
    return {destination.GetWidth(), destination.GetHeight(), reinterpret_cast<uint32_t*>(destination.GetBits()),
            reinterpret_cast<const uint32_t*>(source.GetBits()), mask ? mask->GetBits() : nullptr};
}

// Walks the rectangle; `pixel(rows, x)` gets the 2 radius + 1 clamped row pointers of the row and
// answers the pixel's new colour bytes.
template <class Pixel>
int ForEachPixel(const GRect& rect, const Frame& f, int radius, const NoiseRowStep& step, Pixel pixel)
{
    const size_t w = size_t(f.width);
    const uint32_t* rows[5];
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!step(unsigned(y - rect.top)))
            return kEffectCancelled;
        for (int j = -radius; j <= radius; ++j)
            rows[j + radius] = f.s + size_t(std::clamp(y + j, 0, f.height - 1)) * w;
        const size_t row = size_t(y) * w;
        for (int x = rect.left; x < rect.right; ++x)
        {
            const uint32_t src = f.s[row + size_t(x)];
            const uint32_t out = (!f.m || f.m[row + size_t(x)]) ? pixel(rows, x) : src & 0x00FFFFFFu;
            uint32_t& d = f.d[row + size_t(x)];
            d = (d & 0xFF000000u) | out;
        }
    }
    return kEffectDone;
}

} // namespace

int RenderNoiseSurp(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                    const PixChannel* mask, int tolerance, const NoiseRowStep& step)
{
    const Frame f = FrameOf(destination, source, mask);
    const int last = f.width - 1;
    return ForEachPixel(rect, f, 1, step,
                        [&](const uint32_t* const* rows, int x)
                        {
                            const int cols[3] = {std::max(x - 1, 0), x, std::min(x + 1, last)};
                            const uint32_t own = rows[1][x];
                            uint32_t ranked = 0;
                            bool standsOut = false;
                            for (int shift = 0; shift < 24; shift += 8)
                            {
                                uint8_t v[9];
                                int n = 0;
                                for (int j = 0; j < 3; ++j)
                                    for (int i = 0; i < 3; ++i)
                                        v[n++] = uint8_t(rows[j][cols[i]] >> shift);
                                SortSmall(v, 9);
                                const int diff = int(own >> shift & 0xFF) - int(v[5]);
                                standsOut = standsOut || diff > tolerance || -diff > tolerance;
                                ranked |= uint32_t(v[5]) << shift;
                            }
                            return standsOut ? ranked : own & 0x00FFFFFFu;
                        });
}

int RenderNoiseSurpSel(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask, int radius, int tolerance, const NoiseRowStep& step)
{
    const Frame f = FrameOf(destination, source, mask);
    const int r = std::clamp(radius, 1, 2);
    const int last = f.width - 1;
    return ForEachPixel(rect, f, r, step,
                        [&](const uint32_t* const* rows, int x)
                        {
                            int cols[5];
                            for (int i = -r; i <= r; ++i)
                                cols[i + r] = std::clamp(x + i, 0, last);
                            const uint32_t own = rows[r][x];
                            uint32_t out = 0;
                            for (int shift = 0; shift < 24; shift += 8)
                            {
                                const int c = int(own >> shift & 0xFF);
                                uint8_t v[25];
                                int n = 0;
                                for (int j = 0; j <= 2 * r; ++j)
                                    for (int i = 0; i <= 2 * r; ++i)
                                    {
                                        const int value = int(rows[j][cols[i]] >> shift & 0xFF);
                                        if (c - value <= tolerance && value - c <= tolerance)
                                            v[n++] = uint8_t(value);
                                    }
                                SortSmall(v, n);
                                out |= uint32_t(n >= 2 ? v[(n + 1) >> 1] : v[0]) << shift;
                            }
                            return out;
                        });
}
