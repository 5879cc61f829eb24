/*
 * Builds, combines, inverts, applies and stores projective transforms of the plane. Points are
 * columns, so in a product the right-hand matrix acts first: Translate, Scale and Rotate add a
 * step after those already in the matrix, while Multiply puts its argument before them.
 * SetRectToQuad relies on both orders to chain rectangle, unit square and quadrilateral.
 */
#include "GMatrix3x3.h"

#include "ByteOrder.h"
#include "GStream.h"

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace byteorder;

void GMatrix3x3::SetIdentity()
{
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(m, identity, sizeof m);
}

double GMatrix3x3::Determinant() const
{
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[3] * (m[1] * m[8] - m[2] * m[7]) +
           m[6] * (m[1] * m[5] - m[2] * m[4]);
}

bool GMatrix3x3::Invert()
{
    const double det = Determinant();
    // A NaN or infinite determinant would fill the matrix with NaN as surely as a zero one.
    if (det == 0 || !std::isfinite(det))
        return false;
    // The transposed cofactors over the determinant, collected apart because the entries still to
    // come read the old values.
    const double r[9] = {
        (m[4] * m[8] - m[5] * m[7]) / det, (m[7] * m[2] - m[8] * m[1]) / det,
        (m[5] * m[1] - m[4] * m[2]) / det, (m[5] * m[6] - m[8] * m[3]) / det,
        (m[8] * m[0] - m[2] * m[6]) / det, (m[2] * m[3] - m[5] * m[0]) / det,
        (m[7] * m[3] - m[4] * m[6]) / det, (m[1] * m[6] - m[7] * m[0]) / det,
        (m[4] * m[0] - m[1] * m[3]) / det,
    };
    std::memcpy(m, r, sizeof m);
    return true;
}

P2D GMatrix3x3::Transform(const P2D& p) const
{
    // w carries the perspective. With a last row of 0 0 1 it is 1, and the division changes
    // nothing.
    const double w = m[6] * p.x + m[7] * p.y + m[8];
    const double factor = w != 0 ? 1 / w : 1;
    return P2D((m[0] * p.x + m[1] * p.y + m[2]) * factor, (m[3] * p.x + m[4] * p.y + m[5]) * factor);
}

void GMatrix3x3::Translate(double dx, double dy)
{
    for (int i = 0; i < 3; ++i)
    {
        // Adding a multiple of the last row keeps this correct for a matrix with perspective; in
        // an affine one only m[2] and m[5] change.
        m[i] += dx * m[6 + i];
        m[3 + i] += dy * m[6 + i];
    }
}

void GMatrix3x3::Scale(double sx, double sy)
{
    for (int i = 0; i < 3; ++i)
    {
        m[i] *= sx;
        m[3 + i] *= sy;
    }
}

void GMatrix3x3::Rotate(double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (int i = 0; i < 3; ++i)
    {
        // Both old values go into both new ones, so they are saved before either is overwritten.
        const double r0 = m[i];
        const double r1 = m[3 + i];
        m[i] = c * r0 - s * r1;
        m[3 + i] = s * r0 + c * r1;
    }
}

void GMatrix3x3::Multiply(const GMatrix3x3& n)
{
    // A separate result lets n be this same matrix.
    double r[9];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r[row * 3 + col] =
                m[row * 3] * n.m[col] + m[row * 3 + 1] * n.m[3 + col] + m[row * 3 + 2] * n.m[6 + col];
    std::memcpy(m, r, sizeof m);
}

void GMatrix3x3::SetRectToQuad(const GRect& rect, const P2D& p0, const P2D& p1, const P2D& p2, const P2D& p3)
{
    const double w = static_cast<double>(rect.right) - rect.left;
    const double h = static_cast<double>(rect.bottom) - rect.top;
    const double sx = w > 0 ? 1 / w : 1;
    const double sy = h > 0 ? 1 / h : 1;

    // Unit square onto the quadrilateral.
    const double dx1 = p1.x - p3.x, dx2 = p2.x - p3.x, sumX = p0.x - p1.x + p3.x - p2.x;
    const double dy1 = p1.y - p3.y, dy2 = p2.y - p3.y, sumY = p0.y - p1.y + p3.y - p2.y;
    GMatrix3x3 q;
    if (sumX == 0 && sumY == 0)
    {
        // A parallelogram: the affine case.
        q = GMatrix3x3(p1.x - p0.x, p3.x - p1.x, p0.x, p1.y - p0.y, p3.y - p1.y, p0.y, 0, 0, 1);
    }
    else
    {
        // g and k solve the two equations that send (1, 1) to p3. With p0 (0,0), p1 (2,0), p2
        // (0,2) and p3 (4,4), det is -12 and both come out as -1/3; w at (1, 1) is then 1/3.
        const double det = dx1 * dy2 - dy1 * dx2;
        // det is 0 when p1, p2 and p3 lie on one line. The 1s then stand, and p0, p1 and p2 are
        // still met exactly.
        double g = 1, k = 1;
        if (det != 0)
        {
            g = (sumX * dy2 - sumY * dx2) / det;
            k = (sumY * dx1 - sumX * dy1) / det;
        }
        q = GMatrix3x3((g + 1) * p1.x - p0.x, (k + 1) * p2.x - p0.x, p0.x, (g + 1) * p1.y - p0.y,
                       (k + 1) * p2.y - p0.y, p0.y, g, k, 1);
    }

    // The rectangle onto the unit square.
    GMatrix3x3 a;
    // The shift must come before the scaling: left goes to 0 first, and only then does right land
    // on 1.
    a.Translate(-static_cast<double>(rect.left), -static_cast<double>(rect.top));
    a.Scale(sx, sy);

    q.Multiply(a);
    *this = q;
}

bool GMatrix3x3::Write(GStream& stream) const
{
    unsigned char b[72];
    for (int i = 0; i < 9; ++i)
        PutLEDouble(b + 8 * i, m[i]);
    return stream.Write(b, 72) == 72;
}

bool GMatrix3x3::Read(GStream& stream)
{
    unsigned char b[72];
    // Filled into a buffer first, so a short read leaves the matrix as it was.
    if (stream.Read(b, 72) != 72)
        return false;
    for (int i = 0; i < 9; ++i)
        m[i] = GetLEDouble(b + 8 * i);
    return true;
}

bool operator==(const GMatrix3x3& a, const GMatrix3x3& b)
{
    // An exact comparison without tolerance; a NaN entry makes a matrix unequal even to itself.
    for (int i = 0; i < 9; ++i)
        if (a.m[i] != b.m[i])
            return false;
    return true;
}

bool operator!=(const GMatrix3x3& a, const GMatrix3x3& b)
{
    return !(a == b);
}
