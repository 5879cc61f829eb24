/*
 * Converts colours between RGB and HSB by cutting the hue circle into six sectors of 60 degrees,
 * in each of which one channel holds the brightness, one the lowest value and one moves between
 * them. HSBToRGB works in floats, HSBToColorRef in truncating integers. Pack masks nothing, so its
 * callers clamp or compute each channel within 0 to 255 first.
 */
#include "ColorConv.h"

#include <cmath>

namespace
{

// Truncation toward zero that stays defined for NaN and huge values (held to lo..hi).
int TruncClamped(double value, int lo, int hi)
{
    // Negated so that NaN, which fails every comparison, ends at lo.
    if (!(value >= lo))
        return lo;
    if (value >= hi)
        return hi;
    return static_cast<int>(value);
}

uint32_t Pack(int r, int g, int b)
{
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}

} // namespace

HSBFloat RGBToHSB(float r, float g, float b)
{
    float max = r > g ? r : g;
    max = max > b ? max : b;
    float min = r < g ? r : g;
    min = min < b ? min : b;
    const float d = max - min;

    HSBFloat out;
    out.saturation = max == 0.0f ? 0.0f : d / max;
    out.brightness = max;
    float h = 0.0f;
    if (out.saturation != 0.0f)
    {
        // Exact comparison works because max is a copy of one channel. For (1, 0, 0.5) red leads
        // and h is -30, which the wrap below turns into 330.
        if (r == max)
            h = (g - b) * 60.0f / d;
        else if (g == max)
            h = (b - r) * 60.0f / d + 120.0f;
        else if (b == max)
            h = (r - g) * 60.0f / d + 240.0f;
    }
    if (h < 0.0f)
        h += 360.0f;
    else if (h > 360.0f)
        h -= 360.0f;
    out.hue = h;
    return out;
}

RGBFloat HSBToRGB(float h, float s, float v)
{
    if (s == 0.0f)
        return {v, v, v};
    if (h == 360.0f)
        h = 0.0f;
    const float h6 = h == 0.0f ? 0.0f : h * (1.0f / 60.0f);
    // A NaN or infinite hue enters neither branch below and keeps these zeros, so it counts as hue
    // 0.
    int i = 0;
    float f = 0.0f;
    if (h6 >= 0.0f && h6 < 6.0f)
    {
        i = static_cast<int>(h6);
        f = h6 - static_cast<float>(i);
    }
    else if (std::isfinite(h6))
    {
        // Outside the circle (a hue rounded just past 360, or a negative one): wrap into it,
        // so every hue lands in a sector.
        const float w = h6 - 6.0f * std::floor(h6 / 6.0f);
        // A tiny negative hue can round w up to 6; sector 5 with f = 1 then gives the same colour
        // as hue 0.
        i = w < 6.0f ? static_cast<int>(w) : 5;
        f = w - static_cast<float>(i);
    }
    const float p = (1.0f - s) * v;
    const float q = (1.0f - s * f) * v;
    const float t = (1.0f - (1.0f - f) * s) * v;
    switch (i)
    {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

uint32_t HSBToColorRef(float h, float s, float v)
{
    const int V = TruncClamped(v * 255.0f, 0, 255);
    const int S = TruncClamped(s * 255.0f, 0, 255);
    int H = TruncClamped(h * 255.0f, -2000000000, 2000000000);
    if (S == 0)
        return Pack(V, V, V);

    // 91800 is 360 * 255. Hue 90 at full saturation and brightness gives H = 22950, hh = 382,
    // sector 1 and f = 127, hence q = 128 and the colour (128, 255, 0).
    H %= 91800;
    if (H < 0)
        H += 91800;
    const int hh = H / 60;
    const int sector = hh / 255;
    const int f = hh % 255;
    const int p = V * (255 - S) / 255;
    const int q = V * (255 - S * f / 255) / 255;
    const int t = V * (255 - (255 - f) * S / 255) / 255;
    switch (sector)
    {
    case 0:
        return Pack(V, t, p);
    case 1:
        return Pack(q, V, p);
    case 2:
        return Pack(p, V, t);
    case 3:
        return Pack(p, q, V);
    case 4:
        return Pack(t, p, V);
    default:
        return Pack(V, p, q);
    }
}

uint32_t RGBToColorRef(float r, float g, float b)
{
    return Pack(TruncClamped(r * 255.0f + 0.5, 0, 255), TruncClamped(g * 255.0f + 0.5, 0, 255),
                TruncClamped(b * 255.0f + 0.5, 0, 255));
}

RGBFloat ColorRefToRGB(uint32_t c)
{
    // Bits above the low 24 are ignored.
    return {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>((c >> 16) & 0xFF) / 255.0f};
}
