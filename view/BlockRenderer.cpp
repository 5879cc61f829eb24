#include "BlockRenderer.h"

#include "BoxDivisor.h"
#include "Layer.h"
#include "OverlayObject.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelBlend.h"
#include "Selection.h"

#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

constexpr int64_t kOne = 0x10000;
// A screen pixel averages at most this many source columns (and rows), whatever the zoom.
constexpr int kMaxBoxSpan = 6;

// The columns (or rows) of a layer of the given size that the span [from, from + step) covers, with
// their weights in 1/256 of a pixel; columns whose share rounds to nothing are left out.
struct BoxSpan
{
    int first = 0;
    int count = 0;
    uint32_t weights[kMaxBoxSpan] = {};
    uint32_t total = 0;
};

BoxSpan MakeSpan(int64_t from, int64_t step, int size)
{
    BoxSpan span;
    const int64_t to = from + step;
    const int64_t firstCell = std::max<int64_t>(0, from >> 16);
    const int64_t lastCell = std::min<int64_t>((to - 1) >> 16, size - 1);
    if (lastCell < firstCell)
        return span;
    const int64_t end = std::min<int64_t>(lastCell, firstCell + kMaxBoxSpan - 1);
    for (int64_t c = firstCell; c <= end; ++c)
    {
        const int64_t covered = std::min(to, (c + 1) << 16) - std::max(from, c << 16);
        const uint32_t weight = covered > 0 ? uint32_t(covered >> 8) : 0;
        if (weight == 0)
        {
            if (span.count == 0)
                continue;
            break;
        }
        if (span.count == 0)
            span.first = int(c);
        span.weights[span.count++] = weight;
        span.total += weight;
    }
    return span;
}

// sums[4 * c + k] = the sum over the rows of channel k of row[c] times the row's weight (at most 256). Byte k
// of a pixel is its channel k, so the product of a byte and a weight fits 16 bits.
void SumWeightedRows(uint32_t* sums, const uint32_t* const* rows, const uint32_t* weights, int rowCount,
                     int count)
{
    const size_t byteCount = size_t(count) * 4;
    size_t i = 0;
#if defined(__SSE2__)
    // Rows go in pairs: their bytes interleaved as 16-bit lanes, one multiply-add weighs both and sums them
    // in 32 bits (255 * 256 * 2 fits the signed lanes). An odd last row pairs with zeros.
    const __m128i zero = _mm_setzero_si128();
    __m128i pairWeights[kMaxBoxSpan / 2];
    for (int j = 0; j < rowCount; j += 2)
    {
        const uint32_t second = j + 1 < rowCount ? weights[j + 1] : 0;
        pairWeights[j / 2] = _mm_set1_epi32(int(weights[j] | second << 16));
    }
    for (; i + 16 <= byteCount; i += 16)
    {
        __m128i parts[4] = {zero, zero, zero, zero};
        for (int j = 0; j < rowCount; j += 2)
        {
            const __m128i a = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(reinterpret_cast<const unsigned char*>(rows[j]) + i));
            const __m128i b = j + 1 < rowCount ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                     reinterpret_cast<const unsigned char*>(rows[j + 1]) + i))
                                               : zero;
            const __m128i factor = pairWeights[j / 2];
            const __m128i aLow = _mm_unpacklo_epi8(a, zero), bLow = _mm_unpacklo_epi8(b, zero);
            const __m128i aHigh = _mm_unpackhi_epi8(a, zero), bHigh = _mm_unpackhi_epi8(b, zero);
            parts[0] = _mm_add_epi32(parts[0], _mm_madd_epi16(_mm_unpacklo_epi16(aLow, bLow), factor));
            parts[1] = _mm_add_epi32(parts[1], _mm_madd_epi16(_mm_unpackhi_epi16(aLow, bLow), factor));
            parts[2] = _mm_add_epi32(parts[2], _mm_madd_epi16(_mm_unpacklo_epi16(aHigh, bHigh), factor));
            parts[3] = _mm_add_epi32(parts[3], _mm_madd_epi16(_mm_unpackhi_epi16(aHigh, bHigh), factor));
        }
        auto* out = reinterpret_cast<__m128i*>(sums + i);
        for (int k = 0; k < 4; ++k)
            _mm_storeu_si128(out + k, parts[k]);
    }
#endif
    for (; i < byteCount; ++i)
    {
        uint32_t sum = 0;
        for (int j = 0; j < rowCount; ++j)
            sum += reinterpret_cast<const unsigned char*>(rows[j])[i] * weights[j];
        sums[i] = sum;
    }
}

