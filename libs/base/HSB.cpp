/*
 * Derives brightness from the largest channel, saturation from the spread relative to it, and hue
 * from which channel is largest; black and greys keep hue 0.
 */
#include "HSB.h"

#include "GColor.h"

HSB::HSB(const GColor& color)
{
    // Dividing by 65536 (not 65535) is the inverse of GColor(HSB), so colours survive the trip.
    const double r = color.red / 65536.0;
    const double g = color.green / 65536.0;
    const double b = color.blue / 65536.0;

    double max = r >= g ? r : g;
    max = max >= b ? max : b;
    double min = r >= g ? g : r;
    min = min < b ? min : b;

    brightness = max;
    saturation = max == 0.0 ? 0.0 : (max - min) / max;
    hue = 0.0;
    if (saturation == 0.0)
        return;

    const double d = max - min;
    if (max == r)
        hue = (g - b) / (6.0 * d);
    else if (max == g)
        hue = (b - r) / (6.0 * d) + 1.0 / 3.0;
    else if (max == b)
        hue = (r - g) / (6.0 * d) + 2.0 / 3.0;

    // Red with more blue than green lands below 0: r 0.5, g 0, b 0.25 gives -1/12, stored as
    // 11/12.
    if (hue < 0.0)
        hue += 1.0;
    else if (hue >= 1.0)
        hue -= 1.0;
}
