/*
 * Moves points between memory and 8-byte stream records, and does their arithmetic. The public
 * read and write methods differ only in the byte-order function they hand to ReadPoint or
 * WritePoint, which share one record layout: x at offset 0, y at offset 4. The binary operators
 * work on a copy through += and -=, whose sums wrap at 32 bits.
 */
#include "GPoint.h"

#include "ByteOrder.h"
#include "GStream.h"

#include <cstdint>

namespace
{

using namespace byteorder;

int WrapAdd(int a, int b)
{
    // Signed overflow would be undefined, so the sum is taken unsigned: 2147483647 + 1 becomes
    // -2147483648.
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int WrapSub(int a, int b)
{
    return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The point changes only when the whole record came, so a short stream never leaves half a point.
bool ReadPoint(GStream& stream, GPoint& point, int (*get)(const unsigned char*))
{
    unsigned char b[8];
    if (stream.Read(b, 8) != 8 || !stream.IsOk())
        return false;
    point.x = get(b);
    point.y = get(b + 4);
    return true;
}

bool WritePoint(GStream& stream, const GPoint& point, void (*put)(unsigned char*, int))
{
    unsigned char b[8];
    put(b, point.x);
    put(b + 4, point.y);
    // False means the record is not complete; part of it may already have been written.
    return stream.Write(b, 8) == 8 && stream.IsOk();
}

} // namespace

bool GPoint::ReadBE(GStream& stream)
{
    return ReadPoint(stream, *this, GetBE32);
}
bool GPoint::WriteBE(GStream& stream) const
{
    return WritePoint(stream, *this, PutBE32);
}
bool GPoint::Read(GStream& stream)
{
    return ReadPoint(stream, *this, GetLE32);
}
bool GPoint::Write(GStream& stream) const
{
    return WritePoint(stream, *this, PutLE32);
}
bool GPoint::ReadRaw(GStream& stream)
{
    return ReadPoint(stream, *this, GetLE32);
}
bool GPoint::WriteRaw(GStream& stream) const
{
    return WritePoint(stream, *this, PutLE32);
}

GString GPoint::ToText() const
{
    GString text;
    text.Format("(%d, %d)", x, y);
    return text;
}

GPoint& GPoint::operator+=(const GPoint& p)
{
    x = WrapAdd(x, p.x);
    y = WrapAdd(y, p.y);
    return *this;
}

GPoint& GPoint::operator-=(const GPoint& p)
{
    x = WrapSub(x, p.x);
    y = WrapSub(y, p.y);
    return *this;
}

GPoint operator+(const GPoint& a, const GPoint& b)
{
    // The temporary copy takes the change, so a keeps its value.
    return GPoint(a) += b;
}
GPoint operator-(const GPoint& a, const GPoint& b)
{
    return GPoint(a) -= b;
}
bool operator==(const GPoint& a, const GPoint& b)
{
    return a.x == b.x && a.y == b.y;
}
bool operator!=(const GPoint& a, const GPoint& b)
{
    return !(a == b);
}
