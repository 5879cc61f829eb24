// A 3 x 3 projective matrix acting on column vectors (x, y, 1): it maps a layer's rectangle onto
// the four freely placed corners of its deformation.
#pragma once
#include "GRect.h"
#include "P2D.h"

class GStream;

class GMatrix3x3
{
  public:
    // The identity.
    GMatrix3x3() { SetIdentity(); }
    GMatrix3x3(double m0, double m1, double m2, double m3, double m4, double m5, double m6, double m7,
               double m8)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8}
    {
    }

    void SetIdentity();
    double Determinant() const;
    // False, and the matrix unchanged, when it cannot be inverted.
    bool Invert();
    // A divisor w of 0 is taken as 1.
    P2D Transform(const P2D& p) const;

    // Each multiplies from the left: M = T * M, S * M, R * M.
    void Translate(double dx, double dy);
    void Scale(double sx, double sy);
    void Rotate(double angle);
    // M = M * n.
    void Multiply(const GMatrix3x3& n);

    // The matrix that maps the rectangle's corners (left, top), (right, top), (left, bottom) and
    // (right, bottom) onto the four points given.
    void SetRectToQuad(const GRect& rect, const P2D& topLeft, const P2D& topRight, const P2D& bottomLeft,
                       const P2D& bottomRight);

    // m0 to m8 as little-endian IEEE doubles, 72 bytes; true when all of them moved.
    bool Write(GStream& stream) const;
    bool Read(GStream& stream);

    // Row order: m[0] m[1] m[2] is the first row.
    double m[9];
};

bool operator==(const GMatrix3x3& a, const GMatrix3x3& b);
bool operator!=(const GMatrix3x3& a, const GMatrix3x3& b);
