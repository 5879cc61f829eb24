// Conversions between single-precision red/green/blue (each 0 to 1), hue/saturation/brightness
// (hue in degrees 0 to 360, the others 0 to 1) and packed BGR colours (red in the low byte).
// The blend modes and several effects are built on them, so their float arithmetic is exact as
// written; keep this file compiled without contraction of multiply-adds.
#pragma once
#include <cstdint>

struct RGBFloat
{
    float red;
    float green;
    float blue;
};

struct HSBFloat
{
    float hue;
    float saturation;
    float brightness;
};

HSBFloat RGBToHSB(float red, float green, float blue);
inline HSBFloat RGBToHSB(const RGBFloat& c)
{
    return RGBToHSB(c.red, c.green, c.blue);
}

// The hue must lie in 0 to 360 (360 counts as 0); hues outside wrap around the circle.
RGBFloat HSBToRGB(float hue, float saturation, float brightness);
inline RGBFloat HSBToRGB(const HSBFloat& c)
{
    return HSBToRGB(c.hue, c.saturation, c.brightness);
}

// Integer arithmetic after the first step. Negative hues wrap around the circle; brightness and
// saturation are held to 0 to 255 after scaling so no byte spills into its neighbour.
uint32_t HSBToColorRef(float hue, float saturation, float brightness);

// Rounded to the nearest byte; each byte is held to 0 to 255 (inputs belong in 0 to 1).
uint32_t RGBToColorRef(float red, float green, float blue);
inline uint32_t RGBToColorRef(const RGBFloat& c)
{
    return RGBToColorRef(c.red, c.green, c.blue);
}

RGBFloat ColorRefToRGB(uint32_t bgr);
