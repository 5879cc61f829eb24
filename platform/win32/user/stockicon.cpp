// Each stock icon is a few filled shapes laid over each other, described on a 32-unit square and
// sampled several times a pixel, so both the large and the small icon have smooth edges and alpha.
#include "stockicon.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
struct Colour
{
    double r, g, b;
};

// A shape, and its colour at a point (so shapes can shade from top to bottom).
struct Layer
{
    std::function<bool(double, double)> inside;
    std::function<Colour(double, double)> colour;
};

std::function<Colour(double, double)> Flat(Colour c)
{
    return [c](double, double) { return c; };
}

// Lighter at the top, the given colour at the bottom.
std::function<Colour(double, double)> Shaded(Colour c)
{
    return [c](double, double y)
    {
        const double t = std::clamp((32.0 - y) / 32.0, 0.0, 1.0) * 0.3;
        return Colour{c.r + (255 - c.r) * t, c.g + (255 - c.g) * t, c.b + (255 - c.b) * t};
    };
}

std::function<bool(double, double)> Disc(double cx, double cy, double r)
{
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

std::function<bool(double, double)> Box(double l, double t, double r, double b)
{
    return [=](double x, double y) { return x >= l && x < r && y >= t && y < b; };
}

// A bar of the given half width from (ax, ay) to (bx, by), with round ends.
std::function<bool(double, double)> Stroke(double ax, double ay, double bx, double by, double half)
{
    return [=](double x, double y)
    {
        const double dx = bx - ax, dy = by - ay;
        const double len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
        const double px = ax + t * dx - x, py = ay + t * dy - y;
        return px * px + py * py <= half * half;
    };
}

// The part of a ring between two angles (degrees, clockwise from the right, y downward).
std::function<bool(double, double)> Arc(double cx, double cy, double r, double half, double from, double to)
{
    return [=](double x, double y)
    {
        const double d = std::hypot(x - cx, y - cy);
        if (d < r - half || d > r + half)
            return false;
        double a = std::atan2(y - cy, x - cx) * 180.0 / M_PI;
        while (a < from)
            a += 360.0;
        return a <= to;
    };
}

// A triangle pointing up, its edges pushed inward by `inset`.
std::function<bool(double, double)> Triangle(double inset)
{
    return [=](double x, double y)
    {
        const double apexX = 16, apexY = 2.5, bottom = 29.5, halfBase = 15;
        if (y > bottom - inset)
            return false;
        const double len = std::hypot(halfBase, bottom - apexY);
        // Signed distances to the left and right edges, positive inside.
        const double left = -((-halfBase) * (y - apexY) - (bottom - apexY) * (x - apexX)) / len;
        const double right = (halfBase * (y - apexY) - (bottom - apexY) * (x - apexX)) / len;
        return left >= inset && right >= inset;
    };
}

const Colour kWhite{255, 255, 255};
const Colour kBlack{0, 0, 0};

std::vector<Layer> Picture(int id)
{
    switch (id)
    {
    case 32512: // application: a window with a title bar
        return {{Box(2, 4, 30, 28), Flat({40, 40, 60})},
                {Box(3, 5, 29, 27), Flat({250, 250, 250})},
                {Box(3, 5, 29, 10), Shaded({20, 70, 170})}};
    case 32513: // error: a red disc with a white cross
        return {{Disc(16, 16, 15), Flat({140, 10, 10})},
                {Disc(16, 16, 14), Shaded({210, 30, 30})},
                {Stroke(10.5, 10.5, 21.5, 21.5, 2.2), Flat(kWhite)},
                {Stroke(21.5, 10.5, 10.5, 21.5, 2.2), Flat(kWhite)}};
    case 32514: // question: a blue bubble with a white question mark
        return {{Disc(16, 16, 15), Flat({20, 60, 150})},
                {Disc(16, 16, 14), Shaded({40, 100, 210})},
                {Arc(16, 12.5, 4.8, 1.9, 180, 405), Flat(kWhite)},
                {Stroke(19.4, 15.9, 16, 18.5, 1.9), Flat(kWhite)},
                {Stroke(16, 18.5, 16, 20, 1.9), Flat(kWhite)},
                {Disc(16, 24.8, 2.1), Flat(kWhite)}};
    case 32515: // warning: a yellow triangle with a black exclamation mark
        return {{Triangle(0), Flat({150, 110, 0})},
                {Triangle(1.2), Shaded({245, 190, 20})},
                {Stroke(16, 11, 16, 20.5, 1.9), Flat(kBlack)},
                {Disc(16, 25, 2.0), Flat(kBlack)}};
    case 32516: // information: a blue bubble with a white "i"
        return {{Disc(16, 16, 15), Flat({20, 60, 150})},
                {Disc(16, 16, 14), Shaded({40, 110, 220})},
                {Disc(16, 8.5, 2.2), Flat(kWhite)},
                {Stroke(16, 15, 16, 23.5, 2.1), Flat(kWhite)}};
    case 32517: // the system's logo: four coloured tiles
        return {{Box(4, 4, 15.5, 15.5), Shaded({220, 60, 30})},
                {Box(16.5, 4, 28, 15.5), Shaded({60, 170, 40})},
                {Box(4, 16.5, 15.5, 28), Shaded({30, 110, 220})},
                {Box(16.5, 16.5, 28, 28), Shaded({240, 190, 20})}};
    case 32518: // shield
    {
        auto shield = [](double inset)
        {
            return [inset](double x, double y)
            {
                if (y < 2 + inset || x < 4 + inset || x > 28 - inset)
                    return false;
                if (y <= 16)
                    return true;
                // Below the middle the sides curve in to a point at the bottom.
                const double t = (y - 16) / (30 - inset - 16);
                const double halfWidth = (12 - inset) * std::sqrt(std::max(0.0, 1 - t * t));
                return std::abs(x - 16) <= halfWidth;
            };
        };
        return {{shield(0), Flat({20, 50, 120})},
                {shield(1.3), Shaded({40, 100, 210})},
                {[shield](double x, double y) { return shield(3)(x, y) && (x < 16) == (y < 15); },
                 Shaded({240, 190, 20})}};
    }
    default:
        return {};
    }
}
} // namespace

namespace win32
{
bool DrawStockIcon(int id, int side, std::vector<std::uint32_t>& pixels)
{
    std::vector<Layer> layers = Picture(id);
    if (layers.empty() || side <= 0)
        return false;
    constexpr int kSamples = 4;
    const double scale = 32.0 / side;
    pixels.assign(static_cast<std::size_t>(side) * side, 0);
    for (int py = 0; py < side; ++py)
    {
        for (int px = 0; px < side; ++px)
        {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
            {
                for (int sx = 0; sx < kSamples; ++sx)
                {
                    const double x = (px + (sx + 0.5) / kSamples) * scale;
                    const double y = (py + (sy + 0.5) / kSamples) * scale;
                    const Layer* top = nullptr;
                    for (const Layer& layer : layers)
                        if (layer.inside(x, y))
                            top = &layer;
                    if (!top)
                        continue;
                    const Colour c = top->colour(x, y);
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    a += 1;
                }
            }
            if (a == 0)
                continue;
            auto channel = [](double v)
            { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
            const std::uint32_t alpha = channel(255.0 * a / (kSamples * kSamples));
            pixels[static_cast<std::size_t>(py) * side + px] =
                (alpha << 24) | (channel(r / a) << 16) | (channel(g / a) << 8) | channel(b / a);
        }
    }
    return true;
}
} // namespace win32