// The pixel of four channel sums over the same total.
inline uint32_t Average(const uint32_t* sum, const BoxDivisor& divisor)
{
    return divisor.Divide(sum[3]) << 24 | divisor.Divide(sum[2]) << 16 | divisor.Divide(sum[1]) << 8 |
           divisor.Divide(sum[0]);
}

// The screen pixels of one block row from the column sums (spans' first columns relative to sums): each one
// weighs its columns' sums and divides by its total. Pixels with no alpha at all are not drawn, and leave
// the block as it is; nor are those to skip (when given).
void AverageColumns(uint32_t* averages, uint8_t* drawn, const uint32_t* sums, const BoxSpan* spans,
                    const uint8_t* totalIndex, const BoxDivisor* divisors, const uint8_t* skip, int count)
{
    for (int x = 0; x < count; ++x)
    {
        const BoxSpan& columns = spans[x];
        drawn[x] = false;
        if (columns.count == 0 || (skip && skip[x]))
            continue;
        const uint32_t* column = sums + size_t(columns.first) * 4;
        alignas(16) uint32_t sum[4] = {};
#if defined(__SSE2__)
        // A column's sums stay below 2^19 and its weight at most 256: the products are made of 16-bit
        // halves, the high half's product fitting 16 bits.
        __m128i total4 = _mm_setzero_si128();
        for (int i = 0; i < columns.count; ++i)
        {
            const __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + 4 * i));
            const __m128i weight = _mm_set1_epi16(short(columns.weights[i]));
            total4 = _mm_add_epi32(total4, _mm_add_epi32(_mm_mullo_epi16(value, weight),
                                                         _mm_slli_epi32(_mm_mulhi_epu16(value, weight), 16)));
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(sum), total4);
#else
        for (int i = 0; i < columns.count; ++i)
            for (int k = 0; k < 4; ++k)
                sum[k] += column[4 * i + k] * columns.weights[i];
#endif
        drawn[x] = sum[3] != 0;
        averages[x] = Average(sum, divisors[totalIndex[x]]);
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
#define BOX_FILTER_AVX2 1
#include <immintrin.h>

// SumWeightedRows eight pixels at a time. The in-lane unpacks leave pixels i and i + 4 in one register: the
// halves are put back in order when stored.
__attribute__((target("avx2"))) void SumWeightedRowsAvx2(uint32_t* sums, const uint32_t* const* rows,
                                                         const uint32_t* weights, int rowCount, int count)
{
    const size_t byteCount = size_t(count) * 4;
    size_t i = 0;
    const __m256i zero = _mm256_setzero_si256();
    __m256i pairWeights[kMaxBoxSpan / 2];
    for (int j = 0; j < rowCount; j += 2)
    {
        const uint32_t second = j + 1 < rowCount ? weights[j + 1] : 0;
        pairWeights[j / 2] = _mm256_set1_epi32(int(weights[j] | second << 16));
    }
    for (; i + 32 <= byteCount; i += 32)
    {
        __m256i parts[4] = {zero, zero, zero, zero};
        for (int j = 0; j < rowCount; j += 2)
        {
            const __m256i a = _mm256_loadu_si256(
                reinterpret_cast<const __m256i*>(reinterpret_cast<const unsigned char*>(rows[j]) + i));
            const __m256i b = j + 1 < rowCount ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                                     reinterpret_cast<const unsigned char*>(rows[j + 1]) + i))
                                               : zero;
            const __m256i factor = pairWeights[j / 2];
            const __m256i aLow = _mm256_unpacklo_epi8(a, zero), bLow = _mm256_unpacklo_epi8(b, zero);
            const __m256i aHigh = _mm256_unpackhi_epi8(a, zero), bHigh = _mm256_unpackhi_epi8(b, zero);
            parts[0] =
                _mm256_add_epi32(parts[0], _mm256_madd_epi16(_mm256_unpacklo_epi16(aLow, bLow), factor));
            parts[1] =
                _mm256_add_epi32(parts[1], _mm256_madd_epi16(_mm256_unpackhi_epi16(aLow, bLow), factor));
            parts[2] =
                _mm256_add_epi32(parts[2], _mm256_madd_epi16(_mm256_unpacklo_epi16(aHigh, bHigh), factor));
            parts[3] =
                _mm256_add_epi32(parts[3], _mm256_madd_epi16(_mm256_unpackhi_epi16(aHigh, bHigh), factor));
        }
        auto* out = reinterpret_cast<__m256i*>(sums + i);
        _mm256_storeu_si256(out, _mm256_permute2x128_si256(parts[0], parts[1], 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(parts[2], parts[3], 0x20));
        _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(parts[0], parts[1], 0x31));
        _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(parts[2], parts[3], 0x31));
    }
    if (i == byteCount)
        return;
    const uint32_t* rest[kMaxBoxSpan];
    for (int j = 0; j < rowCount; ++j)
        rest[j] = rows[j] + i / 4;
    SumWeightedRows(sums + i, rest, weights, rowCount, int((byteCount - i) / 4));
}

