#include "Resample.h"

#include "GProgressListener.h"

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The float arithmetic below is binding to the last bit (scaled pictures must come out the same
// on every machine): the file is compiled without contraction of multiply-adds, and the loops are
// specialised per channel count and mode so that no branch on either sits inside them.

namespace
{

template <int C> void CopyRow(const uint8_t* s, float* dst, int n)
{
    for (int i = 0; i < n * C; ++i)
        dst[i] = s[i];
}

template <int C> void GrowNearest(const uint8_t* s, float* dst, int n, int m)
{
    const double scale = static_cast<double>(m) / n;
    for (int i = 0; i < n; ++i, dst += C)
    {
        int k = static_cast<int>(i * scale);
        k = k < m - 1 ? k : m - 1;
#pragma GCC unroll 4
        for (int ch = 0; ch < C; ++ch)
            dst[ch] = s[k * C + ch];
    }
}

template <int C> void GrowLinear(const uint8_t* s, float* dst, int n, int m)
{
    const double scale = static_cast<double>(m) / n;
    for (int i = 0; i < n; ++i, dst += C)
    {
        const double position = i * scale;
        const int k = static_cast<int>(position);
        const float f = static_cast<float>(position - k);
        const uint8_t* p = s + k * C;
        if (k < m - 1)
        {
#pragma GCC unroll 4
            for (int ch = 0; ch < C; ++ch)
                dst[ch] = static_cast<float>(p[ch]) + f * static_cast<float>(p[C + ch] - p[ch]);
        }
        else
        {
            // Past the last pair: the last sample (k is held there should rounding ever overshoot).
            const uint8_t* last = s + (m - 1) * C;
#pragma GCC unroll 4
            for (int ch = 0; ch < C; ++ch)
                dst[ch] = last[ch];
        }
    }
}

template <int C> void GrowCubic(const uint8_t* s, float* dst, int n, int m)
{
    const double scale = static_cast<double>(m) / n;
    for (int i = 0; i < n; ++i, dst += C)
    {
        const double position = i * scale;
        int k = static_cast<int>(position);
        k = k < m - 1 ? k : m - 1;
        const float f = static_cast<float>(position - k);
        const float f2 = f * f;
        const float f3 = f2 * f;
        const uint8_t* q0 = s + k * C;
        const uint8_t* qm = k > 0 ? q0 - C : q0;
        const uint8_t* q1 = k < m - 1 ? q0 + C : q0;
        const uint8_t* q2 = k < m - 2 ? q0 + 2 * C : q0; // the centre sample, not q1
#pragma GCC unroll 4
        for (int ch = 0; ch < C; ++ch)
        {
            const float pm = qm[ch], p0 = q0[ch], p1 = q1[ch], p2 = q2[ch];
            dst[ch] = 0.5f * (2.0f * p0 + (p1 - pm) * f + (2.0f * pm - 5.0f * p0 + 4.0f * p1 - p2) * f2 +
                              (3.0f * p0 - pm - 3.0f * p1 + p2) * f3);
        }
    }
}

// Area average: destination pixel i covers the source interval [i * ratio, (i + 1) * ratio); the
// pixels cut by its ends count by their covered fraction. The partly covered pixel at the end
// of one interval is split: its covered part goes into this pixel, the rest (the carry) starts
// the next.
template <int C> void ShrinkRow(const uint8_t* s, float* dst, int n, int m)
{
    const float ratio = static_cast<float>(m) / static_cast<float>(n);
    const float inv = 1.0f / ratio;
    float carry[C];
#pragma GCC unroll 4
    for (int ch = 0; ch < C; ++ch)
        carry[ch] = s[ch];
    int p = 1;
    double pos = -1.0;
    int posWhole = -1; // truncation of pos, carried over from the previous end
    for (int i = 0; i < n; ++i, dst += C)
    {
        const double end = pos + ratio;
        const int endWhole = static_cast<int>(end);
        int whole = endWhole - posWhole - 1;
        // Never past the last source pixel, however the float ratio rounds.
        if (whole > m - p)
            whole = m - p;
        float sum[C] = {};
        const uint8_t* q = s + p * C;
        for (int w = 0; w < whole; ++w, q += C)
        {
#pragma GCC unroll 4
            for (int ch = 0; ch < C; ++ch)
                sum[ch] += q[ch];
        }
        p += whole > 0 ? whole : 0;
        const float frac = static_cast<float>(end - endWhole);
        if (p > m - 1)
            p = m - 1;
        q = s + p * C;
#pragma GCC unroll 4
        for (int ch = 0; ch < C; ++ch)
        {
            const float sp = q[ch];
            dst[ch] = (carry[ch] + sum[ch] + frac * sp) * inv;
            carry[ch] = sp - frac * sp;
        }
        ++p;
        pos = end;
        posWhole = endWhole;
    }
}

// The bookkeeping of ShrinkRow depends on the widths only: for a whole image it is worked out
// once, and each row then only adds its pixels up. Destination pixel i sums `whole` source pixels
// from `first` on and takes `frac` of pixel `last`.
struct ShrinkStep
{
    int first;
    int whole;
    int last;
    float frac;
};

// The steps of ShrinkRow from n source pixels to m, to the bit as it goes.
void PlanShrink(ShrinkStep* plan, int n, int m)
{
    const float ratio = static_cast<float>(m) / static_cast<float>(n);
    int p = 1;
    double pos = -1.0;
    int posWhole = -1;
    for (int i = 0; i < n; ++i)
    {
        const double end = pos + ratio;
        const int endWhole = static_cast<int>(end);
        int whole = endWhole - posWhole - 1;
        if (whole > m - p)
            whole = m - p;
        plan[i].first = p;
        plan[i].whole = whole > 0 ? whole : 0;
        p += plan[i].whole;
        plan[i].frac = static_cast<float>(end - endWhole);
        if (p > m - 1)
            p = m - 1;
        plan[i].last = p;
        ++p;
        pos = end;
        posWhole = endWhole;
    }
}

// ShrinkRow along a plan: the same operations on every channel in the same order.
template <int C> void ShrinkPlanned(const uint8_t* s, float* dst, int n, int m, const ShrinkStep* plan)
{
    const float ratio = static_cast<float>(m) / static_cast<float>(n);
    const float inv = 1.0f / ratio;
    float carry[C];
#pragma GCC unroll 4
    for (int ch = 0; ch < C; ++ch)
        carry[ch] = s[ch];
    for (int i = 0; i < n; ++i, dst += C)
    {
        const ShrinkStep& step = plan[i];
        float sum[C] = {};
        const uint8_t* q = s + step.first * C;
        for (int w = 0; w < step.whole; ++w, q += C)
        {
#pragma GCC unroll 4
            for (int ch = 0; ch < C; ++ch)
                sum[ch] += q[ch];
        }
        q = s + step.last * C;
#pragma GCC unroll 4
        for (int ch = 0; ch < C; ++ch)
        {
            const float sp = q[ch];
            dst[ch] = (carry[ch] + sum[ch] + step.frac * sp) * inv;
            carry[ch] = sp - step.frac * sp;
        }
    }
}

#if defined(__SSE2__)
// A pixel of four channels as one vector of floats.
inline __m128 LoadPixel(const uint8_t* q)
{
    int32_t bits;
    std::memcpy(&bits, q, sizeof bits);
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(bits);
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}

// Four channels, one vector: each lane does the operations of the loop above in the same order.
template <> void ShrinkPlanned<4>(const uint8_t* s, float* dst, int n, int m, const ShrinkStep* plan)
{
    const float ratio = static_cast<float>(m) / static_cast<float>(n);
    const __m128 inv = _mm_set1_ps(1.0f / ratio);
    __m128 carry = LoadPixel(s);
    for (int i = 0; i < n; ++i, dst += 4)
    {
        const ShrinkStep& step = plan[i];
        __m128 sum = _mm_setzero_ps();
        const uint8_t* q = s + step.first * 4;
        for (int w = 0; w < step.whole; ++w, q += 4)
            sum = _mm_add_ps(sum, LoadPixel(q));
        const __m128 sp = LoadPixel(s + step.last * 4);
        const __m128 part = _mm_mul_ps(_mm_set1_ps(step.frac), sp);
        _mm_storeu_ps(dst, _mm_mul_ps(_mm_add_ps(_mm_add_ps(carry, sum), part), inv));
        carry = _mm_sub_ps(sp, part);
    }
}
#endif

void ShrinkPlannedRow(const uint8_t* src, float* dst, int n, int m, int c, const ShrinkStep* plan)
{
    switch (c)
    {
    case 1:
        ShrinkPlanned<1>(src, dst, n, m, plan);
        break;
    case 2:
        ShrinkPlanned<2>(src, dst, n, m, plan);
        break;
    case 3:
        ShrinkPlanned<3>(src, dst, n, m, plan);
        break;
    default:
        ShrinkPlanned<4>(src, dst, n, m, plan);
        break;
    }
}

template <int C> void ResampleRowC(const uint8_t* src, float* dst, int n, int m, int mode)
{
    if (n == m)
        CopyRow<C>(src, dst, n);
    else if (n < m)
        ShrinkRow<C>(src, dst, n, m);
    else if (mode == 0)
        GrowNearest<C>(src, dst, n, m);
    else if (mode == 1)
        GrowLinear<C>(src, dst, n, m);
    else if (mode == 2)
        GrowCubic<C>(src, dst, n, m);
    // Any other mode writes nothing.
}

struct FreeDeleter
{
    void operator()(float* p) const { std::free(p); }
};
using FloatBlock = std::unique_ptr<float[], FreeDeleter>;

FloatBlock AllocZeroed(size_t count)
{
    return FloatBlock(static_cast<float*>(std::calloc(count, sizeof(float))));
}

// Keeps the horizontally resampled versions of the last four source rows that were asked for,
// so that consecutive destination rows resample each source row only once. Rows asked for since
// the last Release stay put (up to four: the rows of one cubic destination row).
class RowCache
{
  public:
    // With a plan, the rows are shrunk along it.
    RowCache(float* buffers, const uint8_t* src, int srcWidth, int dstWidth, int channels, int mode,
             const ShrinkStep* plan)
        : m_src(src), m_srcStride(static_cast<size_t>(srcWidth) * channels), m_srcWidth(srcWidth),
          m_dstWidth(dstWidth), m_channels(channels), m_mode(mode), m_plan(plan)
    {
        for (int i = 0; i < kSlots; ++i)
            m_slot[i] = buffers + static_cast<size_t>(i) * dstWidth * channels;
    }

    const float* Get(int row)
    {
        int use = -1;
        for (int i = 0; i < kSlots; ++i)
            if (m_tag[i] == row)
                use = i;
        if (use < 0)
        {
            for (int i = 0; i < kSlots; ++i)
                if (!(m_held & 1u << i) && (use < 0 || m_stamp[i] < m_stamp[use]))
                    use = i;
            const uint8_t* source = m_src + static_cast<size_t>(row) * m_srcStride;
            if (m_plan)
                ShrinkPlannedRow(source, m_slot[use], m_dstWidth, m_srcWidth, m_channels, m_plan);
            else
                ResampleRow(source, m_slot[use], m_dstWidth, m_srcWidth, m_channels, m_mode);
            m_tag[use] = row;
        }
        m_stamp[use] = ++m_clock;
        m_held |= 1u << use;
        return m_slot[use];
    }

    void Release() { m_held = 0; }

  private:
    static constexpr int kSlots = 4;
    const uint8_t* m_src;
    size_t m_srcStride;
    int m_srcWidth, m_dstWidth, m_channels, m_mode;
    const ShrinkStep* m_plan;
    float* m_slot[kSlots];
    int m_tag[kSlots] = {-1, -1, -1, -1};
    unsigned m_stamp[kSlots] = {};
    unsigned m_clock = 0;
    unsigned m_held = 0;
};

// Vertical kernels over one row of floats. The accumulator never overlaps a source row, which
// __restrict states; the blocks of four let the compiler vectorise them (element by element, so
// the results are those of the plain loops).
template <class Op> inline void InBlocks(size_t n, Op op)
{
    size_t x = 0;
    for (; x + 4 <= n; x += 4)
    {
        op(x);
        op(x + 1);
        op(x + 2);
        op(x + 3);
    }
    for (; x < n; ++x)
        op(x);
}

void Scale(float* __restrict a, const float* __restrict r, float k, size_t n)
{
    InBlocks(n, [=](size_t x) { a[x] = k * r[x]; });
}

void Add(float* __restrict a, const float* __restrict r, size_t n)
{
    InBlocks(n, [=](size_t x) { a[x] += r[x]; });
}

void AddScaledThenScale(float* __restrict a, const float* __restrict r, float frac, float inv, size_t n)
{
    InBlocks(n, [=](size_t x) { a[x] = (a[x] + frac * r[x]) * inv; });
}

void Lerp(float* __restrict a, const float* __restrict r0, const float* __restrict r1, float f, size_t n)
{
    InBlocks(n, [=](size_t x) { a[x] = r0[x] + f * (r1[x] - r0[x]); });
}

void Cubic(float* __restrict a, const float* __restrict r0, const float* __restrict r1,
           const float* __restrict r2, const float* __restrict r3, const float w[4], size_t n)
{
    const float w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3];
    InBlocks(n, [=](size_t x) { a[x] = w0 * r0[x] + w1 * r1[x] + w2 * r2[x] + w3 * r3[x]; });
}

void ToBytes(const float* row, uint8_t* out, size_t count)
{
    size_t x = 0;
#if defined(__SSE2__)
    // The same bytes as the loop below, sixteen at a time: the clamps keep NaN out as it does,
    // and rounding half up is the truncation plus one where the fraction, exact in floats, is at
    // least a half.
    const __m128 top = _mm_set1_ps(255.0f);
    const __m128 zero = _mm_setzero_ps();
    const __m128 half = _mm_set1_ps(0.5f);
    const auto round4 = [&](const float* r)
    {
        const __m128 v = _mm_max_ps(_mm_min_ps(top, _mm_loadu_ps(r)), zero);
        const __m128i whole = _mm_cvttps_epi32(v);
        const __m128 up = _mm_cmpge_ps(_mm_sub_ps(v, _mm_cvtepi32_ps(whole)), half);
        return _mm_sub_epi32(whole, _mm_castps_si128(up));
    };
    for (; x + 16 <= count; x += 16)
    {
        const __m128i low = _mm_packs_epi32(round4(row + x), round4(row + x + 4));
        const __m128i high = _mm_packs_epi32(round4(row + x + 8), round4(row + x + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
#endif
    for (; x < count; ++x)
    {
        float v = row[x];
        v = v > 255.0f ? 255.0f : v;
        v = v >= 0.0f ? v : 0.0f; // also NaN
        out[x] = static_cast<uint8_t>(static_cast<int>(v + 0.5));
    }
}

} // namespace

void ResampleRow(const uint8_t* src, float* dst, int n, int m, int c, int mode)
{
    if (!dst || n <= 0 || c < 1 || c > 4)
        return;
    if (!src || m <= 0)
    {
        // Nothing to sample from: a defined, empty row.
        std::memset(dst, 0, static_cast<size_t>(n) * c * sizeof(float));
        return;
    }
    switch (c)
    {
    case 1:
        ResampleRowC<1>(src, dst, n, m, mode);
        break;
    case 2:
        ResampleRowC<2>(src, dst, n, m, mode);
        break;
    case 3:
        ResampleRowC<3>(src, dst, n, m, mode);
        break;
    default:
        ResampleRowC<4>(src, dst, n, m, mode);
        break;
    }
}

bool ResampleImage(const uint8_t* src, uint8_t* dst, int dw, int dh, int sw, int sh, int c, int mode,
                   GProgressListener* listener)
{
    const bool valid = src && dst && dw > 0 && dh > 0 && sw > 0 && sh > 0 && c >= 1 && c <= 4 && mode >= 0 &&
                       mode <= 2 && static_cast<long long>(sw) * c <= INT_MAX &&
                       static_cast<long long>(dw) * c <= INT_MAX;
    const size_t rowFloats = valid ? static_cast<size_t>(dw) * c : 0;
    FloatBlock acc = valid ? AllocZeroed(rowFloats) : nullptr;
    FloatBlock buffers = valid ? AllocZeroed(rowFloats * 4) : nullptr;
    if (!acc || !buffers)
    {
        if (listener)
            listener->progressEnd();
        return false;
    }
    if (listener)
        listener->progressBegin(dh);

    // Without the memory for the plan, each row works its steps out as it goes.
    std::unique_ptr<ShrinkStep[]> plan(dw < sw ? new (std::nothrow) ShrinkStep[dw] : nullptr);
    if (plan)
        PlanShrink(plan.get(), dw, sw);
    RowCache cache(buffers.get(), src, sw, dw, c, mode, plan.get());
    float* a = acc.get();
    const double v = static_cast<double>(sh) / dh;
    const float invV = static_cast<float>(1.0 / v);

    for (int i = 0; i < dh; ++i)
    {
        cache.Release();
        const double position = i * v;
        int k = static_cast<int>(position);
        k = k < sh - 1 ? k : sh - 1;
        const float f = static_cast<float>(position - k);
        const float* out = a;

        if (dh == sh)
        {
            out = cache.Get(i);
        }
        else if (dh > sh)
        {
            if (mode == 0 || (mode == 1 && k == sh - 1))
            {
                out = cache.Get(k);
            }
            else if (mode == 1)
            {
                const float* r0 = cache.Get(k);
                const float* r1 = cache.Get(k + 1);
                Lerp(a, r0, r1, f, rowFloats);
            }
            else
            {
                const float f2 = f * f;
                const float f3 = f2 * f;
                const float w[4] = {0.5f * (-f3 + 2.0f * f2 - f), 0.5f * (3.0f * f3 - 5.0f * f2 + 2.0f),
                                    0.5f * (-3.0f * f3 + 4.0f * f2 + f), 0.5f * (f3 - f2)};
                const float* r0 = cache.Get(k > 0 ? k - 1 : 0);
                const float* r1 = cache.Get(k);
                const float* r2 = cache.Get(k + 1 < sh ? k + 1 : k);
                const float* r3 = cache.Get(k + 2 < sh ? k + 2 : k);
                Cubic(a, r0, r1, r2, r3, w, rowFloats);
            }
        }
        else
        {
            // Area average over the source rows from i * v to (i + 1) * v. Rows are added one by
            // one, so only the last one needs to stay in the cache for the next destination row.
            const double endPos = (i + 1) * v;
            const int e = static_cast<int>(endPos);
            const float frac = static_cast<float>(endPos - e);
            const float keep = 1.0f - f;
            const float* r = cache.Get(k);
            Scale(a, r, keep, rowFloats);
            for (int j = k + 1; j < e && j < sh; ++j)
            {
                cache.Release();
                r = cache.Get(j);
                Add(a, r, rowFloats);
            }
            // Past the last row, the last row read stands in for row e.
            cache.Release();
            if (e < sh)
                r = cache.Get(e);
            AddScaledThenScale(a, r, frac, invV, rowFloats);
        }

        ToBytes(out, dst + static_cast<size_t>(i) * rowFloats, rowFloats);
        if (listener)
            listener->progressStep(i);
    }

    if (listener)
        listener->progressEnd();
    return true;
}
