// Hue, saturation and brightness of a GColor, each as a fraction: hue 0 <= hue < 1 for one full
// turn, saturation and brightness 0 to 1. GColor(HSB) turns it back; its truncation to 16 bits
// may lose one unit of a channel, never more.
#pragma once

class GColor;

class HSB
{
  public:
    HSB() = default;
    HSB(double h, double s, double b) : hue(h), saturation(s), brightness(b) {}
    explicit HSB(const GColor& color);
    virtual ~HSB() = default;

    double hue = 0.0;
    double saturation = 0.0;
    double brightness = 0.0;
};