// AverageColumns (below) with SSE4.1's 32-bit multiply, which AVX2 includes.
__attribute__((target("avx2"))) void AverageColumnsAvx2(uint32_t* averages, uint8_t* drawn,
                                                        const uint32_t* sums, const BoxSpan* spans,
                                                        const uint8_t* totalIndex, const BoxDivisor* divisors,
                                                        const uint8_t* skip, int count)
{
    for (int x = 0; x < count; ++x)
    {
        const BoxSpan& columns = spans[x];
        drawn[x] = false;
        if (columns.count == 0 || (skip && skip[x]))
            continue;
        const uint32_t* column = sums + size_t(columns.first) * 4;
        __m128i total4 = _mm_setzero_si128();
        for (int i = 0; i < columns.count; ++i)
        {
            const __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + 4 * i));
            total4 = _mm_add_epi32(total4, _mm_mullo_epi32(value, _mm_set1_epi32(int(columns.weights[i]))));
        }
        alignas(16) uint32_t sum[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(sum), total4);
        drawn[x] = sum[3] != 0;
        averages[x] = Average(sum, divisors[totalIndex[x]]);
    }
}

bool g_avx2Allowed = true;

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has && g_avx2Allowed;
}
#endif

// The box filter's per-column sums of one block row; each thread renders its blocks with its own.
thread_local std::vector<uint32_t> t_columnSums;
// The top layer's box-filtered block, kept while the layers below are drawn, and where it hides them.
constexpr int kBlockSide = 256;
thread_local std::vector<uint32_t> t_topAverages;
thread_local std::vector<uint8_t> t_topDrawn;
thread_local std::vector<uint8_t> t_covered;

uint32_t* Row(const BlockContext& context, int y)
{
    return context.scratchMap->GetPixelPtr(0, y);
}

// Asks for the pixels [from, to] of a layer row ahead of their use: the rows of a layer lie far apart, so
// each starts with cache misses that the hardware does not foresee.
inline void Prefetch(const uint32_t* from, const uint32_t* to)
{
#if defined(__SSE2__)
    const uintptr_t end = reinterpret_cast<uintptr_t>(to) + 63;
    for (uintptr_t at = reinterpret_cast<uintptr_t>(from); at <= end; at += 64)
        _mm_prefetch(reinterpret_cast<const char*>(at), _MM_HINT_T0);
#else
    (void)from, (void)to;
#endif
}

// The usual case, an opaque sample laid normally and fully, needs no blending.
inline uint32_t Blend(uint32_t below, uint32_t sample, signed char mixOp, int transparency)
{
    if ((sample >> 24) == 0xFF && mixOp == PixMapARGB32::MixNormal && transparency == 0)
        return sample & 0x00FFFFFF;
    return BlendPixel(below, sample, mixOp, transparency);
}

// A layer's blend, with the normal mix done here: per sample, the share of what is below depends only on
// the sample's alpha, so it is looked up instead of called for. The arithmetic is BlendPixel's.
class LayerBlend
{
  public:
    LayerBlend(signed char mixOp, int transparency)
        : m_mixOp(mixOp), m_transparency(transparency), m_normal(mixOp == PixMapARGB32::MixNormal)
    {
        if (!m_normal)
            return;
        const int k = std::clamp(transparency, 0, 100) * 256 / 100;
        for (int alpha = 0; alpha < 256; ++alpha)
        {
            const int a = alpha + (alpha >> 7);
            m_below[alpha] = 255 - (((255 - k) * a) >> 8);
            m_belowPairs[alpha] = int(uint32_t(m_below[alpha]) * 0x10001u);
        }
    }

    uint32_t operator()(uint32_t below, uint32_t sample) const
    {
        if (!m_normal)
            return Blend(below, sample, m_mixOp, m_transparency);
        const int w = m_below[sample >> 24];
        if (w == 0)
            return sample & 0x00FFFFFF;
        const auto weigh = [w](uint32_t rc, uint32_t dc)
        { return uint32_t((int(rc) * 256 + w * (int(dc) - int(rc))) >> 8); };
        return weigh(sample >> 16 & 0xFF, below >> 16 & 0xFF) << 16 |
               weigh(sample >> 8 & 0xFF, below >> 8 & 0xFF) << 8 | weigh(sample & 0xFF, below & 0xFF);
    }

