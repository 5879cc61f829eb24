#include "ChannelRoutines.h"

#include "ReportProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

GRect GetChannelBounds(const unsigned char* bytes, const GPoint& size, int step, int offset)
{
    const int w = size.x;
    const int h = size.y;
    if (!bytes || w <= 0 || h <= 0)
        return GRect(0, 0, 0, 0);
    int minX = w, minY = h, maxX = -1, maxY = -1;
    const unsigned char* p = bytes + offset;
    for (int y = 0; y < h; ++y)
    {
        const unsigned char* row = p + size_t(y) * size_t(w) * size_t(step);
        // Only the columns outside the running box can still widen it.
        bool any = false;
        for (int x = 0; x < w; ++x)
        {
            if (row[size_t(x) * step])
            {
                any = true;
                if (x < minX)
                    minX = x;
                break;
            }
        }
        if (!any)
            continue;
        for (int x = w - 1; x > maxX; --x)
        {
            if (row[size_t(x) * step])
            {
                maxX = x;
                break;
            }
        }
        if (y < minY)
            minY = y;
        maxY = y;
    }
    if (maxY < 0)
        return GRect(0, 0, 0, 0);
    return GRect(minX, minY, maxX + 1, maxY + 1);
}

namespace
{

// The Gaussian profile over -3.3 .. 3.3 in 1024 steps.
struct GaussTable
{
    double t[1024];
    GaussTable()
    {
        for (int i = 0; i < 1024; ++i)
        {
            const double x = i * 6.6 * (1.0 / 1024) - 3.3;
            t[i] = std::exp(-x * x / 2) * 0.15915494309189535;
        }
    }
};

const GaussTable& Gauss()
{
    static const GaussTable table;
    return table;
}

// Index into the table of weight i of a window of n weights.
inline int KernelIndex(int64_t i, int64_t n)
{
    return static_cast<int>(double(i) / double(n) * 1024);
}

struct BlurJob
{
    const unsigned char* src; // byte (0, 0)
    size_t stride;            // bytes per row
    int step;                 // bytes per pixel
    int w, h;
    int64_t r;
    const double* k; // k[d] for the reachable offsets d
    double sum2;     // the square of the whole window's weight sum
    double* column;  // w vertical sums
    double* row;     // w weighted sums
};

// Columns are taken in blocks small enough to stay in the first-level cache through all the
// window's rows and offsets; each pixel still sums its weights in ascending order.
constexpr int kBlock = 512;

// One output row: vertical sums of every column (rows outside the channel add nothing), then
// the horizontal weighting, divided by the squared sum and truncated.
__attribute__((target_clones("avx2", "default"))) void BlurRow(const BlurJob& j, int y, unsigned char* out)
{
    const int w = j.w;
    if (j.sum2 <= 0.001)
    {
        std::memset(out, 0, size_t(w));
        return;
    }
    const int64_t r = j.r;
    const double* k = j.k;
    double* __restrict column = j.column;
    double* __restrict row = j.row;
    const int64_t dyLo = std::max<int64_t>(-r, -int64_t(y));
    const int64_t dyHi = std::min<int64_t>(r, int64_t(j.h) - 1 - y);
    for (int b0 = 0; b0 < w; b0 += kBlock)
    {
        const int b1 = std::min(w, b0 + kBlock);
        std::fill(column + b0, column + b1, 0.0);
        for (int64_t dy = dyLo; dy <= dyHi; ++dy)
        {
            const double weight = k[dy];
            const unsigned char* line = j.src + size_t(y + dy) * j.stride;
            if (j.step == 1)
            {
                for (int x = b0; x < b1; ++x)
                    column[x] += weight * line[x];
            }
            else
            {
                const int step = j.step;
                for (int x = b0; x < b1; ++x)
                    column[x] += weight * line[size_t(x) * step];
            }
        }
    }

    const int64_t dxLo = std::max<int64_t>(-r, -int64_t(w - 1));
    const int64_t dxHi = std::min<int64_t>(r, int64_t(w - 1));
    for (int b0 = 0; b0 < w; b0 += kBlock)
    {
        const int b1 = std::min(w, b0 + kBlock);
        std::fill(row + b0, row + b1, 0.0);
        for (int64_t dx = dxLo; dx <= dxHi; ++dx)
        {
            const double weight = k[dx];
            const int x0 = static_cast<int>(std::max<int64_t>(b0, -dx));
            const int x1 = static_cast<int>(std::min<int64_t>(b1, int64_t(w) - dx));
            const double* c = column + dx;
            for (int x = x0; x < x1; ++x)
                row[x] += weight * c[x];
        }
    }
    const double sum2 = j.sum2;
    for (int x = 0; x < w; ++x)
    {
        const double v = row[x] / sum2;
        out[x] = v >= 255 ? 255 : v > 0 ? static_cast<unsigned char>(v) : 0;
    }
}

} // namespace

