#include "RgbRow.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are read as little-endian words");

namespace
{
// Four bytes are loaded per pixel, one of the next pixel among them: the last pixel is done apart
// so that no byte beyond the row is read.
void RgbRowToBgraWords(const unsigned char* rgb, unsigned char* bgra, uint32_t width)
{
    for (uint32_t x = 0; x + 1 < width; ++x, rgb += 3, bgra += 4)
    {
        uint32_t v;
        memcpy(&v, rgb, 4);
        // Bytes r, g, b, next become b, g, r, 255.
        const uint32_t out = (__builtin_bswap32(v) >> 8) | 0xff000000u;
        memcpy(bgra, &out, 4);
    }
    bgra[0] = rgb[2];
    bgra[1] = rgb[1];
    bgra[2] = rgb[0];
    bgra[3] = 255;
}

#if defined(__x86_64__)
// Four pixels per shuffle; sixteen bytes are loaded for twelve, so the last pixels go the word way.
__attribute__((target("ssse3"))) void RgbRowToBgraShuffled(const unsigned char* rgb, unsigned char* bgra,
                                                           uint32_t width)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    uint32_t x = 0;
    for (; x + 6 <= width; x += 4, rgb += 12, bgra += 16)
    {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bgra), _mm_or_si128(_mm_shuffle_epi8(in, order), opaque));
    }
    RgbRowToBgraWords(rgb, bgra, width - x);
}

bool HasShuffle()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif
} // namespace

void RgbRowToBgra(const unsigned char* rgb, unsigned char* bgra, uint32_t width)
{
    if (width == 0)
        return;
#if defined(__x86_64__)
    if (HasShuffle())
    {
        RgbRowToBgraShuffled(rgb, bgra, width);
        return;
    }
#endif
    RgbRowToBgraWords(rgb, bgra, width);
}