    bool IsNormal() const { return m_normal; }
    // Whether the sample replaces what is below whatever it is.
    bool Covers(uint32_t sample) const { return m_normal && m_below[sample >> 24] == 0; }

#if defined(__SSE2__)
    // Four samples of the normal mix at once; fully transparent samples leave what is below.
    __m128i Normal4(__m128i below, __m128i samples) const
    {
        const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
        // Opaque samples laid fully replace what is below.
        if (m_below[255] == 0 &&
            _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(samples, mask), _mm_set1_epi32(-1))) == 0xFFFF)
            return _mm_and_si128(samples, mask);
        const __m128i zero = _mm_setzero_si128();
        const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(samples, 24), zero);
        if (_mm_movemask_epi8(clear) == 0xFFFF)
            return below;
        // Each pixel's share in two 16-bit lanes, then in the four lanes of its channels; one lookup when the
        // four alphas are the same, as in evenly translucent layers.
        const __m128i alphas = _mm_srli_epi32(samples, 24);
        const int firstAlpha = _mm_cvtsi128_si32(alphas);
        __m128i shares;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, _mm_set1_epi32(firstAlpha))) == 0xFFFF)
            shares = _mm_set1_epi32(m_belowPairs[firstAlpha]);
        else
        {
            alignas(16) uint32_t packed[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(packed), alphas);
            shares = _mm_set_epi32(m_belowPairs[packed[3]], m_belowPairs[packed[2]], m_belowPairs[packed[1]],
                                   m_belowPairs[packed[0]]);
        }
        const __m128i full = _mm_set1_epi16(256);
        // (256 - w) * sample + w * below never exceeds 256 * 255, so 16-bit lanes hold it.
        const auto weigh = [&](__m128i s, __m128i d, __m128i w)
        {
            return _mm_srli_epi16(
                _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, w), s), _mm_mullo_epi16(w, d)), 8);
        };
        const __m128i low = weigh(_mm_unpacklo_epi8(samples, zero), _mm_unpacklo_epi8(below, zero),
                                  _mm_unpacklo_epi32(shares, shares));
        const __m128i high = weigh(_mm_unpackhi_epi8(samples, zero), _mm_unpackhi_epi8(below, zero),
                                   _mm_unpackhi_epi32(shares, shares));
        const __m128i mixed = _mm_and_si128(_mm_packus_epi16(low, high), mask);
        return _mm_or_si128(_mm_and_si128(clear, below), _mm_andnot_si128(clear, mixed));
    }
#endif

  private:
    signed char m_mixOp;
    int m_transparency;
    bool m_normal;
    int m_below[256] = {};
    int m_belowPairs[256] = {};
};

// Lays the drawn samples of a row over it. Normal mixes go four at a time where all four are drawn and not
// clear: Normal4 leaves clear samples out, whereas a drawn average whose alpha rounds to 0 still blends.
void BlendRow(const LayerBlend& blend, uint32_t* row, const uint32_t* samples, const uint8_t* drawn,
              int count)
{
    int x = 0;
#if defined(__SSE2__)
    if (blend.IsNormal())
        for (; x + 4 <= count; x += 4)
        {
            bool together = true;
            for (int k = 0; k < 4; ++k)
                together = together && drawn[x + k] && (samples[x + k] >> 24) != 0;
            if (!together)
            {
                for (int k = x; k < x + 4; ++k)
                    if (drawn[k])
                        row[k] = blend(row[k], samples[k]);
                continue;
            }
            auto* at = reinterpret_cast<__m128i*>(row + x);
            _mm_storeu_si128(at,
                             blend.Normal4(_mm_loadu_si128(at),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + x))));
        }
#endif
    for (; x < count; ++x)
        if (drawn[x])
            row[x] = blend(row[x], samples[x]);
}

} // namespace

void BlockRenderer::AllowAvx2(bool allow)
{
#if defined(BOX_FILTER_AVX2)
    g_avx2Allowed = allow;
#else
    (void)allow;
#endif
}

void BlockRenderer::SetBlockGeometry(int shift, int width, int height)
{
    m_blockShift = shift;
    m_blockWidth = width;
    m_blockHeight = height;
}

