// The gamma curve of the tone effects as a table: (i / 255)^(1 / gamma) × 255, truncated.
#pragma once
#include <array>

// A gamma below the smallest one the effects offer (0, or not a number) is taken as that one, so
// that every entry is set. Gamma 1 gives the identity for every level: the division is exact
// and a result a rounding error below a whole level counts as that level.
std::array<int, 256> BuildGammaTable(float gamma);
