// Packed rows of pixels (colour indices, 24-bit, and 16- or 32-bit with channel masks) unpacked
// into spans of 32-bit pixels (0x00RRGGBB).
#pragma once
#include <cstddef>
#include <cstdint>

namespace raster
{

// One colour channel of a masked pixel format.
struct PackedChannel
{
    uint32_t mask = 0;
    int shift = 0;                  // position of the lowest bit
    int bits = 0;                   // width of the mask
    const uint8_t* widen = nullptr; // 256 entries: values of a channel under 8 bits to 0 .. 255
};

// Pixels x0 .. x1 - 1 of a row of 1-, 4- or 8-bit indices to out[0 ..], through the palette
// (which holds an entry for every index the bits can give).
void UnpackIndexed(const uint8_t* row, int bitCount, int x0, int x1, const uint32_t* palette, uint32_t* out);
// Pixels x0 .. x1 - 1 of a row of 3-byte pixels (blue, green, red).
void Unpack24(const uint8_t* row, int x0, int x1, uint32_t* out);
// Pixels x0 .. x1 - 1 of a row of 2- or 4-byte little-endian pixels with red, green and blue
// channels.
void UnpackMasked(const uint8_t* row, int bytesPerPixel, int x0, int x1, const PackedChannel channels[3],
                  uint32_t* out);

} // namespace raster