bool BlurChannel(int radius, bool showProgress, unsigned char* bytes, const GPoint& size, int step,
                 int offset)
{
    const int w = size.x;
    const int h = size.y;
    if (radius <= 0 || !bytes || w <= 0 || h <= 0 || step <= 0)
        return true;

    // Output row y needs source rows y - r .. y + r, so a finished row can go back into the
    // channel once r more rows are done: only r + 1 rows are held, never a whole second channel.
    const int ringRows = static_cast<int>(std::min<int64_t>(int64_t(radius) + 1, h));
    const size_t ringBytes = size_t(ringRows) * size_t(w);
    std::unique_ptr<unsigned char[]> ring(new (std::nothrow) unsigned char[ringBytes]);
    if (!ring)
        return false;
    if (showProgress)
        ReportProgressPercent(0);

    const double* t = Gauss().t;
    const int64_t r = radius;
    const int64_t n = 2 * r + 1;

    // The window never reaches further than the channel's far edge, so only the weights within
    // max(w, h) - 1 of the centre are ever applied: any radius costs at most that much memory.
    const int64_t reach = std::min<int64_t>(r, std::max(w, h) - 1);
    std::vector<double> kernelStore;
    try
    {
        kernelStore.resize(size_t(2 * reach + 1));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    double* k = kernelStore.data() + reach; // k[d] for -reach <= d <= reach
    for (int64_t d = -reach; d <= reach; ++d)
        k[d] = t[KernelIndex(d + r, n)];

    // The sum over the whole window. Each table entry serves a run of consecutive weights, so a
    // huge window is summed run by run instead of weight by weight.
    double sum = 0;
    if (n <= (int64_t(1) << 22))
    {
        for (int64_t i = 0; i < n; ++i)
            sum += t[KernelIndex(i, n)];
    }
    else
    {
        // The weight index grows with i, so each entry's run is found by a binary search.
        auto firstAtLeast = [n](int idx)
        {
            int64_t lo = 0, hi = n;
            while (lo < hi)
            {
                const int64_t mid = lo + (hi - lo) / 2;
                if (KernelIndex(mid, n) >= idx)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            return lo;
        };
        int64_t begin = 0;
        for (int idx = 0; idx < 1024; ++idx)
        {
            const int64_t end = firstAtLeast(idx + 1);
            sum += t[idx] * double(end - begin);
            begin = end;
        }
    }
    const double sum2 = sum * sum;

    std::vector<double> column, row;
    try
    {
        column.resize(size_t(w));
        row.resize(size_t(w));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    BlurJob job{bytes + offset, size_t(w) * size_t(step), step, w, h, r, k, sum2, column.data(), row.data()};
    auto writeBack = [&](int y)
    {
        const unsigned char* from = ring.get() + size_t(y % ringRows) * size_t(w);
        unsigned char* to = bytes + offset + size_t(y) * job.stride;
        if (step == 1)
            std::memcpy(to, from, size_t(w));
        else
            for (int x = 0; x < w; ++x)
                to[size_t(x) * size_t(step)] = from[x];
    };
    for (int y = 0; y < h; ++y)
    {
        if (showProgress)
        {
            const int percent = static_cast<int>(int64_t(y) * 100 / h);
            if (percent % 5 == 0)
                ReportProgressPercent(percent);
        }
        if (y >= ringRows)
            writeBack(y - ringRows);
        BlurRow(job, y, ring.get() + size_t(y % ringRows) * size_t(w));
    }
    for (int y = std::max(0, h - ringRows); y < h; ++y)
        writeBack(y);
    if (showProgress)
        ReportProgressPercent(0);
    return true;
}
