// Spans of 32-bit pixels taken at every second pixel or doubled, the fast cases of stretching
// by one half and by two.
#pragma once
#include <cstdint>

namespace raster
{

// out[i] = in[2 * i], i < n.
void Halve(const uint32_t* in, uint32_t* out, int n);
// out[i] = in[i / 2], i < n.
void Double(const uint32_t* in, uint32_t* out, int n);

} // namespace raster
