// 32-bit pixels (blue, green, red, alpha), rows top-down without gaps, into a 24-bit block whose
// rows are bottom-up and padded to 4 bytes. Padding bytes are not written; alpha is dropped.
#pragma once
#include <cstdint>

void ArgbToDib24(const void* source, void* target, int32_t width, int32_t height);
