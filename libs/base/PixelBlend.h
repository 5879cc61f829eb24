// Combines one layer pixel with the pixel underneath by a layer's mix operation and transparency.
// Pixels are packed ARGB. Mix operations are the codes 0 ("Normal") to 18 ("Blue"); every other
// code acts as 0. Transparency is a percent, 0 (layer fully applied) to 100 (layer not applied).
#pragma once
#include <cstdint>

// The colour of the result; its alpha byte is 0.
uint32_t BlendPixel(uint32_t base, uint32_t blend, signed char mixOp, int transparency);

// The same colour, with the alpha byte of the two pixels laid over each other.
uint32_t BlendPixelARGB(uint32_t base, uint32_t blend, signed char mixOp, int transparency);