void BlockRenderer::DrawLayers(const BlockContext& context, int checkerShift)
{
    const GRect& part = context.picturePart;
    if (part.IsEmpty() || !context.picture)
        return;
    // The squares stay fixed to the picture's corner whatever the scroll position and zoom.
    // Rows differ only in the parity of their square row: both row patterns are made once.
    const int partWidth = std::min(part.GetWidth(), 256);
    uint32_t patterns[2][256];
    for (int x = part.left; x < part.left + partWidth; ++x)
    {
        const int rx = context.blockOrigin.x + x - context.pictureExtent.left;
        for (int parity = 0; parity < 2; ++parity)
            patterns[parity][x - part.left] = ((rx >> checkerShift) ^ parity) & 1 ? 0x00FFFFFFu : 0x00D0D0D0u;
    }
    for (int y = part.top; y < part.bottom; ++y)
    {
        const int ry = context.blockOrigin.y + y - context.pictureExtent.top;
        std::copy_n(patterns[(ry >> checkerShift) & 1], partWidth, Row(context, y) + part.left);
    }
    BV::Picture& picture = *context.picture;
    if (context.layerSelector != -1)
    {
        DrawLayer(context, picture.GetLayer(context.layerSelector));
        return;
    }
    int top = -1, visibleCount = 0;
    for (int i = 0; i < picture.GetLayerCount(); ++i)
    {
        BV::Layer* layer = picture.GetLayer(i);
        if (layer && layer->IsVisible())
        {
            top = i;
            ++visibleCount;
        }
    }
    // The top layer goes first when it is laid normally and fully: where its samples (or averages) are
    // opaque they replace whatever is below, so the layers below are neither read nor drawn there.
    BV::Layer* topLayer = top >= 0 ? picture.GetLayer(top) : nullptr;
    const bool boxFiltered = context.highQuality && context.step > kOne;
    if (visibleCount < 2 || part.bottom > kBlockSide || !HasPixelsInBlock(context, topLayer) ||
        !LayerBlend(topLayer->GetMixOp(), topLayer->GetTransparency()).Covers(0xFF000000u))
    {
        for (int i = 0; i < picture.GetLayerCount(); ++i)
        {
            BV::Layer* layer = picture.GetLayer(i);
            if (layer && layer->IsVisible())
                DrawLayer(context, layer);
        }
        return;
    }
    const size_t blockPixels = size_t(kBlockSide) * kBlockSide;
    t_covered.resize(blockPixels);
    if (!boxFiltered)
    {
        // Sampled, the top layer's opaque pixels are found first, and the layer drawn as usual after the
        // others: its pixels are still in the cache then.
        for (int y = part.top; y < part.bottom; ++y)
            std::fill_n(t_covered.begin() + size_t(y) * kBlockSide + part.left, partWidth, uint8_t(0));
        DrawLayerNearest(context, topLayer, nullptr, t_covered.data());
        for (int i = 0; i < top; ++i)
        {
            BV::Layer* layer = picture.GetLayer(i);
            if (layer && layer->IsVisible() && HasPixelsInBlock(context, layer))
                DrawLayerNearest(context, layer, t_covered.data());
        }
        DrawLayerNearest(context, topLayer);
        return;
    }
    // Box-filtered, its averages are kept while the others are drawn: they are dear to make again.
    t_topAverages.resize(blockPixels);
    t_topDrawn.resize(blockPixels);
    std::fill_n(t_topDrawn.begin(), blockPixels, uint8_t(0));
    DrawLayerBoxFiltered(context, topLayer, nullptr, t_topAverages.data(), t_topDrawn.data());
    for (int y = part.top; y < part.bottom; ++y)
    {
        const size_t at = size_t(y) * kBlockSide + size_t(part.left);
        for (int x = 0; x < partWidth; ++x)
            t_covered[at + x] = t_topDrawn[at + x] && (t_topAverages[at + x] >> 24) == 0xFF;
    }
    for (int i = 0; i < top; ++i)
    {
        BV::Layer* layer = picture.GetLayer(i);
        if (layer && layer->IsVisible() && HasPixelsInBlock(context, layer))
            DrawLayerBoxFiltered(context, layer, t_covered.data());
    }
    const LayerBlend blend(topLayer->GetMixOp(), topLayer->GetTransparency());
    for (int y = part.top; y < part.bottom; ++y)
    {
        const size_t at = size_t(y) * kBlockSide + size_t(part.left);
        BlendRow(blend, Row(context, y) + part.left, t_topAverages.data() + at, t_topDrawn.data() + at,
                 partWidth);
    }
}

