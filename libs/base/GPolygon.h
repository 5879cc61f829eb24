// The vertices of a polygon, in drawing order.
#pragma once
#include "GPoint.h"
#include "GVector.h"

class GPolygon : public GVector<GPoint>
{
  public:
    using GVector<GPoint>::GVector;
};
