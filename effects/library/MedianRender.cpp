#include "MedianRender.h"

#include "ByteLanes.h"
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
    return {destination.GetWidth(), destination.GetHeight(),
            reinterpret_cast<uint32_t*>(destination.GetBits()),
            reinterpret_cast<const uint32_t*>(source.GetBits()), mask ? mask->GetBits() : nullptr};
}

} // namespace

namespace
{

// The 3 x 3 window directly, without counts: nine opaque pixels are sorted lane by lane by the
// network of nine (rank 4 is the fourth value); a window cut at the border or holding transparent
// pixels ranks its opaque values one byte at a time.
int Median3x3(const GRect& rect, const Frame& f, int spotThreshold, const RankRowStep& step)
{
    using namespace bytelanes;
    const size_t w = size_t(f.width);
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!step(unsigned(y - rect.top)))
            return kEffectCancelled;
        const int y0 = std::max(y - 1, 0), y1 = std::min(y + 1, f.height - 1);
        const size_t row = size_t(y) * w;
        for (int x = rect.left; x < rect.right; ++x)
        {
            const uint32_t src = f.s[row + size_t(x)];
            uint32_t out = src & 0x00FFFFFFu;
            if (!f.m || f.m[row + size_t(x)])
            {
                const int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, f.width - 1);
                uint32_t opaque[9];
                int n = 0;
                for (int j = y0; j <= y1; ++j)
                    for (int i = x0; i <= x1; ++i)
                    {
                        const uint32_t p = f.s[size_t(j) * w + size_t(i)];
                        opaque[n] = p;
                        n += (p >> 24) != 0;
                    }
                int median[3] = {256, 256, 256};
                if (n == 9)
                {
                    Lanes v[9];
                    for (int k = 0; k < 9; ++k)
                        std::memcpy(&v[k], &opaque[k], 4);
                    Sort9(v);
                    for (int c = 0; c < 3; ++c)
                        median[c] = v[3][c];
                }
                else if (n > 0)
                {
                    const int rank = std::max(n / 2, 1);
                    for (int c = 0; c < 3; ++c)
                    {
                        uint8_t bytes[9];
                        for (int k = 0; k < n; ++k)
                            bytes[k] = uint8_t(opaque[k] >> (8 * c));
                        std::nth_element(bytes, bytes + rank - 1, bytes + n);
                        median[c] = bytes[rank - 1];
                    }
                }
                if (spotThreshold >= 0)
                    out = SpotByte(src >> 16 & 0xFF, median[2], spotThreshold) << 16 |
                          SpotByte(src >> 8 & 0xFF, median[1], spotThreshold) << 8 |
                          SpotByte(src & 0xFF, median[0], spotThreshold);
                else
                    out = uint32_t(median[2] & 0xFF) << 16 | uint32_t(median[1] & 0xFF) << 8 |
                          uint32_t(median[0] & 0xFF);
            }
            uint32_t& d = f.d[row + size_t(x)];
            d = (d & 0xFF000000u) | out;
        }
    }
    return kEffectDone;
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
    if (rx == 1 && ry == 1)
        return Median3x3(rect, f, spotThreshold, step);
    const size_t w = size_t(f.width);
    // On the stack, so that the compiler keeps the medians and their counts below in registers.
    RankWindow window;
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
                          SpotByte(src >> 8 & 0xFF, g, spotThreshold) << 8 |
                          SpotByte(src & 0xFF, b, spotThreshold);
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

// Byte by byte over whole rows, so that the compiler turns the loops into vector minima or maxima;
// the alpha bytes are reduced along and dropped when written.
template <bool Maximum> inline void Reduce(uint8_t* into, const uint8_t* from, size_t bytes)
{
    for (size_t k = 0; k < bytes; ++k)
        into[k] = Maximum ? std::max(into[k], from[k]) : std::min(into[k], from[k]);
}

// Repeating the border pixels leaves every minimum and maximum as the cut window has it, so the
// window is clamped into the picture and every pixel reduces the same number of columns and rows.
template <bool Maximum> int MinMax(const GRect& rect, const Frame& f, int rx, int ry, const RankRowStep& step)
{
    const size_t w = size_t(f.width);
    const int span = rect.right - rect.left;
    if (span <= 0)
        return kEffectDone;
    // The reduced columns left - rx .. right - 1 + rx, border columns repeated, then the results.
    std::vector<uint32_t> columns(size_t(span + 2 * rx));
    std::vector<uint32_t> row(static_cast<size_t>(span));
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        if (!step(unsigned(y - rect.top)))
            return kEffectCancelled;
        const int y0 = std::max(y - ry, 0), y1 = std::min(y + ry, f.height - 1);
        const int inner0 = std::max(rect.left - rx, 0), inner1 = std::min(rect.right - 1 + rx, f.width - 1);
        const size_t innerCount = size_t(inner1 - inner0 + 1);
        uint32_t* inner = columns.data() + (inner0 - (rect.left - rx));
        std::copy_n(f.s + size_t(y0) * w + size_t(inner0), innerCount, inner);
        for (int j = y0 + 1; j <= y1; ++j)
            Reduce<Maximum>(reinterpret_cast<uint8_t*>(inner),
                            reinterpret_cast<const uint8_t*>(f.s + size_t(j) * w + size_t(inner0)),
                            innerCount * 4);
        std::fill(columns.data(), inner, inner[0]);
        std::fill(inner + innerCount, columns.data() + columns.size(), inner[innerCount - 1]);

        std::copy_n(columns.data(), size_t(span), row.data());
        for (int i = 1; i <= 2 * rx; ++i)
            Reduce<Maximum>(reinterpret_cast<uint8_t*>(row.data()),
                            reinterpret_cast<const uint8_t*>(columns.data() + i), size_t(span) * 4);

        const size_t start = size_t(y) * w + size_t(rect.left);
        uint32_t* d = f.d + start;
        const uint32_t* s = f.s + start;
        const unsigned char* m = f.m ? f.m + start : nullptr;
        for (int x = 0; x < span; ++x)
        {
            const uint32_t out = (!m || m[x]) ? row[size_t(x)] : s[x];
            d[x] = (d[x] & 0xFF000000u) | (out & 0x00FFFFFFu);
        }
    }
    return kEffectDone;
}

} // namespace

int RenderMinMaxFilter(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                       const PixChannel* mask, int radiusX, int radiusY, bool maximum,
                       const RankRowStep& step)
{
    const int rx = std::clamp(radiusX, 0, kMedianMaxRadius);
    const int ry = std::clamp(radiusY, 0, kMedianMaxRadius);
    const Frame f = FrameOf(destination, source, mask);
    return maximum ? MinMax<true>(rect, f, rx, ry, step) : MinMax<false>(rect, f, rx, ry, step);
}