bool BlockRenderer::HasPixelsInBlock(const BlockContext& context, BV::Layer* layer)
{
    if (!layer || context.picturePart.IsEmpty())
        return false;
    if (layer->GetRect().Intersect(context.sourceRect).IsEmpty())
        return false;
    const PixMapARGB32* pixels = layer->GetPixels(false);
    return pixels && pixels->GetWidth() > 0 && pixels->GetSize().y > 0;
}

void BlockRenderer::DrawLayer(const BlockContext& context, BV::Layer* layer)
{
    if (!HasPixelsInBlock(context, layer))
        return;
    if (context.highQuality && context.step > kOne)
        DrawLayerBoxFiltered(context, layer);
    else
        DrawLayerNearest(context, layer);
}

void BlockRenderer::DrawLayerNearest(const BlockContext& context, BV::Layer* layer, const uint8_t* covered,
                                     uint8_t* opaque)
{
    const PixMapARGB32& pixels = *layer->GetPixels(false);
    const int width = pixels.GetWidth();
    const int height = pixels.GetSize().y;
    const GRect rect = layer->GetRect();
    const LayerBlend blend(layer->GetMixOp(), layer->GetTransparency());
    // The background stretches its edge pixels over the rest; objects are drawn only over themselves.
    const bool background = context.picture && context.picture->GetLayer(0) == layer;
    const uint32_t* base = pixels.GetPixelPtr(0, 0);
    const GRect& part = context.picturePart;
    // The source column of each block column is the same for every row.
    int columns[256];
    const int partWidth = std::min(part.GetWidth(), 256);
    int first = part.left, end = part.left;
    int64_t fx = context.xStart - (int64_t(rect.left) << 16);
    for (int i = 0; i < partWidth; ++i, fx += context.step)
    {
        int64_t sx = fx >> 16;
        if (background)
            sx = std::clamp<int64_t>(sx, 0, width - 1);
        else if (sx < 0 || sx >= width)
        {
            columns[i] = -1;
            continue;
        }
        columns[i] = int(sx);
        if (first == end)
            first = part.left + i;
        end = part.left + i + 1;
    }
    int64_t fy = context.yStart - (int64_t(rect.top) << 16);
    for (int y = part.top; y < part.bottom; ++y, fy += context.step)
    {
        int64_t sy = fy >> 16;
        if (background)
            sy = std::clamp<int64_t>(sy, 0, height - 1);
        else if (sy < 0 || sy >= height)
            continue;
        const uint32_t* source = base + size_t(sy) * size_t(width);
        // Two rows ahead; sparse samples touch few of the lines between them.
        if (end > first && context.step <= (int64_t(16) << 16))
        {
            int64_t ahead = (fy + 2 * context.step) >> 16;
            if (background)
                ahead = std::clamp<int64_t>(ahead, 0, height - 1);
            if (ahead >= 0 && ahead < height)
            {
                const uint32_t* aheadRow = base + size_t(ahead) * size_t(width);
                Prefetch(aheadRow + columns[first - part.left], aheadRow + columns[end - 1 - part.left]);
            }
        }
        const size_t at = size_t(y) * kBlockSide;
        if (opaque)
        {
            for (int x = first; x < end; ++x)
                opaque[at + x] = (source[columns[x - part.left]] >> 24) == 0xFF;
            continue;
        }
        const uint8_t* skip = covered ? covered + at : nullptr;
        uint32_t* row = Row(context, y);
        // Columns outside an object lie only at the ends of the run, as the samples step monotonically.
        int x = first;
#if defined(__SSE2__)
        if (blend.IsNormal())
            for (; x + 4 <= end; x += 4)
            {
                if (skip && skip[x] && skip[x + 1] && skip[x + 2] && skip[x + 3])
                    continue;
                const int* column = columns + (x - part.left);
                // At zoom 1 and in runs of a zoom below it the four samples lie side by side.
                const __m128i samples =
                    column[1] == column[0] + 1 && column[2] == column[0] + 2 && column[3] == column[0] + 3
                        ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + column[0]))
                        : _mm_set_epi32(int(source[column[3]]), int(source[column[2]]),
                                        int(source[column[1]]), int(source[column[0]]));
                auto* at = reinterpret_cast<__m128i*>(row + x);
                _mm_storeu_si128(at, blend.Normal4(_mm_loadu_si128(at), samples));
            }
#endif
        for (; x < end; ++x)
        {
            if (skip && skip[x])
                continue;
            const uint32_t sample = source[columns[x - part.left]];
            if ((sample >> 24) == 0)
                continue;
            row[x] = blend(row[x], sample);
        }
    }
}

