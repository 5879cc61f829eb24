// MulDiv: number * numerator / denominator through a 64-bit product, rounded to the nearest
// integer with halves away from zero, as Windows computes it. -1 when the denominator is 0 or
// the result does not fit in 32 bits.
#pragma once

int MulDiv(int nNumber, int nNumerator, int nDenominator);
