/*
 * Implements the growing changed area on top of GRect, which does the geometry and the stream
 * format.
 */
#include "ClipRect.h"

ClipRect& ClipRect::Clear()
{
    Reset();
    return *this;
}

void ClipRect::Reset()
{
    left = top = right = bottom = 0;
}

void ClipRect::Assign(const ClipRect& other)
{
    *this = other;
}

void ClipRect::Unite(const ClipRect& other)
{
    if (IsEmpty())
        Assign(other);
    else
        GRect::operator=(Union(other));
}

ClipRect& ClipRect::operator|=(const ClipRect& other)
{
    Unite(other);
    return *this;
}

ClipRect ClipRect::MovedBy(const ClipRect& rect, const GPoint& offset)
{
    // Both corners shift alike: (1, 2, 5, 6) moved by (10, 20) gives (11, 22, 15, 26).
    return ClipRect(rect + offset);
}

bool ClipRect::Write(GStream& stream) const
{
    return WriteBE(stream);
}

bool ClipRect::Read(GStream& stream)
{
    return ReadBE(stream);
}
