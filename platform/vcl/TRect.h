// The class library's point and rectangle: the window system's POINT and RECT with the helpers
// drawing code uses. Rectangles exclude their right and bottom edge, as GDI does.
#pragma once
#include "windows.h"

// Adds no fields to POINT, so its address can go straight to a GDI call; the same holds for TSize
// and TRect.
struct TPoint : POINT
{
    TPoint() : POINT{0, 0} {}
    TPoint(int x_, int y_) : POINT{x_, y_} {}
    TPoint(const POINT& p) : POINT(p) {}
    bool operator==(const TPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const TPoint& o) const { return !(*this == o); }
};

struct TSize : SIZE
{
    TSize() : SIZE{0, 0} {}
    TSize(int cx_, int cy_) : SIZE{cx_, cy_} {}
    TSize(const SIZE& s) : SIZE(s) {}
};

struct TRect : RECT
{
    TRect() : RECT{0, 0, 0, 0} {}
    TRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    // bottomRight lies just outside: (2, 3) and (5, 7) give a width of 3 and a height of 4.
    TRect(const TPoint& topLeft, const TPoint& bottomRight)
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}
    {
    }
    TRect(const RECT& r) : RECT(r) {}
    // Negative when right is less than left, since nothing here reorders the edges.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    TPoint TopLeft() const { return TPoint(left, top); }
    TPoint BottomRight() const { return TPoint(right, bottom); }
    bool operator==(const TRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const TRect& o) const { return !(*this == o); }
};

inline TPoint Point(int x, int y)
{
    return TPoint(x, y);
}
inline TRect Rect(int left, int top, int right, int bottom)
{
    return TRect(left, top, right, bottom);
}
// Takes a size where Rect takes the far corner: Bounds(10, 20, 100, 50) equals Rect(10, 20, 110,
// 70).
inline TRect Bounds(int left, int top, int width, int height)
{
    return TRect(left, top, left + width, top + height);
}
