// An integer rectangle. Right and bottom lie one past the last column and row. It is empty when
// left equals right or top equals bottom (and only then).
#pragma once
#include "GPoint.h"
#include "P2D.h"

class GStream;

class GRect
{
  public:
    GRect() = default;
    GRect(int left, int top, int right, int bottom) : left(left), top(top), right(right), bottom(bottom) {}
    // Left and top from the first point, right and bottom from the second; not normalised.
    GRect(const GPoint& topLeft, const GPoint& bottomRight);
    // Each coordinate truncated toward zero.
    GRect(const P2D& a, const P2D& b);

    static GRect FromPosAndSize(const GPoint& position, const GPoint& size);
    static GRect FromSize(const GPoint& size);
    static GRect FromPoint(const GPoint& p);

    int GetWidth() const;
    int GetHeight() const;
    GPoint GetSize() const;
    GPoint GetTopLeft() const { return GPoint(left, top); }
    GPoint GetBottomRight() const { return GPoint(right, bottom); }
    void SetBottomRight(const GPoint& p);

    // Swap left and right when right is smaller, top and bottom when bottom is smaller.
    void Normalize();
    GRect Normalized() const;

    // Left and top minus n, right and bottom plus n.
    void Inflate(int n);
    GRect Inflated(int n) const;

    // The degenerate rectangles along the four sides.
    GRect LeftEdge() const { return GRect(left, top, left, bottom); }
    GRect TopEdge() const { return GRect(left, top, right, top); }
    GRect RightEdge() const { return GRect(right, top, right, bottom); }
    GRect BottomEdge() const { return GRect(left, bottom, right, bottom); }

    // This rectangle is not tested for emptiness: its coordinates count even when it is empty.
    GRect Union(const GRect& other) const;
    GRect Intersect(const GRect& other) const;
    bool IsEmpty() const { return left == right || top == bottom; }
    bool Contains(const GPoint& p) const;
    // An empty rectangle is contained only when it is (0, 0, 0, 0).
    bool Contains(const GRect& other) const;

    GRect& operator+=(const GPoint& p);
    GRect& operator-=(const GPoint& p);

    // Big-endian form: left, top, right, bottom as big-endian signed 32-bit values.
    bool ReadBE(GStream& stream);
    bool WriteBE(GStream& stream) const;
    // Native form: the same as little-endian values.
    bool ReadRaw(GStream& stream);
    bool WriteRaw(GStream& stream) const;

    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// All four coordinates moved by the point.
GRect operator+(const GRect& r, const GPoint& p);
GRect operator-(const GRect& r, const GPoint& p);
bool operator==(const GRect& a, const GRect& b);
bool operator!=(const GRect& a, const GRect& b);
