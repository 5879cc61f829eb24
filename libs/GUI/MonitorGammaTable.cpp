/*
 * Keeps the 768-byte curve block and a flag telling whether it was last built enabled. A rebuild
 * overwrites the block in place and sets the flag in the same call, so pointers into the block
 * stay valid.
 */
#include "MonitorGammaTable.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr std::array<unsigned char, 768> IdentityCurves()
{
    std::array<unsigned char, 768> table{};
    for (int i = 0; i < 768; ++i)
        table[i] = static_cast<unsigned char>(i % 256);
    return table;
}

void BuildCurve(unsigned char* curve, bool enabled, double gamma)
{
    // Outside the range the settings allow (or not a number) the curve would be meaningless.
    gamma = std::isnan(gamma) ? 1.0 : std::clamp(gamma, 0.25, 7.0);
    // With gamma 2, entry 64 becomes (64 / 255) ^ (1 / 2) * 255 = 127.7, cut to 127; entries 0 and
    // 255 keep their values at any gamma.
    for (int i = 0; i < 256; ++i)
        curve[i] = enabled ? static_cast<unsigned char>(std::pow(i / 255.0, 1.0 / gamma) * 255.0)
                           : static_cast<unsigned char>(i);
}
bool s_enabled = false;
} // namespace

std::array<unsigned char, 768> MonitorGammaTable = IdentityCurves();

void BuildGammaTables(bool enabled, double redGamma, double greenGamma, double blueGamma)
{
    s_enabled = enabled;
    BuildCurve(MonitorGammaTable.data(), enabled, redGamma);
    BuildCurve(MonitorGammaTable.data() + 256, enabled, greenGamma);
    BuildCurve(MonitorGammaTable.data() + 512, enabled, blueGamma);
}

// Red 0x80 reads entry 128, green 0x80 entry 384 and blue 0x80 entry 640.
uint32_t ApplyChannelTables(uint32_t color, const unsigned char* table)
{
    const uint32_t red = table[(color >> 16) & 0xff];
    const uint32_t green = table[256 + ((color >> 8) & 0xff)];
    const uint32_t blue = table[512 + (color & 0xff)];
    return red << 16 | green << 8 | blue;
}

bool IsMonitorGammaEnabled()
{
    return s_enabled;
}
