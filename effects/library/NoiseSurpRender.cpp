/*
 * Two noise filters that replace a pixel's colour bytes with a ranked value from its own
 * neighbourhood. Both build a Frame of raw pointers and hand ForEachPixel a lambda; that loop
 * handles cancelling, the mask and the destination's alpha, so the lambda deals only with colour.
 * RenderNoiseSurp decides once per pixel for the three bytes together, while RenderNoiseSurpSel
 * ranks each byte on its own among the values near it. Reads come from the source and writes go to
 * the destination, so with two distinct maps no result feeds a later pixel.
 */
#include "NoiseSurpRender.h"

#include "ByteLanes.h"
#include "Effect.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{

using namespace bytelanes;

// The value at `position` of the ascending order of the values whose flag is set (ties in list
// order), found by counting for each value how many flagged ones precede it. Value and list index
// make one key, so that a single comparison without branches orders two entries.
template <int Count> inline int Select(const int* v, const int* flag, int position)
{
    // Multiplying by 32 leaves room for a list index up to 24, so equal values still get distinct
    // keys: value 7 at indices 2 and 5 gives 226 and 229.
    int key[Count];
    for (int i = 0; i < Count; ++i)
        key[i] = v[i] * 32 + i;
    int found = 0;
    for (int i = 0; i < Count; ++i)
    {
        int rank = 0;
        for (int j = 0; j < Count; ++j)
            rank += flag[j] & int(key[j] < key[i]);
        // Ranks among flagged entries are distinct, so at most one entry matches. The loop runs to
        // its end instead of branching out, and a position that no flagged entry has gives 0.
        found = (flag[i] & int(rank == position)) ? v[i] : found;
    }
    return found;
}

// The size comes from the destination and one offset indexes all three buffers, so source and mask
// must have the same dimensions. A null m means that every pixel is rendered.
struct Frame
{
    int width, height;
    uint32_t* d;
    const uint32_t* s;
    const unsigned char* m;
};

Frame FrameOf(PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask)
{
    return {destination.GetWidth(), destination.GetHeight(),
            reinterpret_cast<uint32_t*>(destination.GetBits()),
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
        // At y = 0 with radius 1 the rows are 0, 0 and 1, so the border row counts twice.
        for (int j = -radius; j <= radius; ++j)
            rows[j + radius] = f.s + size_t(std::clamp(y + j, 0, f.height - 1)) * w;
        const size_t row = size_t(y) * w;
        for (int x = rect.left; x < rect.right; ++x)
        {
            const uint32_t src = f.s[row + size_t(x)];
            const uint32_t out = (!f.m || f.m[row + size_t(x)]) ? pixel(rows, x) : src & 0x00FFFFFFu;
            uint32_t& d = f.d[row + size_t(x)];
            // The new colour is merged unmasked, so `pixel` must return a zero top byte or it
            // would alter the kept alpha.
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
                            Lanes v[9];
                            int n = 0;
                            for (int j = 0; j < 3; ++j)
                                for (int i = 0; i < 3; ++i)
                                {
                                    const uint32_t p = rows[j][cols[i]];
                                    std::memcpy(&v[n++], &p, 4);
                                }
                            // Each byte lane is sorted separately, so index 5 holds the sixth
                            // smallest of each channel, possibly from different pixels.
                            Sort9(v);
                            uint32_t ranked;
                            std::memcpy(&ranked, &v[5], 4);
                            bool standsOut = false;
                            // The shift stops before 24, which leaves alpha out of the test. With
                            // tolerance 20, a byte of 80 against a ranked 50 differs by 30 and
                            // replaces all three bytes.
                            for (int shift = 0; shift < 24; shift += 8)
                            {
                                const int diff = int(own >> shift & 0xFF) - int(ranked >> shift & 0xFF);
                                standsOut = standsOut || diff > tolerance || -diff > tolerance;
                            }
                            ranked &= 0x00FFFFFFu;
                            return standsOut ? ranked : own & 0x00FFFFFFu;
                        });
}

