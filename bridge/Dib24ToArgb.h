// The reverse of ArgbToDib24: a bottom-up 24-bit block with padded rows into top-down 32-bit
// pixels (blue, green, red, alpha), every alpha byte set to the given value.
#pragma once
#include <cstdint>

void Dib24ToArgb(const void* source, void* target, int32_t width, int32_t height, uint8_t alpha);
