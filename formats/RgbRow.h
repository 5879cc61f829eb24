// Rows of red, green, blue bytes as the picture's opaque blue, green, red, alpha pixels: the
// conversion of every 24-bit reader that fills the layer's rows directly.
#pragma once
#include <cstdint>

void RgbRowToBgra(const unsigned char* rgb, unsigned char* bgra, uint32_t width);
