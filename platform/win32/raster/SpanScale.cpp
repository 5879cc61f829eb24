/*
 * Drops every second pixel of a span or repeats each one, in blocks of four or eight outputs where
 * SSE2 is available and one by one for the remainder.
 */
#include "SpanScale.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster
{

void Halve(const uint32_t* in, uint32_t* out, int n)
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4)
    {
        // Loads eight input pixels for four outputs; the shuffle keeps lanes 0 and 2 of a, then of
        // b.
        const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(in + 2 * i));
        const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(in + 2 * i + 4));
        _mm_storeu_ps(reinterpret_cast<float*>(out + i), _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    }
#endif
    for (; i < n; ++i)
        out[i] = in[2 * i];
}

void Double(const uint32_t* in, uint32_t* out, int n)
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8)
    {
        // i is a multiple of 8 here, so i / 2 is exact.
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i / 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi32(a, a));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_unpackhi_epi32(a, a));
    }
#endif
    for (; i < n; ++i)
        out[i] = in[i / 2];
}

} // namespace raster
