/*
 * Works out plane geometry from a line's two end points: Project crosses the line with one laid
 * along its Normal, and Distance measures to the foot that Project finds.
 */
#include "GLine2D.h"

P2D GLine2D::Normal() const
{
    return P2D(-(end.y - start.y), end.x - start.x);
}

int GLine2D::Intersect(const GLine2D& other, P2D& point) const
{
    // Tested first, since such lines also give den 0 and would be reported as parallel.
    if ((start == other.start && end == other.end) || (start == other.end && end == other.start))
        return SameEnds;
    const P2D a = end - start;
    const P2D b = other.end - other.start;
    const double den = b.y * a.x - b.x * a.y;
    if (den == 0)
        return Parallel;
    // t counts along other and is not held to 0..1. For (0,0)-(2,0) and (1,1)-(1,3), den is 4 and
    // t is -0.5, so the point is (1,0).
    const double t = (a.x * (start.y - other.start.y) + a.y * (other.start.x - start.x)) / den;
    point = other.start + t * b;
    return Crossing;
}

P2D GLine2D::Project(const P2D& point) const
{
    const GLine2D perpendicular(point, point + Normal());
    P2D foot;
    if (Intersect(perpendicular, foot) != Crossing)
        return P2D();
    return foot;
}

double GLine2D::Distance(const P2D& point) const
{
    return (point - Project(point)).Length();
}

double GLine2D::Length() const
{
    return (end - start).Length();
}

P2D GLine2D::Direction() const
{
    const double length = Length();
    // A zero length would make every coordinate NaN.
    if (length == 0)
        return P2D();
    return (end - start) / length;
}
