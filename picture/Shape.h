// A shape drawn over the picture; its first point, (0, 0) by default.
#pragma once
#include "GPoint.h"

class Shape
{
  public:
    Shape() = default;
    explicit Shape(const GPoint& p) : point(p) {}
    virtual ~Shape() = default;

    GPoint point;
};
