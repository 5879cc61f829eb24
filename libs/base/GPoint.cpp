#include "GPoint.h"

#include "GStream.h"

#include <cstdint>

namespace {

int WrapAdd(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int WrapSub(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

void PutBE32(unsigned char* p, int v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<unsigned char>(u >> 24);
    p[1] = static_cast<unsigned char>(u >> 16);
    p[2] = static_cast<unsigned char>(u >> 8);
    p[3] = static_cast<unsigned char>(u);
}

int GetBE32(const unsigned char* p)
{
    return static_cast<int>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}

void PutLE32(unsigned char* p, int v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    p[2] = static_cast<unsigned char>(u >> 16);
    p[3] = static_cast<unsigned char>(u >> 24);
}

int GetLE32(const unsigned char* p)
{
    return static_cast<int>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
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
    return stream.Write(b, 8) == 8 && stream.IsOk();
}

} // namespace

bool GPoint::ReadBE(GStream& stream) { return ReadPoint(stream, *this, GetBE32); }
bool GPoint::WriteBE(GStream& stream) const { return WritePoint(stream, *this, PutBE32); }
bool GPoint::Read(GStream& stream) { return ReadPoint(stream, *this, GetLE32); }
bool GPoint::Write(GStream& stream) const { return WritePoint(stream, *this, PutLE32); }
bool GPoint::ReadRaw(GStream& stream) { return ReadPoint(stream, *this, GetLE32); }
bool GPoint::WriteRaw(GStream& stream) const { return WritePoint(stream, *this, PutLE32); }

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

GPoint operator+(const GPoint& a, const GPoint& b) { return GPoint(a) += b; }
GPoint operator-(const GPoint& a, const GPoint& b) { return GPoint(a) -= b; }
bool operator==(const GPoint& a, const GPoint& b) { return a.x == b.x && a.y == b.y; }
bool operator!=(const GPoint& a, const GPoint& b) { return !(a == b); }