int RenderNoiseSurpSel(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask, int radius, int tolerance, const NoiseRowStep& step)
{
    const Frame f = FrameOf(destination, source, mask);
    // The clamp keeps the neighbourhood within the five row pointers of ForEachPixel and the
    // 25-entry arrays below.
    const int r = std::clamp(radius, 1, 2);
    const int last = f.width - 1;
    if (r == 1)
        // Per lane, values out of the tolerance are moved past 255, so that the sorted lane starts
        // with its n close values and the network of nine serves all three bytes at once.
        return ForEachPixel(
            rect, f, 1, step,
            [&](const uint32_t* const* rows, int x)
            {
                const int cols[3] = {std::max(x - 1, 0), x, std::min(x + 1, last)};
                const uint32_t own = rows[1][x];
                const WideLanes c = {uint16_t(own & 0xFF), uint16_t(own >> 8 & 0xFF),
                                     uint16_t(own >> 16 & 0xFF), 0};
                const WideLanes limit = {uint16_t(tolerance), uint16_t(tolerance), uint16_t(tolerance), 0};
                WideLanes v[9];
                WideLanes n = {0, 0, 0, 0};
                int k = 0;
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 3; ++i, ++k)
                    {
                        const uint32_t q = rows[j][cols[i]];
                        const WideLanes p = {uint16_t(q & 0xFF), uint16_t(q >> 8 & 0xFF),
                                             uint16_t(q >> 16 & 0xFF), 0};
                        // The lanes are unsigned, so each takes the subtraction that cannot wrap
                        // below zero.
                        const WideLanes distance = c > p ? c - p : p - c;
                        const WideLanes far =
                            distance > limit ? WideLanes{256, 256, 256, 256} : WideLanes{0, 0, 0, 0};
                        // Sixteen-bit lanes hold the sum, at most 511. With an own byte of 100 and
                        // tolerance 10, a 200 becomes 456 and sorts behind 95, 100 and 108.
                        v[k] = p + far;
                        n += far == 0 ? WideLanes{1, 1, 1, 1} : WideLanes{0, 0, 0, 0};
                    }
                Sort9(v);
                uint32_t out = 0;
                for (int lane = 0; lane < 3; ++lane)
                {
                    const int count = n[lane];
                    // With those three close values the position is 2, giving 108; a lone close
                    // value gives position 0. From a count of 1 up the position stays below the
                    // count, so a value moved past 255 is not picked.
                    const int position = count >= 2 ? (count + 1) >> 1 : 0;
                    out |= uint32_t(v[position][lane] & 0xFF) << (8 * lane);
                }
                return out;
            });
    return ForEachPixel(
        rect, f, r, step,
        [&](const uint32_t* const* rows, int x)
        {
            int cols[5];
            for (int i = -r; i <= r; ++i)
                cols[i + r] = std::clamp(x + i, 0, last);
            const uint32_t own = rows[r][x];
            uint32_t out = 0;
            // Each channel has its own flags and count, so the three output bytes may come from
            // different neighbours.
            for (int shift = 0; shift < 24; shift += 8)
            {
                const int c = int(own >> shift & 0xFF);
                int v[25], close[25];
                int k = 0, n = 0;
                for (int j = 0; j <= 2 * r; ++j)
                    for (int i = 0; i <= 2 * r; ++i, ++k)
                    {
                        v[k] = int(rows[j][cols[i]] >> shift & 0xFF);
                        close[k] = int(c - v[k] <= tolerance && v[k] - c <= tolerance);
                        n += close[k];
                    }
                // The pixel itself always counts, so n >= 1.
                const int position = n >= 2 ? (n + 1) >> 1 : 0;
                out |= uint32_t(k == 9 ? Select<9>(v, close, position) : Select<25>(v, close, position))
                       << shift;
            }
            return out;
        });
}