void BlockRenderer::DrawLayerBoxFiltered(const BlockContext& context, BV::Layer* layer,
                                         const uint8_t* covered, uint32_t* kept, uint8_t* drawnKept)
{
    const PixMapARGB32& pixels = *layer->GetPixels(false);
    const int width = pixels.GetWidth();
    const int height = pixels.GetSize().y;
    const GRect rect = layer->GetRect();
    const LayerBlend blend(layer->GetMixOp(), layer->GetTransparency());
    const GRect& part = context.picturePart;
    const uint32_t* base = pixels.GetPixelPtr(0, 0);
    // The columns are the same for every row of the block.
    BoxSpan columnSpans[256];
    // The columns' weight totals take few distinct values: each row makes one divisor per value.
    uint32_t columnTotals[256];
    uint8_t totalIndex[256];
    int totalCount = 0;
    const int partWidth = std::min(part.GetWidth(), 256);
    int firstColumn = width, endColumn = 0;
    int64_t fx = context.xStart - (int64_t(rect.left) << 16);
    for (int i = 0; i < partWidth; ++i, fx += context.step)
    {
        columnSpans[i] = MakeSpan(fx, context.step, width);
        if (columnSpans[i].count == 0)
            continue;
        firstColumn = std::min(firstColumn, columnSpans[i].first);
        endColumn = std::max(endColumn, columnSpans[i].first + columnSpans[i].count);
        const uint32_t total = columnSpans[i].total;
        int t = 0;
        while (t < totalCount && columnTotals[t] != total)
            ++t;
        if (t == totalCount)
            columnTotals[totalCount++] = total;
        totalIndex[i] = uint8_t(t);
    }
    if (endColumn <= firstColumn)
        return;
    // From here on the spans count their columns from the first one summed.
    for (int i = 0; i < partWidth; ++i)
        columnSpans[i].first -= firstColumn;
    uint32_t averages[256];
    uint8_t drawn[256];
#if defined(BOX_FILTER_AVX2)
    const bool avx2 = HasAvx2();
#endif
    // Each block row sums its source rows once per source column (four channels each); the screen pixels
    // then weigh those sums by their columns. The weighted sums are the same integers as a sum over every
    // source pixel, and fit 32 bits: at most 255 * 1536 * 1536.
    const int columnCount = endColumn - firstColumn;
    t_columnSums.resize(size_t(columnCount) * 4);
    uint32_t* sums = t_columnSums.data();
    BoxDivisor divisors[256];
    int64_t fy = context.yStart - (int64_t(rect.top) << 16);
    for (int y = part.top; y < part.bottom; ++y, fy += context.step)
    {
        // The spans cover every source pixel under the screen pixel, the layer's last row and column
        // included, with the share each one has.
        const BoxSpan rows = MakeSpan(fy, context.step, height);
        const size_t at = size_t(y) * kBlockSide + size_t(part.left);
        if (rows.count == 0)
            continue;
        const uint32_t* sourceRows[kMaxBoxSpan];
        for (int j = 0; j < rows.count; ++j)
            sourceRows[j] = base + size_t(rows.first + j) * size_t(width) + size_t(firstColumn);
        const auto sum = [&](int from, int to)
        {
            const uint32_t* shifted[kMaxBoxSpan];
            for (int j = 0; j < rows.count; ++j)
                shifted[j] = sourceRows[j] + from;
#if defined(BOX_FILTER_AVX2)
            if (avx2)
                SumWeightedRowsAvx2(sums + size_t(from) * 4, shifted, rows.weights, rows.count, to - from);
            else
#endif
                SumWeightedRows(sums + size_t(from) * 4, shifted, rows.weights, rows.count, to - from);
        };
        const uint8_t* skip = covered ? covered + at : nullptr;
        if (!skip)
        {
            // The next block row's source rows, while this one is summed.
            const BoxSpan next = MakeSpan(fy + context.step, context.step, height);
            for (int j = 0; j < next.count; ++j)
            {
                const uint32_t* aheadRow = base + size_t(next.first + j) * size_t(width);
                Prefetch(aheadRow + firstColumn, aheadRow + endColumn - 1);
            }
            sum(0, columnCount);
        }
        else
        {
            // Only the columns under runs of pixels still to draw.
            for (int i = 0; i < partWidth;)
            {
                while (i < partWidth && (skip[i] || columnSpans[i].count == 0))
                    ++i;
                if (i == partWidth)
                    break;
                const int from = columnSpans[i].first;
                int to = from;
                for (; i < partWidth && !skip[i]; ++i)
                    if (columnSpans[i].count > 0)
                        to = columnSpans[i].first + columnSpans[i].count;
                sum(from, to);
            }
        }
        for (int t = 0; t < totalCount; ++t)
            divisors[t] = BoxDivisor(rows.total * columnTotals[t]);
#if defined(BOX_FILTER_AVX2)
        if (avx2)
            AverageColumnsAvx2(averages, drawn, sums, columnSpans, totalIndex, divisors, skip, partWidth);
        else
#endif
            AverageColumns(averages, drawn, sums, columnSpans, totalIndex, divisors, skip, partWidth);
        if (kept)
        {
            std::copy_n(averages, partWidth, kept + at);
            std::copy_n(drawn, partWidth, drawnKept + at);
            continue;
        }
        BlendRow(blend, Row(context, y) + part.left, averages, drawn, partWidth);
    }
}

