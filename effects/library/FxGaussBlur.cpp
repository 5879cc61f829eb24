#include "FxGaussBlur.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TFxGaussBlurDlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace
{
const int kNameId = 49530;
const int kRadiusId = 49921;

// Weight of the opaque pixels, then the weighted blue, green and red, in one vector so that each
// tap is one multiply and one add of four lanes. Single precision: four lanes fill one SSE
// register; the sums of at most 201 × 201 taps keep far more digits than an 8-bit level needs.
using Sums = float __attribute__((vector_size(16)));

// Windows whose opaque pixels weigh no more than this come out black.
const float kLeastWeight = 0.001f;
// Rounding in the sums may leave a flat colour a hair below its value; truncation must not turn
// that into the level below.
const float kRoundingGuard = 1e-3f;

using Lanes = int32_t __attribute__((vector_size(16)));

// Lanes blue, green, red, then weight: 1 for a pixel that is not fully transparent, else all 0.
// Branch-free: min(alpha, 1) is that weight, and multiplying by 1 or 0 keeps or clears exactly.
inline Sums Load(uint32_t pixel)
{
    const Lanes bytes =
        Lanes{int32_t(pixel), int32_t(pixel >> 8), int32_t(pixel >> 16), int32_t(pixel >> 24)} & 0xFF;
    Sums v = __builtin_convertvector(bytes, Sums);
    const Sums cap = {255.0f, 255.0f, 255.0f, 1.0f};
    v = v < cap ? v : cap;
    return v * v[3];
}

// The three levels of a window's sums in the pixel's low 24 bits; black when the opaque pixels
// weigh too little. Each lane rounds as a scalar sum * inverse + guard would, then truncates.
inline uint32_t Colour(const Sums& total)
{
    if (!(total[3] > kLeastWeight))
        return 0;
    const float inverse = 1.0f / total[3];
    Sums v = total * inverse + kRoundingGuard;
    const Sums top = {255.0f, 255.0f, 255.0f, 255.0f};
    v = v < top ? v : top;
#ifdef __SSE2__
    // Levels 0..255 survive both saturating packs; the weight lane lands in the top byte.
    __m128i levels = _mm_cvttps_epi32(__m128(v));
    levels = _mm_packs_epi32(levels, levels);
    levels = _mm_packus_epi16(levels, levels);
    return uint32_t(_mm_cvtsi128_si32(levels)) & 0x00FFFFFFu;
#else
    const Lanes levels = __builtin_convertvector(v, Lanes);
    return uint32_t(levels[2]) << 16 | uint32_t(levels[1]) << 8 | uint32_t(levels[0]);
#endif
}

#ifdef __SSE2__
// Colour of four pixels at once: one division for four weights, the same multiply, add and
// truncation per lane as Colour, the levels packed to four pixels. d keeps its alpha; where the
// mask is 0 the source's colour stays.
inline void WriteFour(const Sums* totals, const uint32_t* source, const unsigned char* mask, uint32_t* d)
{
    const __m128 t0 = __m128(totals[0]), t1 = __m128(totals[1]), t2 = __m128(totals[2]),
                 t3 = __m128(totals[3]);
    // The four weights side by side: the top lanes of t0..t3.
    const __m128 w01 = _mm_unpackhi_ps(t0, t1), w23 = _mm_unpackhi_ps(t2, t3);
    const __m128 weights = _mm_movehl_ps(w23, w01);
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), weights);
    const __m128 guard = _mm_set1_ps(kRoundingGuard), top = _mm_set1_ps(255.0f);
    auto levels = [&](__m128 t, __m128 k)
    { return _mm_cvttps_epi32(_mm_min_ps(_mm_add_ps(_mm_mul_ps(t, k), guard), top)); };
    const __m128i l0 = levels(t0, _mm_shuffle_ps(inverse, inverse, _MM_SHUFFLE(0, 0, 0, 0)));
    const __m128i l1 = levels(t1, _mm_shuffle_ps(inverse, inverse, _MM_SHUFFLE(1, 1, 1, 1)));
    const __m128i l2 = levels(t2, _mm_shuffle_ps(inverse, inverse, _MM_SHUFFLE(2, 2, 2, 2)));
    const __m128i l3 = levels(t3, _mm_shuffle_ps(inverse, inverse, _MM_SHUFFLE(3, 3, 3, 3)));
    __m128i colours = _mm_packus_epi16(_mm_packs_epi32(l0, l1), _mm_packs_epi32(l2, l3));
    const __m128i heavy = _mm_castps_si128(_mm_cmpgt_ps(weights, _mm_set1_ps(kLeastWeight)));
    const __m128i low = _mm_set1_epi32(0x00FFFFFF);
    colours = _mm_and_si128(colours, _mm_and_si128(heavy, low));
    if (mask)
    {
        uint32_t bytes;
        std::memcpy(&bytes, mask, 4);
        __m128i kept = _mm_cvtsi32_si128(int(bytes));
        kept = _mm_unpacklo_epi8(kept, _mm_setzero_si128());
        kept = _mm_unpacklo_epi16(kept, _mm_setzero_si128());
        kept = _mm_cmpeq_epi32(kept, _mm_setzero_si128());
        const __m128i old = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source)), low);
        colours = _mm_or_si128(_mm_andnot_si128(kept, colours), _mm_and_si128(kept, old));
    }
    const __m128i alpha = _mm_andnot_si128(low, _mm_loadu_si128(reinterpret_cast<const __m128i*>(d)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(alpha, colours));
}
#endif

