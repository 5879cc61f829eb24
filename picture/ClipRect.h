// A changed area of a picture: a rectangle that grows by union. Empty by the rule of GRect (left
// equals right, or top equals bottom); a new one is all zero.
#pragma once
#include "GRect.h"

class GStream;

class ClipRect : public GRect
{
  public:
    ClipRect() = default;
    ClipRect(const GRect& rect) : GRect(rect) {}
    ClipRect(int left, int top, int right, int bottom) : GRect(left, top, right, bottom) {}

    // All four coordinates 0.
    ClipRect& Clear();
    void Reset();
    void Assign(const ClipRect& other);

    // An empty rectangle becomes a copy of the other (even of an empty one), so it never grows
    // towards (0, 0); otherwise the union, which an empty other leaves unchanged.
    void Unite(const ClipRect& other);
    ClipRect& operator|=(const ClipRect& other);

    // The rectangle moved by the offset, e.g. from layer to picture coordinates.
    static ClipRect MovedBy(const ClipRect& rect, const GPoint& offset);

    // Left, top, right, bottom as big-endian signed 32-bit values, 16 bytes.
    bool Write(GStream& stream) const;
    bool Read(GStream& stream);
};
