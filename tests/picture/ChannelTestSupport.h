// Shared by the channel and selection tests: the memory service the maps need, a growable
// memory stream, channel builders and the brute-force models the fast code is checked against.
#pragma once
#include "MemoryStream.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace chtest
{

using testenv::MemoryStream;
using testenv::UsePixelMemory;

inline std::vector<unsigned char> BytesOf(const PixChannel& c)
{
    const unsigned char* b = c.GetBits();
    return std::vector<unsigned char>(b, b + size_t(c.GetWidth()) * size_t(c.GetHeight()));
}

inline void SetBytes(PixChannel& c, const std::vector<unsigned char>& bytes)
{
    std::memcpy(c.GetBits(), bytes.data(), bytes.size());
}

// Random bytes where about `density` of them are non-zero; binary gives 0 or 255 only.
inline std::vector<unsigned char> RandomBytes(size_t count, double density, bool binary, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coin(0, 1);
    std::uniform_int_distribution<int> value(1, 255);
    std::vector<unsigned char> out(count);
    for (auto& b : out)
        b = coin(rng) < density ? (binary ? 255 : static_cast<unsigned char>(value(rng))) : 0;
    return out;
}

// Grow and shrink straight from their definition: the window x - r .. x + r, y - r .. y + r
// clipped to the channel; shrinking clears every pixel whose window the clipping cut.
inline std::vector<unsigned char> GrowModel(const std::vector<unsigned char>& in, int w, int h, int n)
{
    if (n == 0)
        return in;
    const int64_t r = n > 0 ? int64_t(n) : -int64_t(n);
    std::vector<unsigned char> out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int64_t y0 = std::max<int64_t>(y - r, 0), y1 = std::min<int64_t>(y + r, h - 1);
            const int64_t x0 = std::max<int64_t>(x - r, 0), x1 = std::min<int64_t>(x + r, w - 1);
            const bool clipped = y0 != y - r || y1 != y + r || x0 != x - r || x1 != x + r;
            if (n < 0 && clipped)
            {
                out[size_t(y) * w + x] = 0;
                continue;
            }
            int best = n > 0 ? 0 : 255;
            for (int64_t yy = y0; yy <= y1; ++yy)
                for (int64_t xx = x0; xx <= x1; ++xx)
                {
                    const int v = in[size_t(yy) * w + size_t(xx)];
                    best = n > 0 ? std::max(best, v) : std::min(best, v);
                }
            out[size_t(y) * w + x] = static_cast<unsigned char>(best);
        }
    return out;
}

// Binary dilation by counting the 255 bytes of each clipped window with 2-D prefix sums: an
// independent model that stays fast for any radius.
inline std::vector<unsigned char> BinaryDilateModel(const std::vector<unsigned char>& in, int w, int h,
                                                    int64_t r)
{
    std::vector<int64_t> sum(size_t(w + 1) * (h + 1), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sum[size_t(y + 1) * (w + 1) + x + 1] =
                (in[size_t(y) * w + x] ? 1 : 0) + sum[size_t(y) * (w + 1) + x + 1] +
                sum[size_t(y + 1) * (w + 1) + x] - sum[size_t(y) * (w + 1) + x];
    std::vector<unsigned char> out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int64_t y0 = std::max<int64_t>(y - r, 0), y1 = std::min<int64_t>(y + r, h - 1) + 1;
            const int64_t x0 = std::max<int64_t>(x - r, 0), x1 = std::min<int64_t>(x + r, w - 1) + 1;
            const int64_t count = sum[size_t(y1) * (w + 1) + x1] - sum[size_t(y0) * (w + 1) + x1] -
                                  sum[size_t(y1) * (w + 1) + x0] + sum[size_t(y0) * (w + 1) + x0];
            out[size_t(y) * w + x] = count ? 255 : 0;
        }
    return out;
}

// The blur kernel from its definition: 2r + 1 samples of the table of e^(-x^2/2) over
// -3.3 .. 3.3, and their sum.
inline std::vector<double> KernelModel(int r, double* sum)
{
    std::vector<double> k(size_t(2 * r + 1));
    *sum = 0;
    for (int i = 0; i <= 2 * r; ++i)
    {
        const int index = int(double(i) / double(2 * r + 1) * 1024);
        const double x = index * 6.6 * (1.0 / 1024) - 3.3;
        k[size_t(i)] = std::exp(-x * x / 2) * 0.15915494309189535;
        *sum += k[size_t(i)];
    }
    return k;
}

} // namespace chtest
