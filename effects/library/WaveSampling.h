// The sampling of the wave and dent effects: a position between pixels takes the whole pixel at its
// floor and the fraction towards the next one (so positions in (-1, 0) mix columns -1 and 0), and
// each colour byte is mixed in single precision and truncated toward zero.
#pragma once

#include <cmath>
#include <cstdint>

namespace wavesampling
{

struct Cell
{
    int x0;
    int y0;
    float fx;
    float fy;
};

inline Cell CellAt(float sx, float sy)
{
    const float fx0 = std::floor(sx);
    const float fy0 = std::floor(sy);
    return Cell{int(fx0), int(fy0), sx - fx0, sy - fy0};
}

inline int MixByte(int p00, int p10, int p01, int p11, float fx, float fy)
{
    const float top = float(p00) + float(p10 - p00) * fx;
    const float bottom = float(p01) + float(p11 - p01) * fx;
    return int(top + (bottom - top) * fy);
}

// Blue, green and red of the four neighbours mixed: 0x00RRGGBB.
inline uint32_t MixColour(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, float fx, float fy)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int v = MixByte(int(p00 >> shift & 0xFF), int(p10 >> shift & 0xFF), int(p01 >> shift & 0xFF),
                              int(p11 >> shift & 0xFF), fx, fy);
        result |= uint32_t(v) << shift;
    }
    return result;
}

} // namespace wavesampling
