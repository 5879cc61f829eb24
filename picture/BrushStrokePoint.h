// One recorded point of a brush stroke, in picture coordinates.
#pragma once
#include "GPoint.h"

#include <cstdint>

class BrushStrokePoint
{
  public:
    BrushStrokePoint() = default;
    // newStroke is set when a new stroke starts at this point.
    BrushStrokePoint(const GPoint& p, bool newStroke) : x(p.x), y(p.y), newStroke(newStroke) {}

    GPoint GetPoint() const { return GPoint(x, y); }

    int32_t x = 0;
    int32_t y = 0;
    bool newStroke = false;
};
