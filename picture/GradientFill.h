// What a gradient fill of a layer is given: the shape and repetition settings of the gradient
// tool and the colours of the current gradient.
#pragma once
#include <cstdint>
#include <functional>

struct GradientFill
{
    // Fill shapes.
    enum : int
    {
        FillLinear = 0,
        FillCircular = 1,
        FillConical = 2,
        FillSquare = 3,
        FillRectangle = 4
    };

    // One of the shapes; any other value fills linearly.
    int fillMode = FillLinear;
    int repetitions = 0;
    // The gradient is sampled into maxColors colours when the limit is on.
    bool maxColorsOn = false;
    int maxColors = 255;
    // Positions before the start are mirrored rather than held at the ends.
    bool repeat = false;
    // The colour of the gradient at value on a scale from 0 to last: bits 0-7 red, 8-15 green,
    // 16-23 blue, 24-31 transparency (0 opaque). Empty when there is no current gradient.
    std::function<uint32_t(uint32_t last, uint32_t value)> colorAt;
};
