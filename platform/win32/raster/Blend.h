// Blending a span of 32-bit source pixels over a span of the surface: constant alpha,
// premultiplied per-pixel alpha, and copying all but a key colour.
#pragma once
#include <cstdint>

namespace raster
{

// x / 255 rounded to nearest, exact for x up to 255 * 255.
inline uint32_t Div255(uint32_t x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// d = s * a + d * (255 - a) in each of the four bytes, for n pixels.
void BlendConstantAlpha(uint32_t* d, const uint32_t* s, int n, uint32_t a);
// Source over destination with the source's premultiplied alpha (its fourth byte), the source
// first scaled by a when a is not 255; bytes saturate at 255.
void BlendPremultiplied(uint32_t* d, const uint32_t* s, int n, uint32_t a);
// d = s where the colour of s (its low three bytes) is not key.
void CopyExceptKey(uint32_t* d, const uint32_t* s, int n, uint32_t key);

} // namespace raster
