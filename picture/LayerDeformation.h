// The four-corner deformation of a layer: where the corners of its undeformed pixel map lie in
// the picture, and the projective mapping between the two. A plain record, copied by value.
#pragma once
#include "GMatrix3x3.h"
#include "GRect.h"
#include "P2D.h"

class GStream;
class PixMapARGB32;

class LayerDeformation
{
  public:
    // Corner indexes, clockwise from the top left of the undeformed map.
    enum
    {
        TopLeft = 0,
        TopRight = 1,
        BottomRight = 2,
        BottomLeft = 3
    };
    // Byte count of the stream form.
    enum
    {
        StreamSize = 225
    };

    // All zero, not valid; Init gives a usable deformation.
    LayerDeformation();

    // The identity of the rectangle: its size, its corners, the matrices.
    void Init(const GRect& rect);

    // Corner index modulo 4, so -1 is the bottom left and 4 the top left.
    P2D GetCorner(int index) const;
    // Set consecutive corners from the index on (each index taken modulo 4), then the matrices.
    void SetCorner(int index, const P2D& p);
    void SetCorners(int index, const P2D& p0, const P2D& p1);
    void SetCorners(int index, const P2D& p0, const P2D& p1, const P2D& p2);
    void SetCorners(int index, const P2D& p0, const P2D& p1, const P2D& p2, const P2D& p3);

    void Translate(const P2D& offset);
    // Mirror the corners about the centre of their horizontal (vertical) extent.
    void FlipHorizontal();
    void FlipVertical();
    // Turns the deformed layer about the centre, in picture coordinates (radians; positive turns
    // clockwise on screen). The valid byte stays as it is.
    void Rotate(double angle, const P2D& centre);

    // Validity (a strictly convex quadrilateral, all values finite) and, when valid, the matrices.
    // An invalid deformation keeps the matrices of the last valid one.
    void UpdateMatrices();

    // A point of the undeformed map mapped onto the picture.
    P2D MapPoint(const P2D& p) const;
    // The picture rectangle covered by the deformed map, truncated toward zero. Coordinates
    // beyond the int range are cut to it.
    GRect GetBounds() const;

    // Corners and size equal; matrices and validity are not compared.
    bool IsEqual(const LayerDeformation& other) const;
    bool IsDifferent(const LayerDeformation& other) const { return !IsEqual(other); }

    // Draws the deformed source into the target, whose top-left pixel stands for the top-left
    // corner of GetBounds. Mode 0 nearest, 1 bilinear; points outside the source are transparent
    // black; an invalid deformation clears the target; any other mode leaves it as it is.
    void Render(PixMapARGB32& target, const PixMapARGB32& source, int mode) const;

    // The 225-byte stream form: width, height, the corners, both matrices (little-endian doubles)
    // and the valid byte. Read changes nothing unless the whole record came through and holds
    // together (valid byte 0 or 1; a valid record with finite values).
    bool Write(GStream& stream) const;
    bool Read(GStream& stream);

    bool IsValid() const { return valid != 0; }
    double GetWidth() const { return width; }
    double GetHeight() const { return height; }
    const GMatrix3x3& GetForward() const { return forward; }
    const GMatrix3x3& GetInverse() const { return inverse; }

    double width;
    double height;
    P2D corners[4];
    GMatrix3x3 forward;
    GMatrix3x3 inverse;
    unsigned char valid;

  private:
    // True when the matrix takes the undeformed rectangle's corners onto the corners.
    bool MapsOntoCorners(const GMatrix3x3& m) const;
};
