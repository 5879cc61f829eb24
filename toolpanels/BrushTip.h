// The sampler with which a brush scales its tip mask to the working tip: pixel (x, y) of the
// target, scale = target side / n, from the n x n bytes. Enlarging interpolates bilinearly in 1/256
// weights, reducing averages the box of source pixels the target pixel covers.
#pragma once
#include <cstdint>

uint8_t sampleBilinear8(int x, int y, double scale, const uint8_t* data, int n);
