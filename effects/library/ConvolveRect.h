// The square-kernel convolution that several effects share: integer weights, a divisor and a bias,
// the picture's edge pixels repeated, transparent neighbours left out with the sum scaled up again.
#pragma once
#include "GRect.h"

class Effect;
class PixChannel;
class PixMapARGB32;

// Convolves the rectangle with the size x size weights (row by row, centre at size / 2) from the
// source into the destination; the destination's alpha is kept. Pixels whose mask byte is 0 get
// blue, green and red 0 (the layer shows the source there). Of the non-zero weights (n of them),
// the k whose source pixel is not fully transparent make the sum; each channel becomes
// sum * n / (divisor * k) + bias, clamped to 0..255; a pixel without such taps keeps the source's
// colour. Reports progress through the effect for rectangles of more than 160000 pixels.
// Returns kEffectDone, kEffectCancelled, or kEffectFailed (no memory, a size below 1, a divisor of
// 0, maps of different sizes) without writing.
int ConvolveRect(int size, const int* kernel, int divisor, int bias, Effect* effect, const GRect& rect,
                 PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask);
