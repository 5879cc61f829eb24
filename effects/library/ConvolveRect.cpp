/*
 * Applies a square integer kernel to a rectangle of a 32-bit picture, reading from one map and
 * writing to another of the same size. The arguments are checked and the non-zero weights gathered
 * into a list before the first pixel is written, so a failure leaves the destination untouched.
 * After that each row first asks the effect whether to go on; a cancel leaves the rows already
 * done in place.
 */
#include "ConvolveRect.h"

#include "Effect.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace
{
const long long kProgressArea = 160000;

struct Tap
{
    int dx, dy, weight;
};
} // namespace

int ConvolveRect(int size, const int* kernel, int divisor, int bias, Effect* effect, const GRect& rect,
                 PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask)
{
    const int w = destination.GetWidth(), h = destination.GetHeight();
    // One index, y * w + x, serves all the maps, so their sizes must agree.
    if (size < 1 || !kernel || divisor == 0 || source.GetWidth() != w || source.GetHeight() != h ||
        !destination.GetBits() || !source.GetBits())
        return kEffectFailed;
    if (mask && (mask->GetWidth() != w || mask->GetHeight() != h || !mask->GetBits()))
        return kEffectFailed;
    const GRect n = rect.Normalized();
    // A rectangle partly outside the picture is cut to it; one wholly outside is done without
    // work.
    const GRect r(std::max(n.left, 0), std::max(n.top, 0), std::min(n.right, w), std::min(n.bottom, h));
    if (r.right <= r.left || r.bottom <= r.top)
        return kEffectDone;

    // Only the non-zero weights take part; the kernel is copied so that the caller may change its
    // own while a render runs.
    std::vector<Tap> taps;
    try
    {
        // Size 5 gives offsets -2 to 2; an even size leans to the top left, so 4 gives -2 to 1.
        const int half = size / 2;
        for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i)
                if (const int weight = kernel[size_t(j) * size_t(size) + size_t(i)])
                    taps.push_back({i - half, j - half, weight});
    }
    catch (const std::bad_alloc&)
    {
        return kEffectFailed;
    }
    const long long tapCount = (long long)taps.size();

    if ((long long)(r.right - r.left) * (r.bottom - r.top) > kProgressArea && effect)
        effect->ProgressBegin(unsigned(r.bottom - r.top - 1));
    const size_t width = size_t(w);
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    for (int y = r.top; y < r.bottom; ++y)
    {
        if (effect && !effect->ProgressStep(unsigned(y - r.top)))
            return kEffectCancelled;
        uint32_t* dr = d + size_t(y) * width;
        const unsigned char* mr = m ? m + size_t(y) * width : nullptr;
        for (int x = r.left; x < r.right; ++x)
        {
            if (mr && !mr[x])
            {
                // Clears the colour but keeps the alpha.
                dr[x] &= 0xFF000000u;
                continue;
            }
            long long sb = 0, sg = 0, sr = 0, k = 0;
            for (const Tap& t : taps)
            {
                // Edge pixels repeat, so that a flat colour stays flat up to the border.
                const int sx = std::clamp(x + t.dx, 0, w - 1);
                const int sy = std::clamp(y + t.dy, 0, h - 1);
                const uint32_t c = s[size_t(sy) * width + size_t(sx)];
                // The colour of a fully transparent pixel must not bleed into the sum; k counts
                // the taps left, to make up for it.
                if (!(c >> 24))
                    continue;
                ++k;
                sb += (long long)t.weight * (c & 0xFF);
                sg += (long long)t.weight * (c >> 8 & 0xFF);
                sr += (long long)t.weight * (c >> 16 & 0xFF);
            }
            uint32_t colour;
            // Also taken when all weights are 0, as the list is then empty; it keeps k out of the
            // division below.
            if (k == 0)
                colour = s[size_t(y) * width + size_t(x)] & 0xFFFFFFu;
            else
            {
                // With every tap opaque the scale n / k is 1; otherwise the product may exceed 64 bits
                // for large kernels.
                const auto channel = [&](long long sum)
                {
                    // Nine weights of 1 with divisor 9 and three transparent neighbours: six taps
                    // of 100 sum to 600, and 600 * 9 / (9 * 6) is 100 again, not 66. The division
                    // drops the fraction before the bias is added.
                    const __int128 v = k == tapCount ? __int128(sum / divisor)
                                                     : __int128(sum) * tapCount / (__int128(divisor) * k);
                    const __int128 out = v + bias;
                    return uint32_t(out < 0 ? 0 : out > 255 ? 255 : out);
                };
                colour = channel(sr) << 16 | channel(sg) << 8 | channel(sb);
            }
            dr[x] = (dr[x] & 0xFF000000u) | colour;
        }
    }
    return kEffectDone;
}
