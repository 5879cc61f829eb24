/*
 * Computes a landscape from formulas, without any image file or random source, so equal sizes give
 * equal pixels. DrawSamplePicture takes several sample points in each pixel, asks Scene for the
 * colour at each and stores the rounded mean. Scene works in fractions of the picture, so the
 * shapes scale with its size, and it paints from back to front: each shape that covers the point
 * replaces or tints the colour so far. Moving a shape within Scene therefore changes what hides
 * what.
 */
#include "SamplePicture.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace effectthumbs
{

namespace
{

struct Rgb
{
    double r, g, b;
};

Rgb Mix(const Rgb& a, const Rgb& b, double t)
{
    // Callers pass weights outside 0..1 and rely on this limit: for the sky at v = 0.7 the weight
    // is 1.25, which stays at the pale end.
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Smooth value noise from a fixed lattice: texture for the hills and the water.
double Hash(int x, int y)
{
    // Unsigned arithmetic wraps on overflow by definition, so large or negative lattice points are
    // fine too. The low 16 bits of the result become a value from 0 to 1, both included.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double Noise(double x, double y)
{
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    const double fx = x - x0;
    const double fy = y - y0;
    // The weight is flat at both ends, so neighbouring cells join without a crease; fx = 0.25
    // gives about 0.156.
    const double sx = fx * fx * (3 - 2 * fx);
    const double sy = fy * fy * (3 - 2 * fy);
    const double top = Hash(x0, y0) + (Hash(x0 + 1, y0) - Hash(x0, y0)) * sx;
    const double bottom = Hash(x0, y0 + 1) + (Hash(x0 + 1, y0 + 1) - Hash(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// The colour at (u, v), both 0..1 across the picture.
Rgb Scene(double u, double v)
{
    const double horizon = 0.56;
    // Sky: deep blue above, pale near the horizon.
    Rgb colour = Mix({40, 90, 190}, {185, 215, 245}, v / horizon);
    // Sun with a soft glow.
    const double sun = std::hypot(u - 0.74, v - 0.2);
    if (sun < 0.085)
        colour = {255, 236, 120};
    else if (sun < 0.16)
        colour = Mix({255, 230, 150}, colour, (sun - 0.085) / 0.075);
    // A cloud of three discs.
    for (const auto& [cx, cy, radius] :
         {std::tuple{0.22, 0.16, 0.07}, {0.31, 0.13, 0.09}, {0.4, 0.17, 0.065}})
        if (std::hypot((u - cx) * 1.0, (v - cy) * 1.6) < radius)
            colour = Mix({250, 250, 252}, {215, 222, 235}, (v - cy + radius) / (2 * radius));
    // Far hills, bluish green.
    const double far = horizon - 0.09 - 0.05 * std::sin(u * 7.0 + 1.0) - 0.03 * std::sin(u * 17.0);
    // v grows downwards, so larger values lie below the ridge.
    if (v > far)
        colour = Mix({95, 140, 120}, {70, 120, 95}, (v - far) * 6);
    // Near hill, green with texture.
    const double nearHill = horizon + 0.02 - 0.08 * std::sin(u * 3.2 + 0.4);
    if (v > nearHill)
    {
        // The weights add up to 1, so n stays within 0..1 and shifts the shade below by at most a
        // quarter either way.
        const double n = Noise(u * 40, v * 40) * 0.6 + Noise(u * 90, v * 90) * 0.4;
        colour = Mix({60, 150, 50}, {30, 95, 25}, (v - nearHill) * 2.2 + (n - 0.5) * 0.5);
    }
    // The lake at the lower left, with ripples.
    const double lake = std::hypot((u - 0.25) / 0.3, (v - 0.86) / 0.1);
    // Inside an ellipse with half-axes 0.3 and 0.1: lake is 0 at its centre and 1 on the shore.
    if (lake < 1.0)
    {
        // Bands across the picture, bent by up to 4 radians of noise so that they don't run
        // straight.
        const double ripple = 0.5 + 0.5 * std::sin(v * 160 + Noise(u * 12, v * 30) * 4);
        colour = Mix({40, 95, 170}, {120, 175, 225}, ripple * 0.6 + (1 - lake) * 0.3);
    }
    // The house: walls, roof, door and window.
    const double hx0 = 0.56, hx1 = 0.8, hy0 = 0.58, hy1 = 0.78;
    if (u > hx0 && u < hx1 && v > hy0 && v < hy1)
    {
        colour = {235, 225, 200};
        if (u > 0.6 && u < 0.66 && v > 0.67)
            colour = {120, 70, 40};
        if (u > 0.7 && u < 0.76 && v > 0.62 && v < 0.68)
            colour = (std::fabs(u - 0.73) < 0.004 || std::fabs(v - 0.65) < 0.004) ? Rgb{240, 240, 240}
                                                                                  : Rgb{90, 150, 210};
    }
    // Grows from 0 at the ridge (v = 0.45) to 0.14 at the top of the walls (v = 0.58). The walls
    // reach 0.12 from the middle, so the eaves stand out by 0.02 on each side.
    const double roofHalf = (v - 0.45) / 0.13 * (hx1 - hx0 + 0.04) / 2;
    if (v >= 0.45 && v <= hy0 && std::fabs(u - (hx0 + hx1) / 2) < roofHalf)
        colour = Mix({200, 50, 40}, {150, 30, 25}, (v - 0.45) / 0.13);
    // A tree beside the house.
    if (u > 0.865 && u < 0.885 && v > 0.62 && v < 0.8)
        colour = {100, 65, 35};
    // Drawn after the trunk, whose top it covers. The factor 0.8 makes the crown taller than wide.
    if (std::hypot(u - 0.875, (v - 0.57) * 0.8) < 0.07)
        colour = Mix({40, 120, 40}, {20, 80, 25}, Noise(u * 60, v * 60));
    // Flowers in the grass.
    for (int i = 0; i < 14; ++i)
    {
        // The hash only jitters the even spacing, and its fixed arguments put each flower in the
        // same place for every sample.
        const double fu = 0.05 + 0.065 * i + 0.02 * Hash(i, 3);
        const double fv = 0.74 + 0.2 * Hash(i, 7);
        // The limit of 1.05 keeps the flowers off the water and a thin rim around it.
        if (lake > 1.05 && std::hypot(u - fu, v - fv) < 0.012)
            colour = (i % 3 == 0) ? Rgb{250, 220, 40} : (i % 3 == 1) ? Rgb{235, 60, 90} : Rgb{250, 250, 250};
    }
    return colour;
}

uint8_t Byte(double value)
{
    // Limited before the cast, which would turn 256 into 0. The bounds are long because std::clamp
    // needs them to match the type std::lround returns.
    return uint8_t(std::clamp(std::lround(value), 0L, 255L));
}

} // namespace

std::vector<uint8_t> DrawSamplePicture(int width, int height)
{
    // Widened before multiplying, so the product is not formed in int.
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    // Four samples a pixel smooth the shapes' edges.
    constexpr int kSub = 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            Rgb sum{0, 0, 0};
            for (int j = 0; j < kSub; ++j)
                for (int i = 0; i < kSub; ++i)
                {
                    // Samples sit at the middles of the sub-cells, 0.25 and 0.75 into the pixel:
                    // in a picture 4 wide, pixel 3 is sampled at u = 0.8125 and 0.9375.
                    const Rgb c = Scene((x + (i + 0.5) / kSub) / width, (y + (j + 0.5) / kSub) / height);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            constexpr double n = kSub * kSub;
            p[0] = Byte(sum.b / n);
            p[1] = Byte(sum.g / n);
            p[2] = Byte(sum.r / n);
            p[3] = 255;
        }
    return pixels;
}

} // namespace effectthumbs
