#include "GColor.h"

#include "HSB.h"

#include <cmath>

namespace
{

uint32_t High(uint16_t channel)
{
    return channel >> 8;
}

uint16_t FromByte(uint32_t value)
{
    return static_cast<uint16_t>((value & 0xFF) << 8);
}

// Truncates value * 65536 into a channel. Brightness 1.0 would give 65536, and values far out
// of range or NaN would make the conversion undefined, so those are held to 0 to 65535.
uint16_t ToChannel(double value)
{
    double scaled = value * 65536.0;
    if (!(scaled >= 0.0))
        return 0;
    if (scaled >= 65535.0)
        return 65535;
    return static_cast<uint16_t>(scaled);
}

} // namespace

GColor::GColor() : red(0), green(0), blue(0), alpha(0) {}

GColor::GColor(uint32_t abgr) : GColor()
{
    SetABGR(abgr);
}

GColor::GColor(const GColor& other) = default;

GColor::GColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    : red(FromByte(r)), green(FromByte(g)), blue(FromByte(b)), alpha(FromByte(a))
{
}

GColor::GColor(const HSB& hsb) : GColor()
{
    const double h = hsb.hue;
    const double s = hsb.saturation;
    const double v = hsb.brightness;
    double r = v, g = v, b = v;
    if (s != 0.0)
    {
        const double h6 = h * 6.0;
        // A hue of 1 or more (or below 0) has no sector of its own; it wraps around the circle
        // like the angle it stands for. NaN counts as hue 0.
        int i = 0;
        double f = 0.0;
        if (h6 >= 0.0 && h6 < 6.0)
        {
            i = static_cast<int>(h6);
            f = (h - i * (1.0 / 6.0)) * 6.0;
        }
        else if (std::isfinite(h6))
        {
            double w = h6 - 6.0 * std::floor(h6 / 6.0);
            i = w < 6.0 ? static_cast<int>(w) : 5;
            f = w - i;
        }
        const double p = (1.0 - s) * v;
        const double q = (1.0 - s * f) * v;
        const double t = (1.0 - (1.0 - f) * s) * v;
        switch (i)
        {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
        }
    }
    red = ToChannel(r);
    green = ToChannel(g);
    blue = ToChannel(b);
}

GColor::~GColor() = default;

GColor& GColor::operator=(const GColor& other) = default;

uint32_t GColor::GetBGR() const
{
    return High(red) | High(green) << 8 | High(blue) << 16;
}

uint32_t GColor::GetABGR() const
{
    return GetBGR() | High(alpha) << 24;
}

void GColor::SetARGB(uint32_t argb)
{
    alpha = FromByte(argb >> 24);
    red = FromByte(argb >> 16);
    green = FromByte(argb >> 8);
    blue = FromByte(argb);
}

void GColor::SetABGR(uint32_t abgr)
{
    alpha = FromByte(abgr >> 24);
    blue = FromByte(abgr >> 16);
    green = FromByte(abgr >> 8);
    red = FromByte(abgr);
}

uint32_t GColor::GetRGB() const
{
    return High(red) << 16 | High(green) << 8 | High(blue);
}

uint32_t GColor::GetARGB() const
{
    return GetRGB() | High(alpha) << 24;
}