// Load over n pixels; four at a time where SSE2 can widen their bytes together.
inline void LoadRow(const uint32_t* source, Sums* out, size_t n)
{
    size_t c = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128 cap = _mm_setr_ps(255.0f, 255.0f, 255.0f, 1.0f);
    auto one = [&](__m128i lanes, Sums* to)
    {
        __m128 v = _mm_min_ps(_mm_cvtepi32_ps(lanes), cap);
        v = _mm_mul_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
        _mm_storeu_ps(reinterpret_cast<float*>(to), v);
    };
    for (; c + 4 <= n; c += 4)
    {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + c));
        const __m128i low = _mm_unpacklo_epi8(pixels, zero), high = _mm_unpackhi_epi8(pixels, zero);
        one(_mm_unpacklo_epi16(low, zero), out + c);
        one(_mm_unpackhi_epi16(low, zero), out + c + 1);
        one(_mm_unpacklo_epi16(high, zero), out + c + 2);
        one(_mm_unpackhi_epi16(high, zero), out + c + 3);
    }
#endif
    for (; c < n; ++c)
        out[c] = Load(source[c]);
}
// The passes below work on V: one or more whole Sums side by side. Each lane still multiplies and
// adds the same numbers in the same order as one Sums would, so the width changes no byte.
template <class V> constexpr size_t kPixelsOf = sizeof(V) / sizeof(Sums);

// Through a reference: a wide vector passed by value would change the calling convention.
template <class V> __attribute__((always_inline)) inline void LoadWide(V& v, const Sums* p)
{
    std::memcpy(&v, p, sizeof(V));
}

template <class V> __attribute__((always_inline)) inline void StoreWide(Sums* p, const V& v)
{
    std::memcpy(p, &v, sizeof(V));
}

// Column sums over count rows for columns [c, span) in steps of eight V; returns the first column
// left over.
template <class V>
__attribute__((always_inline)) inline size_t VerticalSteps(const Sums* const* slots, const Sums* weights,
                                                           int count, Sums* columns, size_t c, size_t span)
{
    constexpr size_t P = kPixelsOf<V>;
    for (; c + 8 * P <= span; c += 8 * P)
    {
        V a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {}, a5 = {}, a6 = {}, a7 = {};
        for (int i = 0; i < count; ++i)
        {
            const Sums* slot = slots[i] + c;
            const V k = V{} + weights[i][0];
            V v;
            LoadWide(v, slot);
            a0 += k * v;
            LoadWide(v, slot + P);
            a1 += k * v;
            LoadWide(v, slot + 2 * P);
            a2 += k * v;
            LoadWide(v, slot + 3 * P);
            a3 += k * v;
            LoadWide(v, slot + 4 * P);
            a4 += k * v;
            LoadWide(v, slot + 5 * P);
            a5 += k * v;
            LoadWide(v, slot + 6 * P);
            a6 += k * v;
            LoadWide(v, slot + 7 * P);
            a7 += k * v;
        }
        Sums* out = columns + c;
        StoreWide(out, a0);
        StoreWide(out + P, a1);
        StoreWide(out + 2 * P, a2);
        StoreWide(out + 3 * P, a3);
        StoreWide(out + 4 * P, a4);
        StoreWide(out + 5 * P, a5);
        StoreWide(out + 6 * P, a6);
        StoreWide(out + 7 * P, a7);
    }
    return c;
}

