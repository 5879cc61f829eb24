/*
 * Converts part of one packed row into 32-bit pixels, writing from out[0] and keeping no state
 * between calls. Indices go through the palette, 24-bit pixels are joined from their bytes, and
 * masked pixels pass each channel through ChannelOf.
 */
#include "PixelUnpack.h"

#include <cstring>

namespace raster
{

namespace
{

inline uint32_t ChannelOf(const PackedChannel& c, uint32_t v)
{
    const uint32_t raw = (v & c.mask) >> c.shift;
    // Wide channels keep their top eight bits, so 10-bit 1023 becomes 1023 >> 2 = 255. Below eight
    // bits `widen` must be set, even for an empty mask, which reads entry 0.
    return c.bits >= 8 ? raw >> (c.bits - 8) : c.widen[raw];
}

} // namespace

void UnpackIndexed(const uint8_t* row, int bitCount, int x0, int x1, const uint32_t* pal, uint32_t* out)
{
    const int n = x1 - x0;
    switch (bitCount)
    {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 reads row[1] shifted right by 5.
        for (int x = x0; x < x1; ++x)
            *out++ = pal[(row[x >> 3] >> (7 - (x & 7))) & 1];
        return;
    case 4:
        for (int x = x0; x < x1; ++x)
            *out++ = pal[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
        return;
    default:
        for (int i = 0; i < n; ++i)
            out[i] = pal[row[x0 + i]];
        return;
    }
}

void Unpack24(const uint8_t* row, int x0, int x1, uint32_t* out)
{
    const int n = x1 - x0;
    const uint8_t* p = row + size_t(x0) * 3;
    for (int i = 0; i < n; ++i, p += 3)
        out[i] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

void UnpackMasked(const uint8_t* row, int bytesPerPixel, int x0, int x1, const PackedChannel channels[3],
                  uint32_t* out)
{
    const int n = x1 - x0;
    const PackedChannel& r = channels[0];
    const PackedChannel& g = channels[1];
    const PackedChannel& b = channels[2];
    if (bytesPerPixel == 2)
    {
        const uint8_t* p = row + size_t(x0) * 2;
        for (int i = 0; i < n; ++i, p += 2)
        {
            const uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
            out[i] = (ChannelOf(r, v) << 16) | (ChannelOf(g, v) << 8) | ChannelOf(b, v);
        }
        return;
    }
    const uint8_t* p = row + size_t(x0) * 4;
    for (int i = 0; i < n; ++i, p += 4)
    {
        uint32_t v;
        // Copied because p need not be aligned for a 32-bit read.
        std::memcpy(&v, p, 4);
        out[i] = (ChannelOf(r, v) << 16) | (ChannelOf(g, v) << 8) | ChannelOf(b, v);
    }
}

} // namespace raster
