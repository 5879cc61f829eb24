// A rectangle over the picture: the first point is its position, the second its size (a text
// object's caret and selection areas).
#pragma once
#include "GVector.h"
#include "Shape.h"

class ShapeRect : public Shape
{
  public:
    ShapeRect(const GPoint& first, const GPoint& second) : Shape(first), second(second) {}

    GPoint second;
};

// The rectangles of one text object; the vector deletes them.
class ShapeRectVector : public GPtrOwnerVector<ShapeRect*>
{
};

// The picture's list of such vectors; it does not own them.
class ShapeRectVectors : public GVector<ShapeRectVector*>
{
};
