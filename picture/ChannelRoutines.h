// Routines shared by the 8-bit channels and the byte-lane views of 32-bit maps. Byte (x, y) of
// a channel is bytes[offset + (y * width + x) * step].
#pragma once
#include "GRect.h"

// Bounding rectangle of the non-zero bytes; (0, 0, 0, 0) when all are zero.
GRect GetChannelBounds(const unsigned char* bytes, const GPoint& size, int step, int offset);

// Gaussian blur of the bytes in place, with a window of 2 * radius + 1 pixels; pixels outside
// the channel count as 0, so edges fade. Radius 0 or below changes nothing. Any larger radius
// is handled (the window simply stops at the channel's edges). False, bytes unchanged, when no
// scratch memory could be had.
bool BlurChannel(int radius, bool showProgress, unsigned char* bytes, const GPoint& size, int step,
                 int offset);
