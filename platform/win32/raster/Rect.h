// Rectangles of the raster core: left and top inclusive, right and bottom exclusive, so a
// rectangle of width w covers the pixels left .. left + w - 1.
#pragma once
#include <algorithm>
#include <cstdint>

namespace raster
{

// Every coordinate the raster core handles lies in [kMinCoord, kMaxCoord]; the sums and products
// of the region code stay far from overflow in this range. It matches the 27-bit coordinate
// space of the platform's graphics.
constexpr int kMinCoord = -(1 << 27);
constexpr int kMaxCoord = (1 << 27);

inline int ClampCoord(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, kMinCoord, kMaxCoord));
}

struct Point
{
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    Rect() = default;
    Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    static Rect FromSize(int x, int y, int w, int h) { return Rect(x, y, x + w, y + h); }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    // True when `r` lies inside; an empty `r` lies inside every rectangle.
    bool Contains(const Rect& r) const
    {
        return r.IsEmpty() || (r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom);
    }
    bool Intersects(const Rect& r) const
    {
        return !IsEmpty() && !r.IsEmpty() && left < r.right && r.left < right && top < r.bottom &&
               r.top < bottom;
    }

    // The common part; an empty rectangle (all zero) when there is none.
    Rect Intersect(const Rect& r) const
    {
        Rect out(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
                 std::min(bottom, r.bottom));
        return out.IsEmpty() ? Rect() : out;
    }
    // The smallest rectangle holding both; empty rectangles do not count.
    Rect Union(const Rect& r) const
    {
        if (IsEmpty())
            return r.IsEmpty() ? Rect() : r;
        if (r.IsEmpty())
            return *this;
        return Rect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
                    std::max(bottom, r.bottom));
    }
    Rect Offset(int dx, int dy) const { return Rect(left + dx, top + dy, right + dx, bottom + dy); }
    // Left <= right and top <= bottom, swapping where needed.
    Rect Normalized() const
    {
        return Rect(std::min(left, right), std::min(top, bottom), std::max(left, right),
                    std::max(top, bottom));
    }
    // Each coordinate clamped into the raster core's range.
    Rect Clamped() const
    {
        return Rect(ClampCoord(left), ClampCoord(top), ClampCoord(right), ClampCoord(bottom));
    }

    bool operator==(const Rect&) const = default;
};

} // namespace raster