void BlockRenderer::ApplyMonitorGamma(const BlockContext& context)
{
    if (!m_gammaTables)
        return;
    const unsigned char* red = m_gammaTables;
    const unsigned char* green = m_gammaTables + 256;
    const unsigned char* blue = m_gammaTables + 512;
    for (int y = 0; y < m_blockHeight; ++y)
    {
        uint32_t* row = Row(context, y);
        for (int x = 0; x < m_blockWidth; ++x)
        {
            const uint32_t p = row[x];
            row[x] =
                uint32_t(red[p >> 16 & 0xFF]) << 16 | uint32_t(green[p >> 8 & 0xFF]) << 8 | blue[p & 0xFF];
        }
    }
}

void BlockRenderer::DrawSelection(const BlockContext& context, bool draw, int phase)
{
    if (!draw || !context.picture || context.picturePart.IsEmpty())
        return;
    BV::Picture& picture = *context.picture;
    if (picture.GetCurrentObject() || !picture.HasSelection())
        return;
    const Selection* selection = picture.GetSelection();
    if (!selection)
        return;
    const int width = std::min(picture.GetWidth(), selection->GetWidth());
    const int height = std::min(picture.GetHeight(), selection->GetSize().y);
    const unsigned char* bits = selection->GetBits();
    const int stride = selection->GetWidth();
    const int64_t step = context.step;
    const auto selected = [&](int64_t fx, int64_t fy)
    {
        const int64_t sx = fx >> 16, sy = fy >> 16;
        if (sx < 0 || sy < 0 || sx >= width || sy >= height)
            return false;
        return bits[size_t(sy) * size_t(stride) + size_t(sx)] >= 1;
    };
    const GRect& part = context.picturePart;
    int64_t fy = std::max<int64_t>(0, context.yStart);
    for (int y = part.top; y < part.bottom; ++y, fy += step)
    {
        uint32_t* row = Row(context, y);
        const int wy = context.blockOrigin.y + y;
        int64_t fx = std::max<int64_t>(0, context.xStart);
        for (int x = part.left; x < part.right; ++x, fx += step)
        {
            if (!selected(fx, fy))
                continue;
            if (selected(fx - step, fy) && selected(fx + step, fy) && selected(fx, fy - step) &&
                selected(fx, fy + step))
                continue;
            const int wx = context.blockOrigin.x + x;
            row[x] = (wx + wy - phase) & 4 ? 0x00FFFFFFu : 0x00000000u;
        }
    }
}

void BlockRenderer::DrawOverlays(const BlockContext& context)
{
    if (!context.overlayLists)
        return;
    OverlayDrawContext drawContext;
    drawContext.origin = context.blockOrigin;
    drawContext.target = context.scratchMap;
    drawContext.visible = context.visiblePart;
    for (OverlayObjectVector* list : *context.overlayLists)
    {
        if (!list)
            continue;
        for (OverlayObject* object : *list)
        {
            if (!object || !object->IsVisible())
                continue;
            const GRect inBlock = (object->GetBounds() - context.blockOrigin).Intersect(context.visiblePart);
            if (!inBlock.IsEmpty())
                object->Render(drawContext);
        }
    }
}

GRect BlockRenderer::PictureToWindow(const BlockContext& context, const GRect& rect)
{
    const auto map = [&](int p, int64_t offset) { return int(((int64_t(p) << 16) - offset) / context.step); };
    return GRect(map(rect.left, context.xOffset), map(rect.top, context.yOffset),
                 map(rect.right, context.xOffset), map(rect.bottom, context.yOffset));
}
