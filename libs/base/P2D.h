// A real point or vector of the picture plane.
#pragma once
#include "GPoint.h"

class GStream;

class P2D
{
  public:
    P2D() = default;
    P2D(double x, double y) : x(x), y(y) {}
    explicit P2D(const GPoint& p) : x(p.x), y(p.y) {}

    // Turned by the angle in radians: (cos a * x + sin a * y, -sin a * x + cos a * y).
    P2D Rotated(double angle) const;
    double Length() const;

    // x then y as little-endian IEEE doubles; true when all 16 bytes moved.
    bool Write(GStream& stream) const;
    bool Read(GStream& stream);

    P2D& operator+=(const P2D& p);
    P2D& operator-=(const P2D& p);

    double x = 0.0;
    double y = 0.0;
};

P2D operator+(const P2D& a, const P2D& b);
P2D operator-(const P2D& a, const P2D& b);
P2D operator*(const P2D& p, double f);
P2D operator*(double f, const P2D& p);
P2D operator/(const P2D& p, double f);
// Exact comparison of both coordinates.
bool operator==(const P2D& a, const P2D& b);
bool operator!=(const P2D& a, const P2D& b);

// The direction from p1 to p2 as a compass angle in radians in window coordinates (y down):
// 0 up, pi/2 right, pi down, 3pi/2 left; 0 for two equal points.
double GetLineAngle(const P2D& p1, const P2D& p2);
