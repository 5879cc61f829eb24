/*
 * Copies the picture row by row, source row 0 landing in the last target row, and does nothing
 * when a side is not positive.
 */
#include "ArgbToDib24.h"

#include "Dib24Layout.h"

#include <cstddef>

void ArgbToDib24(const void* source, void* target, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return;
    const size_t stride = size_t(dib24::Stride(width));
    const auto* src = static_cast<const uint8_t*>(source);
    auto* dst = static_cast<uint8_t*>(target);
    for (int32_t row = 0; row < height; ++row)
    {
        const uint8_t* s = src + size_t(row) * size_t(width) * 4;
        // With 3 rows, row 0 goes to offset 2 * stride; size_t keeps large products from
        // overflowing int32_t.
        uint8_t* d = dst + size_t(height - 1 - row) * stride;
        for (int32_t x = 0; x < width; ++x, s += 4, d += 3)
        {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
}
