// One colour stop of a gradient; the stops of a gradient form a singly linked list in ascending
// position.
#pragma once
#include <cstdint>

struct GradientStop
{
    // 0 at the start of the gradient, 0xffff at its end.
    uint32_t position = 0;
    // Where, between this stop and the next, the two colours mix half and half, in 1/0xffff of
    // that segment; 0x8000 or 0x7fff for an even blend.
    uint32_t midpoint = 0x8000;
    // Bits 0-7 red, 8-15 green, 16-23 blue, 24-31 transparency (0 opaque, 255 fully transparent).
    uint32_t color = 0;
    // Kept as read and written back.
    uint32_t reserved = 0;
    GradientStop* next = nullptr;
};
