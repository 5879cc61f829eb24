// Rows of red, green, blue bytes as the picture's opaque blue, green, red, alpha pixels: the
// conversion of every 24-bit reader that fills the layer's rows directly.
#pragma once
#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are read as little-endian words");

inline void RgbRowToBgra(const unsigned char* rgb, unsigned char* bgra, uint32_t width)
{
    if (width == 0)
        return;
    // Four bytes are loaded per pixel, one of the next pixel among them: the last pixel is done apart
    // so that no byte beyond the row is read.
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
