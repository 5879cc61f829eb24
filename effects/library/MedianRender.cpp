#include "MedianRender.h"

#include "Effect.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// The counts of one colour byte over the window, with the current median and the number of counted
// values below it kept up to date, so that moving the window by one column moves the median by a
// few steps instead of a scan of all 256 counts.
struct RankChannel
{
    uint16_t count[256];
    int median;
    int below;

    void Clear()
    {
        std::memset(count, 0, sizeof count);
        median = 0;
        below = 0;
    }
    void Add(uint32_t v)
    {
        ++count[v];
        below += int(v) < median;
    }
    void Remove(uint32_t v)
    {
        --count[v];
        below -= int(v) < median;
    }
    // The smallest value whose cumulative count reaches the rank; the caller makes sure that the
    // window holds at least `rank` values.
    int Find(int rank)
    {
        while (below >= rank)
        {
            --median;
            below -= count[median];
        }
        while (below + count[median] < rank)
        {
            below += count[median];
            ++median;
        }
        return median;
    }
};

// Blue, green and red of the window's opaque pixels: transparent pixels do not vote.
struct RankWindow
{
    RankChannel channel[3];
    int n;

    void Clear()
    {
        for (RankChannel& c : channel)
            c.Clear();
        n = 0;
    }
    void Add(uint32_t p)
    {
        if ((p >> 24) == 0)
            return;
        ++n;
        channel[0].Add(p & 0xFF);
        channel[1].Add(p >> 8 & 0xFF);
        channel[2].Add(p >> 16 & 0xFF);
    }
    void Remove(uint32_t p)
    {
        if ((p >> 24) == 0)
            return;
        --n;
        channel[0].Remove(p & 0xFF);
        channel[1].Remove(p >> 8 & 0xFF);
        channel[2].Remove(p >> 16 & 0xFF);
    }
};

// The result byte of spot removal: the source byte while it lies within the threshold of the median
// (which is 256 when nothing voted), else the median's low byte.
inline uint32_t SpotByte(uint32_t source, int median, int threshold)
{
    const int diff = int(source) - median;
    return (diff <= threshold && diff >= -threshold) ? source : uint32_t(median) & 0xFF;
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

} // namespace

int RenderHistogramFilter(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                          const PixChannel* mask, int radiusX, int radiusY, int spotThreshold,
                          const RankRowStep& step)
{
    const int rx = std::clamp(radiusX, 0, kMedianMaxRadius);
    const int ry = std::clamp(radiusY, 0, kMedianMaxRadius);
    const bool spots = spotThreshold >= 0;
    const Frame f = FrameOf(destination, source, mask);
    const size_t w = size_t(f.width);
    // Large (about 1.5 KB): one per render, not per row.
    std::vector<RankWindow> state(1);
    RankWindow& window = state[0];
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!step(unsigned(y - rect.top)))
            return kEffectCancelled;
        const int y0 = std::max(y - ry, 0), y1 = std::min(y + ry, f.height - 1);
        const uint32_t* top = f.s + size_t(y0) * w;
        const int rows = y1 - y0 + 1;
        auto addColumn = [&](int c)
        {
            const uint32_t* p = top + c;
            for (int j = 0; j < rows; ++j, p += w)
                window.Add(*p);
        };
        auto removeColumn = [&](int c)
        {
            const uint32_t* p = top + c;
            for (int j = 0; j < rows; ++j, p += w)
                window.Remove(*p);
        };
        window.Clear();
        for (int c = std::max(rect.left - rx, 0); c <= std::min(rect.left + rx, f.width - 1); ++c)
            addColumn(c);
        const size_t row = size_t(y) * w;
        for (int x = rect.left; x < rect.right; ++x)
        {
            if (x > rect.left)
            {
                if (x - rx - 1 >= 0)
                    removeColumn(x - rx - 1);
                if (x + rx < f.width)
                    addColumn(x + rx);
            }
            const uint32_t src = f.s[row + size_t(x)];
            uint32_t out = src & 0x00FFFFFFu;
            if (!f.m || f.m[row + size_t(x)])
            {
                int b = 256, g = 256, r = 256;
                if (window.n > 0)
                {
                    const int rank = std::max(window.n / 2, 1);
                    b = window.channel[0].Find(rank);
                    g = window.channel[1].Find(rank);
                    r = window.channel[2].Find(rank);
                }
                if (spots)
                    out = SpotByte(src >> 16 & 0xFF, r, spotThreshold) << 16 |
                          SpotByte(src >> 8 & 0xFF, g, spotThreshold) << 8 | SpotByte(src & 0xFF, b, spotThreshold);
                else
                    out = uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
            }
            uint32_t& d = f.d[row + size_t(x)];
            d = (d & 0xFF000000u) | out;
        }
    }
    return kEffectDone;
}

namespace
{

template <bool Maximum> inline uint32_t Pick(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const uint32_t x = a >> shift & 0xFF, y = b >> shift & 0xFF;
        out |= (Maximum ? std::max(x, y) : std::min(x, y)) << shift;
    }
    return out;
}

template <bool Maximum>
int MinMax(const GRect& rect, const Frame& f, int rx, int ry, const RankRowStep& step)
{
    const size_t w = size_t(f.width);
    // The window's columns of one row of results, each reduced over the window's rows first.
    const int first = std::max(rect.left - rx, 0), last = std::min(rect.right - 1 + rx, f.width - 1);
    std::vector<uint32_t> columns(size_t(std::max(last - first + 1, 0)));
    const uint32_t start = Maximum ? 0u : 0x00FFFFFFu;
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!step(unsigned(y - rect.top)))
            return kEffectCancelled;
        const int y0 = std::max(y - ry, 0), y1 = std::min(y + ry, f.height - 1);
        for (int c = first; c <= last; ++c)
        {
            uint32_t v = start;
            const uint32_t* p = f.s + size_t(y0) * w + size_t(c);
            for (int j = y0; j <= y1; ++j, p += w)
                v = Pick<Maximum>(v, *p);
            columns[size_t(c - first)] = v;
        }
        const size_t row = size_t(y) * w;
        for (int x = rect.left; x < rect.right; ++x)
        {
            const uint32_t src = f.s[row + size_t(x)];
            uint32_t out = src & 0x00FFFFFFu;
            if (!f.m || f.m[row + size_t(x)])
            {
                out = start;
                const int c1 = std::min(x + rx, f.width - 1);
                for (int c = std::max(x - rx, 0); c <= c1; ++c)
                    out = Pick<Maximum>(out, columns[size_t(c - first)]);
            }
            uint32_t& d = f.d[row + size_t(x)];
            d = (d & 0xFF000000u) | out;
        }
    }
    return kEffectDone;
}

} // namespace

int RenderMinMaxFilter(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask, int radiusX, int radiusY, bool maximum, const RankRowStep& step)
{
    const int rx = std::clamp(radiusX, 0, kMedianMaxRadius);
    const int ry = std::clamp(radiusY, 0, kMedianMaxRadius);
    const Frame f = FrameOf(destination, source, mask);
    return maximum ? MinMax<true>(rect, f, rx, ry, step) : MinMax<false>(rect, f, rx, ry, step);
}