// Window sums of n pixels whose windows lie inside the picture, in steps of four V; col points at
// the first pixel's first column. Returns the number of pixels done.
template <class V>
__attribute__((always_inline)) inline size_t HorizontalSteps(const Sums* col, const Sums* kernel, int taps,
                                                             Sums* totals, size_t n)
{
    constexpr size_t P = kPixelsOf<V>;
    size_t x = 0;
    for (; x + 4 * P <= n; x += 4 * P)
    {
        V t0 = {}, t1 = {}, t2 = {}, t3 = {};
        const Sums* c = col + x;
        for (int j = 0; j < taps; ++j)
        {
            const V k = V{} + kernel[j][0];
            V v;
            LoadWide(v, c + j);
            t0 += k * v;
            LoadWide(v, c + j + P);
            t1 += k * v;
            LoadWide(v, c + j + 2 * P);
            t2 += k * v;
            LoadWide(v, c + j + 3 * P);
            t3 += k * v;
        }
        StoreWide(totals + x, t0);
        StoreWide(totals + x + P, t1);
        StoreWide(totals + x + 2 * P, t2);
        StoreWide(totals + x + 3 * P, t3);
    }
    return x;
}

// Both passes of one row, at the width a processor offers: two Sums per register with AVX.
struct Passes
{
    size_t (*vertical)(const Sums* const*, const Sums*, int, Sums*, size_t, size_t);
    size_t (*horizontal)(const Sums*, const Sums*, int, Sums*, size_t);
};

size_t VerticalNarrow(const Sums* const* slots, const Sums* weights, int count, Sums* columns, size_t c,
                      size_t span)
{
    return VerticalSteps<Sums>(slots, weights, count, columns, c, span);
}

size_t HorizontalNarrow(const Sums* col, const Sums* kernel, int taps, Sums* totals, size_t n)
{
    return HorizontalSteps<Sums>(col, kernel, taps, totals, n);
}

#if defined(__x86_64__) || defined(__i386__)
using Pair = float __attribute__((vector_size(32)));

__attribute__((target("avx"))) size_t VerticalWide(const Sums* const* slots, const Sums* weights, int count,
                                                   Sums* columns, size_t c, size_t span)
{
    return VerticalSteps<Pair>(slots, weights, count, columns, c, span);
}

__attribute__((target("avx"))) size_t HorizontalWide(const Sums* col, const Sums* kernel, int taps,
                                                     Sums* totals, size_t n)
{
    return HorizontalSteps<Pair>(col, kernel, taps, totals, n);
}
#endif

Passes ChoosePasses()
{
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx"))
        return {VerticalWide, HorizontalWide};
#endif
    return {VerticalNarrow, HorizontalNarrow};
}

// Whole radii in the descriptor table.
const EffectParam kParams[] = {
    EffectParam::Float<&FxGaussBlur::Sigma>("Sigma", 0.0f, FxGaussBlur::kMaxSigma, 2.0f)
        .Neutral(0)
        .Label(kRadiusId),
};
const EffectInfo kInfo{kEffectIdGaussBlur, "GaussBlur", 12000, kNameId, kParams};
} // namespace

Effect* FxGaussBlur::Create()
{
    return new (std::nothrow) FxGaussBlur();
}

int FxGaussBlur::RadiusOf(float sigma)
{
    // Not a number blurs nothing.
    if (!(sigma > 0.0f))
        return 0;
    return int(std::min(sigma, kMaxSigma) + 0.001f);
}

std::vector<double> FxGaussBlur::Kernel(int radius)
{
    // Each of the n equal parts of -3.3 .. +3.3 standard deviations sampled at its middle, so that
    // the kernel is symmetric and a blur moves nothing. A radius of 0 leaves one weight: a pixel
    // keeps its colour.
    const int n = 2 * radius + 1;
    std::vector<double> kernel(static_cast<size_t>(n));
    const double scale = 1.0 / (2.0 * M_PI);
    for (int j = 0; j < n; ++j)
    {
        const double x = double(j - radius) * 6.6 / double(n);
        kernel[size_t(j)] = std::exp(-x * x / 2.0) * scale;
    }
    return kernel;
}

const EffectInfo* FxGaussBlur::GetInfo() const
{
    return &kInfo;
}

std::pair<int, int> FxGaussBlur::GetMargin(const GPoint*)
{
    const int n = RadiusOf(Sigma) + 1;
    return {n, n};
}

InternEffectPanel* FxGaussBlur::CreatePanel()
{
    return new (std::nothrow) TFxGaussBlurDlg(this);
}

