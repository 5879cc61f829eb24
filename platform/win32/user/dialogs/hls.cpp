/*
 * Converts colours between RGB bytes and whole-number hue, luminance and saturation. Both
 * directions calculate with fractions from 0 to 1 and round only at the end. The way back reads
 * red, green and blue off one hue curve at points a third of a turn apart.
 */
#include "dialogs/hls.h"

#include <algorithm>
#include <cmath>

namespace win32::dlg
{

Hls RgbToHls(COLORREF rgb)
{
    const double r = GetRValue(rgb) / 255.0;
    const double g = GetGValue(rgb) / 255.0;
    const double b = GetBValue(rgb) / 255.0;
    const double hi = std::max({r, g, b});
    const double lo = std::min({r, g, b});
    const double l = (hi + lo) / 2;
    Hls out;
    out.l = static_cast<int>(std::lround(l * kHlsMax));
    if (hi == lo)
    {
        // A grey has no hue; the dialog shows it as the hue of red.
        out.h = 0;
        out.s = 0;
        return out;
    }
    const double d = hi - lo;
    const double s = l <= 0.5 ? d / (hi + lo) : d / (2 - hi - lo);
    double h = 0;
    if (hi == r)
        h = (g - b) / d;
    else if (hi == g)
        h = 2 + (b - r) / d;
    else
        h = 4 + (r - g) / d;
    h /= 6;
    if (h < 0)
        h += 1;
    // Rounding can reach 240, the same hue as 0: RGB(255, 0, 1) gives 239.84, then 240, and the
    // remainder makes it 0.
    out.h = static_cast<int>(std::lround(h * kHlsMax)) % kHlsMax;
    out.s = static_cast<int>(std::lround(s * kHlsMax));
    return out;
}

namespace
{
// The hue curve rises from m1 to m2, stays there, falls back and rests at m1. The shifted hue is
// first wrapped into 0 to 1.
double Channel(double m1, double m2, double h)
{
    if (h < 0)
        h += 1;
    if (h > 1)
        h -= 1;
    if (h * 6 < 1)
        return m1 + (m2 - m1) * h * 6;
    if (h * 2 < 1)
        return m2;
    if (h * 3 < 2)
        return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
    return m1;
}

BYTE Byte(double v)
{
    return static_cast<BYTE>(std::clamp<long>(std::lround(v * 255), 0, 255));
}
} // namespace

COLORREF HlsToRgb(const Hls& in)
{
    // The second remainder makes negative hues wrap too: -10 becomes 230.
    const double h = ((in.h % kHlsMax) + kHlsMax) % kHlsMax / static_cast<double>(kHlsMax);
    const double l = std::clamp(in.l, 0, kHlsMax) / static_cast<double>(kHlsMax);
    const double s = std::clamp(in.s, 0, kHlsMax) / static_cast<double>(kHlsMax);
    if (s == 0)
        return RGB(Byte(l), Byte(l), Byte(l));
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double m1 = 2 * l - m2;
    return RGB(Byte(Channel(m1, m2, h + 1.0 / 3)), Byte(Channel(m1, m2, h)),
               Byte(Channel(m1, m2, h - 1.0 / 3)));
}

} // namespace win32::dlg
