#include "AxisPlan.h"

#include <algorithm>
#include <climits>

namespace raster
{

bool PlanAxis(int64_t dstPos, int64_t dstExt, int64_t srcPos, int64_t srcExt, int clipLo, int clipHi,
              int srcSize, Sampling sampling, AxisPlan& p)
{
    const bool flipD = dstExt < 0, flipS = srcExt < 0;
    if (flipD)
    {
        dstPos += dstExt;
        dstExt = -dstExt;
    }
    if (flipS)
    {
        srcPos += srcExt;
        srcExt = -srcExt;
    }
    if (dstExt == 0 || srcExt == 0 || srcSize <= 0)
        return false;
    const bool mirror = flipD != flipS;
    const int64_t D = dstExt, S = srcExt;
    if (!mirror && S == D)
    {
        // A copy pixel for pixel, the commonest blit: destination pixel d takes source pixel
        // d + shift, so the run drawn follows from the ends without looking at each pixel.
        const int64_t shift = srcPos - dstPos;
        const int64_t a = std::max<int64_t>({dstPos, int64_t(clipLo), -shift});
        const int64_t b = std::min<int64_t>({dstPos + D, int64_t(clipHi), int64_t(srcSize) - shift});
        if (a >= b)
            return false;
        p.d0 = int(a);
        p.d1 = int(b);
        const int n = p.d1 - p.d0;
        p.nearest.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            p.nearest[size_t(i)] = int(a + i + shift);
        p.identity = true;
        p.step = 1;
        p.doubled = false;
        p.multi = false;
        if (sampling != Sampling::Nearest)
        {
            p.first.resize(size_t(n) + 1);
            for (int i = 0; i <= n; ++i)
                p.first[size_t(i)] = i;
            p.taps = p.nearest;
            p.weights.assign(size_t(n), 1);
            p.total = 1;
        }
        p.s0 = p.nearest.front();
        p.s1 = p.nearest.back() + 1;
        return true;
    }
    // Destination pixel i of the normalised extent, counted in the source's direction: a mirrored
    // picture is the unmirrored one reversed, pixel for pixel.
    const auto along = [&](int64_t i) { return mirror ? D - 1 - i : i; };
    // 64-bit products suffice for extents below 2^31, which is every real blit.
    const bool narrow = S < (int64_t(1) << 31) && D < (int64_t(1) << 31);
    const auto logical = [&](int64_t i)
    { return narrow ? (2 * i + 1) * S / (2 * D) : int64_t((__int128(2 * i + 1) * S) / (2 * D)); };
    const auto actual = [&](int64_t k) { return srcPos + k; };
    const auto inside = [&](int64_t i)
    {
        const int64_t s = actual(logical(along(i - dstPos)));
        return s >= 0 && s < srcSize;
    };
    int64_t a = std::max<int64_t>(dstPos, clipLo), b = std::min<int64_t>(dstPos + D, clipHi);
    // The source pixel under the centre moves monotonically: the pixels drawn are one run.
    while (a < b && !inside(a))
        ++a;
    while (b > a && !inside(b - 1))
        --b;
    if (a >= b)
        return false;
    p.d0 = int(a);
    p.d1 = int(b);
    const int n = p.d1 - p.d0;
    p.nearest.resize(size_t(n));
    int lo = INT_MAX, hi = INT_MIN;
    for (int i = 0; i < n; ++i)
    {
        const int s = int(actual(logical(along(p.d0 + i - dstPos))));
        p.nearest[size_t(i)] = s;
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    p.identity = !mirror && S == D;
    // Whole-number shrinking (and mirroring) steps through the source evenly.
    p.step = n > 1 ? p.nearest[1] - p.nearest[0] : 1;
    for (int i = 2; i < n && p.step; ++i)
        if (p.nearest[size_t(i)] - p.nearest[size_t(i) - 1] != p.step)
            p.step = 0;
    p.doubled = !p.step && !mirror;
    for (int i = 0; i < n && p.doubled; ++i)
        p.doubled = p.nearest[size_t(i)] == p.nearest[0] + i / 2;
    p.multi = (sampling == Sampling::Average && S != D) ||
              ((sampling == Sampling::And || sampling == Sampling::Or) && S > D);
    if (sampling != Sampling::Nearest)
    {
        p.first.assign(size_t(n) + 1, 0);
        p.taps.clear();
        p.weights.clear();
        for (int i = 0; i < n; ++i)
        {
            p.first[size_t(i)] = int(p.taps.size());
            const int64_t li = along(p.d0 + i - dstPos);
            const auto add = [&](int64_t k, uint64_t w)
            {
                const int s = int(std::clamp<int64_t>(actual(k), 0, srcSize - 1));
                p.taps.push_back(s);
                p.weights.push_back(w);
                lo = std::min(lo, s);
                hi = std::max(hi, s);
            };
            if (!p.multi)
                add(logical(li), 1);
            else if (sampling == Sampling::Average)
            {
                // Destination pixel i covers [i * S, (i + 1) * S) in units where a source pixel
                // is D wide.
                const int64_t from = li * S, to = (li + 1) * S;
                for (int64_t k = from / D; k * D < to; ++k)
                    add(k, uint64_t(std::min((k + 1) * D, to) - std::max(k * D, from)));
            }
            else
                for (int64_t k = li * S / D; k < (li + 1) * S / D; ++k)
                    add(k, 1);
        }
        p.first[size_t(n)] = int(p.taps.size());
        p.total = p.multi && sampling == Sampling::Average ? uint64_t(S) : 1;
    }
    p.s0 = lo;
    p.s1 = hi + 1;
    return true;
}

} // namespace raster
