// Ternary raster operations over spans of 32-bit pixels. An operation is the 8-bit code of the
// high word of a Windows raster operation: bit 4p + 2s + d of the code is the result for pattern
// bit p, source bit s and destination bit d, applied to every bit of the pixels.
#pragma once
#include <cstdint>

namespace raster
{

// Whether the operation's result depends on the source.
bool ReadsSource(uint8_t r);
// Whether the operation's result depends on the pattern.
bool ReadsPattern(uint8_t r);
// The ROP2 mode doing what a raster operation without source does: bit 2p + d of the mode's
// table is the operation's result for pattern bit p and destination bit d.
int Rop2Of(uint8_t r);
// The operation on one pixel of each.
uint32_t Ternary(uint8_t r, uint32_t d, uint32_t s, uint32_t p);
// d = op(d, s, p) over n pixels, for operations that read the source. p may be null when the
// operation does not read the pattern.
void ApplyRop(uint8_t r, uint32_t* d, const uint32_t* s, const uint32_t* p, int n);

} // namespace raster
