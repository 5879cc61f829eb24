// An integer point of the picture or the screen; also serves as a size (width, height).
#pragma once
#include "GString.h"

class GStream;

class GPoint
{
  public:
    GPoint() = default;
    GPoint(int x, int y) : x(x), y(y) {}

    // Big-endian form: x, y as big-endian signed 32-bit values.
    bool ReadBE(GStream& stream);
    bool WriteBE(GStream& stream) const;
    // Native form: x, y as little-endian signed 32-bit values.
    bool Read(GStream& stream);
    bool Write(GStream& stream) const;
    bool ReadRaw(GStream& stream);
    bool WriteRaw(GStream& stream) const;
    // Byte count of the native form, for sizing records that hold lists of points.
    static int GetStreamSize() { return 8; }

    // "(x, y)".
    GString ToText() const;

    GPoint& operator+=(const GPoint& p);
    GPoint& operator-=(const GPoint& p);

    int x = 0;
    int y = 0;
};

// Sums and differences wrap around at 32 bits like the machine arithmetic they stand for.
GPoint operator+(const GPoint& a, const GPoint& b);
GPoint operator-(const GPoint& a, const GPoint& b);
bool operator==(const GPoint& a, const GPoint& b);
bool operator!=(const GPoint& a, const GPoint& b);
