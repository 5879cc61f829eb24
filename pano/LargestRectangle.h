// The largest axis-parallel rectangle of set cells in a mask: where the stitched panorama is cut
// so that no empty corner of the warped pictures remains.
#pragma once
#include <cstdint>

struct MaskRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// mask: rows of width bytes, `stride` bytes apart; non-zero bytes are set. An empty rectangle
// when no byte is set. Of rectangles of equal area the topmost, then leftmost is taken.
MaskRect LargestRectangle(const uint8_t* mask, int width, int height, int64_t stride);
