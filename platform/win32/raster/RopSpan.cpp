/*
 * Carries out ternary raster operations on 32-bit pixels. ApplyRop picks a loop by operation code
 * and falls back on Ternary, which builds the result from the code's bits. ReadsSource and
 * ReadsPattern tell which inputs an operation depends on, and Rop2Of turns one without a source
 * into a ROP2 mode.
 */
#include "RopSpan.h"

#include <cstring>

namespace raster
{
namespace
{

template <class F> inline void Each(uint32_t* d, const uint32_t* s, const uint32_t* p, int n, F f)
{
    for (int i = 0; i < n; ++i)
        d[i] = f(d[i], s[i], p[i]);
}

} // namespace

bool ReadsSource(uint8_t r)
{
    // Compares the results for s = 0 (bits 0, 1, 4, 5) with those for s = 1, two places up. For
    // 0xF0 the masked difference is 0, so the source has no influence.
    return (((r >> 2) ^ r) & 0x33) != 0;
}

bool ReadsPattern(uint8_t r)
{
    return (((r >> 4) ^ r) & 0x0F) != 0;
}

int Rop2Of(uint8_t r)
{
    // Only the entries for s = 0 are read: 0xF0 has bits 4 and 5 set, which gives table 12 and
    // mode 13, R2_COPYPEN.
    int table = 0;
    for (int p = 0; p < 2; ++p)
        for (int d = 0; d < 2; ++d)
            table |= ((r >> (p << 2 | d)) & 1) << (2 * p + d);
    return table + 1;
}

uint32_t Ternary(uint8_t r, uint32_t d, uint32_t s, uint32_t p)
{
    uint32_t out = 0;
    for (int i = 0; i < 8; ++i)
        if ((r >> i) & 1)
            out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return out;
}

void ApplyRop(uint8_t r, uint32_t* d, const uint32_t* s, const uint32_t* p, int n)
{
    using U = uint32_t;
    switch (r)
    {
    case 0xCC: // SRCCOPY
        std::memmove(d, s, size_t(n) * 4);
        return;
    case 0xEE: // SRCPAINT
        for (int i = 0; i < n; ++i)
            d[i] |= s[i];
        return;
    case 0x88: // SRCAND
        for (int i = 0; i < n; ++i)
            d[i] &= s[i];
        return;
    case 0x66: // SRCINVERT
        for (int i = 0; i < n; ++i)
            d[i] ^= s[i];
        return;
    case 0x44: // SRCERASE
        for (int i = 0; i < n; ++i)
            d[i] = s[i] & ~d[i];
        return;
    case 0x33: // NOTSRCCOPY
        for (int i = 0; i < n; ++i)
            d[i] = ~s[i];
        return;
    case 0x11: // NOTSRCERASE
        for (int i = 0; i < n; ++i)
            d[i] = ~(d[i] | s[i]);
        return;
    case 0xBB: // MERGEPAINT
        for (int i = 0; i < n; ++i)
            d[i] |= ~s[i];
        return;
    case 0xC0: // MERGECOPY
        Each(d, s, p, n, [](U, U S, U P) { return P & S; });
        return;
    case 0xFB: // PATPAINT
        Each(d, s, p, n, [](U D, U S, U P) { return P | ~S | D; });
        return;
    default:
        // Without a pattern, 0 stands in for it; the result is the same for an operation that does
        // not read it.
        if (p)
            Each(d, s, p, n, [r](U D, U S, U P) { return Ternary(r, D, S, P); });
        else
            for (int i = 0; i < n; ++i)
                d[i] = Ternary(r, d[i], s[i], 0);
        return;
    }
}

} // namespace raster