int FxGaussBlur::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                        const PixChannel* mask)
{
    // Read once: the panel may change the member while a preview renders.
    const int r = RadiusOf(Sigma);
    const int width = destination.GetWidth();
    const int height = destination.GetHeight();
    const GRect area(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width),
                     std::min(rect.bottom, height));
    if (area.left >= area.right || area.top >= area.bottom)
        return kEffectDone;
    BeginRowProgress(area);

    const std::vector<double> weights = Kernel(r);
    const int taps = 2 * r + 1;
    // Each weight in all four lanes, so that a tap is one multiply and one add without a shuffle.
    std::vector<Sums> kernel(static_cast<size_t>(taps));
    for (int j = 0; j < taps; ++j)
        kernel[size_t(j)] = Sums{} + float(weights[size_t(j)]);
    // Every column a pixel of the rectangle reaches; the sums of a column over the window's rows
    // are the same whichever rectangle asks for them, so tiles give the bytes of a whole render.
    const int first = std::max(area.left - r, 0);
    const int last = std::min(area.right - 1 + r, width - 1);
    const size_t span = size_t(last - first + 1);
    // The source rows of the window, loaded once each; row i lives in slot i % taps.
    std::vector<Sums> rows(span * size_t(taps));
    std::vector<Sums> columns(span);
    int loaded = std::max(area.top - r, 0); // the next row to load
    std::vector<const Sums*> rowSlots(static_cast<size_t>(taps));
    std::vector<Sums> totals(size_t(area.right - area.left));
    static const Passes passes = ChoosePasses();

    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    for (int y = area.top; y < area.bottom; ++y)
    {
        if (!ProgressStep(unsigned(y - area.top)))
            return kEffectCancelled;
        const int y0 = std::max(y - r, 0), y1 = std::min(y + r, height - 1);
        for (; loaded <= y1; ++loaded)
        {
            Sums* slot = rows.data() + size_t(loaded % taps) * span;
            LoadRow(s + size_t(loaded) * size_t(width) + first, slot, span);
        }

        // Column sums over the window's rows, eight columns at a time so that independent sums
        // hide the latency of each addition; every column adds its rows in the same order.
        const int count = y1 - y0 + 1;
        for (int i = y0; i <= y1; ++i)
            rowSlots[size_t(i - y0)] = rows.data() + size_t(i % taps) * span;
        const Sums* rowWeights = kernel.data() + (y0 - (y - r));
        const Sums* const* slots = rowSlots.data();
        size_t c = passes.vertical(slots, rowWeights, count, columns.data(), 0, span);
        c = VerticalNarrow(slots, rowWeights, count, columns.data(), c, span);
        for (; c < span; ++c)
        {
            Sums a = {};
            for (int i = 0; i < count; ++i)
                a += rowWeights[i] * slots[i][c];
            columns[c] = a;
        }

        const size_t row = size_t(y) * size_t(width);
        auto write = [&](int x, const Sums& total)
        {
            const size_t i = row + size_t(x);
            const uint32_t colour = !m || m[i] ? Colour(total) : s[i];
            d[i] = (d[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
        };
        // The pixels whose windows lie inside the picture, [inside, beyond), in the wide passes;
        // the rest renormalise their windows one by one.
        const int inside = std::max(area.left, r);
        const int beyond = std::max(std::min(area.right, width - r), inside);
        size_t done = 0;
        if (beyond > inside)
        {
            const Sums* col = columns.data() + (inside - r - first);
            const size_t n = size_t(beyond - inside);
            done = passes.horizontal(col, kernel.data(), taps, totals.data(), n);
            done += HorizontalNarrow(col + done, kernel.data(), taps, totals.data() + done, n - done);
        }
        for (int x = area.left; x < area.right; ++x)
        {
            if (x >= inside && x < inside + int(done))
            {
#ifdef __SSE2__
                if (x + 4 <= inside + int(done))
                {
                    const size_t i = row + size_t(x);
                    WriteFour(totals.data() + (x - inside), s + i, m ? m + i : nullptr, d + i);
                    x += 3;
                    continue;
                }
#endif
                write(x, totals[size_t(x - inside)]);
                continue;
            }
            const int c0 = std::max(x - r, 0), c1 = std::min(x + r, width - 1);
            const Sums* k = kernel.data() + (c0 - (x - r));
            const Sums* col = columns.data() + (c0 - first);
            Sums total = {};
            for (int j = 0; j <= c1 - c0; ++j)
                total += k[j] * col[j];
            write(x, total);
        }
    }
    return kEffectDone;
}
