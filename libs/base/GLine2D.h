// A line segment of the picture plane; Intersect, Project and Distance treat it as the infinite
// line through its two ends.
#pragma once
#include "P2D.h"

class GLine2D
{
  public:
    // Results of Intersect.
    enum
    {
        Crossing = 0,
        Parallel = 1,
        SameEnds = 2,
    };

    GLine2D() = default;
    GLine2D(const P2D& start, const P2D& end) : start(start), end(end) {}
    GLine2D(double x1, double y1, double x2, double y2) : start(x1, y1), end(x2, y2) {}

    // (-(end.y - start.y), end.x - start.x).
    P2D Normal() const;
    // 0 and the crossing point of the two lines, 1 when they are parallel, 2 when both segments
    // have the same two ends (in either order); the point is written only for 0.
    int Intersect(const GLine2D& other, P2D& point) const;
    // The foot of the perpendicular from the point; (0, 0) for a line without length.
    P2D Project(const P2D& point) const;
    // The distance from the foot to the point.
    double Distance(const P2D& point) const;
    double Length() const;
    // The unit vector from start to end; (0, 0) for a line without length.
    P2D Direction() const;

    P2D start;
    P2D end;
};
