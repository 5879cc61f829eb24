#include "ToneGammaTable.h"

#include <cmath>

namespace
{
constexpr float kSmallestGamma = 0.25f;
// Far below the smallest step between two results of the curve that are not whole levels, far
// above the rounding error of pow and of the product.
constexpr double kLevelSlack = 1e-9;
} // namespace

std::array<int, 256> BuildGammaTable(float gamma)
{
    const float g = gamma >= kSmallestGamma ? gamma : kSmallestGamma;
    const double power = 1.0 / double(g);
    std::array<int, 256> table;
    for (int i = 0; i < 256; ++i)
    {
        const double v = std::pow(double(i) / 255.0, power) * 255.0 + kLevelSlack;
        table[size_t(i)] = v >= 255.0 ? 255 : int(v);
    }
    return table;
}
