/*
 * Builds, combines, moves and streams rectangles held as four edge coordinates. Size, movement and
 * inflation go through the wrapping helpers, while construction from P2D goes through TruncToInt.
 * Constructors and edge changes keep the order of the sides as given, so a caller that needs left
 * <= right and top <= bottom must call Normalize first. The stream methods share a 16-byte record
 * and differ only in the byte-order function passed to ReadRect or WriteRect.
 */
#include "GRect.h"

#include "ByteOrder.h"
#include "GStream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace
{

using namespace byteorder;

// Coordinates come from files too: sums wrap around at 32 bits instead of overflowing.
int WrapAdd(int a, int b)
{
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int WrapSub(int a, int b)
{
    return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Truncation toward zero; values beyond the int range are held at its ends and NaN gives 0,
// where a plain conversion would be undefined.
int TruncToInt(double v)
{
    // NaN must be caught first: both range comparisons below are false for it, so it would reach
    // the cast.
    if (std::isnan(v))
        return 0;
    // Values inside the range lose their fraction, so -2.7 gives -2, while 3e9 is held at
    // 2147483647.
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// The rectangle changes only when the whole record came, so a short stream never leaves half of it.
bool ReadRect(GStream& stream, GRect& r, int (*get)(const unsigned char*))
{
    unsigned char b[16];
    if (stream.Read(b, 16) != 16 || !stream.IsOk())
        return false;
    r = GRect(get(b), get(b + 4), get(b + 8), get(b + 12));
    return true;
}

bool WriteRect(GStream& stream, const GRect& r, void (*put)(unsigned char*, int))
{
    unsigned char b[16];
    put(b, r.left);
    put(b + 4, r.top);
    put(b + 8, r.right);
    put(b + 12, r.bottom);
    return stream.Write(b, 16) == 16 && stream.IsOk();
}

} // namespace

GRect::GRect(const GPoint& topLeft, const GPoint& bottomRight)
    : left(topLeft.x), top(topLeft.y), right(bottomRight.x), bottom(bottomRight.y)
{
}

GRect::GRect(const P2D& a, const P2D& b)
    : left(TruncToInt(a.x)), top(TruncToInt(a.y)), right(TruncToInt(b.x)), bottom(TruncToInt(b.y))
{
}

GRect GRect::FromPosAndSize(const GPoint& position, const GPoint& size)
{
    return GRect(position.x, position.y, WrapAdd(position.x, size.x), WrapAdd(position.y, size.y));
}

GRect GRect::FromSize(const GPoint& size)
{
    return GRect(0, 0, size.x, size.y);
}

// Both corners are p, so the result counts as empty and does not contain even p itself.
GRect GRect::FromPoint(const GPoint& p)
{
    return GRect(p.x, p.y, p.x, p.y);
}

// Negative when the sides are reversed: left 10 and right 4 give -6.
int GRect::GetWidth() const
{
    return WrapSub(right, left);
}
int GRect::GetHeight() const
{
    return WrapSub(bottom, top);
}
GPoint GRect::GetSize() const
{
    return GPoint(GetWidth(), GetHeight());
}

void GRect::SetBottomRight(const GPoint& p)
{
    right = p.x;
    bottom = p.y;
}

// Each axis is handled by itself: (8, 1, 2, 5) becomes (2, 1, 8, 5), with top and bottom
// untouched.
void GRect::Normalize()
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}

GRect GRect::Normalized() const
{
    GRect r = *this;
    r.Normalize();
    return r;
}

// A negative n shrinks, and the sides can cross: (0, 0, 4, 4) with -3 becomes (3, 3, 1, 1), which
// IsEmpty does not report as empty.
void GRect::Inflate(int n)
{
    left = WrapSub(left, n);
    top = WrapSub(top, n);
    right = WrapAdd(right, n);
    bottom = WrapAdd(bottom, n);
}

GRect GRect::Inflated(int n) const
{
    GRect r = *this;
    r.Inflate(n);
    return r;
}

GRect GRect::Union(const GRect& other) const
{
    if (other.IsEmpty())
        return *this;
    // An empty left-hand side still pulls the result towards it: (0, 0, 0, 0) with (5, 5, 10, 10)
    // gives (0, 0, 10, 10).
    GRect r(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom));
    if (r.right <= r.left)
        r.left = r.right = 0;
    if (r.bottom <= r.top)
        r.top = r.bottom = 0;
    return r;
}

GRect GRect::Intersect(const GRect& other) const
{
    if (other.IsEmpty())
        return GRect();
    GRect r(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom));
    // An axis without overlap collapses to 0, 0, which makes the result empty for IsEmpty; the
    // other axis keeps its range. (0, 0, 10, 10) with (20, 0, 30, 10) gives left 20 and right 10,
    // hence (0, 0, 0, 10).
    if (r.right <= r.left)
        r.left = r.right = 0;
    if (r.bottom <= r.top)
        r.top = r.bottom = 0;
    return r;
}

bool GRect::Contains(const GPoint& p) const
{
    // Right and bottom are excluded: (0, 0, 10, 10) holds (9, 9) but not (10, 9).
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
}

bool GRect::Contains(const GRect& other) const
{
    // Cutting other down to this rectangle must leave it unchanged; a part sticking out would move
    // one of its sides.
    return Intersect(other) == other;
}

GRect& GRect::operator+=(const GPoint& p)
{
    left = WrapAdd(left, p.x);
    top = WrapAdd(top, p.y);
    right = WrapAdd(right, p.x);
    bottom = WrapAdd(bottom, p.y);
    return *this;
}

GRect& GRect::operator-=(const GPoint& p)
{
    left = WrapSub(left, p.x);
    top = WrapSub(top, p.y);
    right = WrapSub(right, p.x);
    bottom = WrapSub(bottom, p.y);
    return *this;
}

bool GRect::ReadBE(GStream& stream)
{
    return ReadRect(stream, *this, GetBE32);
}
bool GRect::WriteBE(GStream& stream) const
{
    return WriteRect(stream, *this, PutBE32);
}
bool GRect::ReadRaw(GStream& stream)
{
    return ReadRect(stream, *this, GetLE32);
}
bool GRect::WriteRaw(GStream& stream) const
{
    return WriteRect(stream, *this, PutLE32);
}

GRect operator+(const GRect& r, const GPoint& p)
{
    return GRect(r) += p;
}
GRect operator-(const GRect& r, const GPoint& p)
{
    return GRect(r) -= p;
}

bool operator==(const GRect& a, const GRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool operator!=(const GRect& a, const GRect& b)
{
    return !(a == b);
}
