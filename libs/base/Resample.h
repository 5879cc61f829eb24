// Scaling of images with 8-bit channels: c channels interleaved per pixel (1 <= c <= 4), rows
// packed without padding, top row first. Enlarging interpolates (mode 0 nearest, 1 linear,
// 2 cubic); shrinking averages the covered area. Horizontal pass first, then vertical.
#pragma once
#include <cstdint>

class GProgressListener;

// Resamples one row of srcCount pixels into dstCount pixels of floats (dstCount * channels
// values). Values are not clamped: the cubic may overshoot 0 and 255.
void ResampleRow(const uint8_t* src, float* dst, int dstCount, int srcCount, int channels, int mode);

// Scales the whole image into dst (dstWidth * dstHeight * channels bytes). Works on five rows of
// floats whatever the height. Returns false, leaving dst untouched, when that memory cannot be
// had, and also when the arguments describe no image (null buffers, sizes below 1, channels
// outside 1..4, a mode outside 0..2, or rows too large to address).
bool ResampleImage(const uint8_t* src, uint8_t* dst, int dstWidth, int dstHeight, int srcWidth, int srcHeight,
                   int channels, int mode, GProgressListener* listener);
