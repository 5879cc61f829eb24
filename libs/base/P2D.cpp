/*
 * Does arithmetic on pairs of doubles, turns and measures them, and moves them to and from a
 * stream as 16 bytes. The compound operators change their object, while the free ones and Rotated
 * return a new value.
 */
#include "P2D.h"

#include "ByteOrder.h"
#include "GStream.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

using namespace byteorder;

constexpr double kHalfPi = 1.5707963267948966;

} // namespace

P2D P2D::Rotated(double angle) const
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // With y pointing down, a positive angle turns counter-clockwise on screen: (1, 0) turned by
    // pi/2 becomes (0, -1), from right to up.
    return P2D(c * x + s * y, -s * x + c * y);
}

double P2D::Length() const
{
    return std::sqrt(x * x + y * y);
}

bool P2D::Write(GStream& stream) const
{
    unsigned char b[16];
    PutLEDouble(b, x);
    PutLEDouble(b + 8, y);
    return stream.Write(b, 16) == 16;
}

bool P2D::Read(GStream& stream)
{
    unsigned char b[16];
    // Both coordinates are read into the buffer before either is set, so a short read leaves the
    // point unchanged.
    if (stream.Read(b, 16) != 16)
        return false;
    x = GetLEDouble(b);
    y = GetLEDouble(b + 8);
    return true;
}

P2D& P2D::operator+=(const P2D& p)
{
    x += p.x;
    y += p.y;
    return *this;
}

P2D& P2D::operator-=(const P2D& p)
{
    x -= p.x;
    y -= p.y;
    return *this;
}

P2D operator+(const P2D& a, const P2D& b)
{
    return P2D(a.x + b.x, a.y + b.y);
}
P2D operator-(const P2D& a, const P2D& b)
{
    return P2D(a.x - b.x, a.y - b.y);
}
P2D operator*(const P2D& p, double f)
{
    return P2D(p.x * f, p.y * f);
}
P2D operator*(double f, const P2D& p)
{
    return P2D(p.x * f, p.y * f);
}
P2D operator/(const P2D& p, double f)
{
    return P2D(p.x / f, p.y / f);
}
bool operator==(const P2D& a, const P2D& b)
{
    return a.x == b.x && a.y == b.y;
}
bool operator!=(const P2D& a, const P2D& b)
{
    return !(a == b);
}

double GetLineAngle(const P2D& p1, const P2D& p2)
{
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    // A vertical line takes atan2's own +-pi/2 like every other direction (so straight down is pi
    // and straight up 0); only a line without length has no direction and gives 0.
    if (dx == 0 && dy == 0)
        return 0;
    // The sum is not wrapped to 0..2pi: directions between left and up come out negative, so (0,
    // 0) to (-1, -1) gives -3pi/4 + pi/2 = -pi/4.
    return std::atan2(dy, dx) + kHalfPi;
}
