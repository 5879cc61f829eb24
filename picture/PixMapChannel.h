// The operations on one 8-bit channel, shared by stand-alone channels and by views of one byte
// lane of a 32-bit map.
#pragma once
#include "GRect.h"

class PixMapChannel
{
  public:
    virtual ~PixMapChannel() = default;

    // Bounding rectangle of the non-zero bytes; (0, 0, 0, 0) when there is none.
    virtual GRect GetBounds() const = 0;
    // Gaussian blur in place; false when no scratch memory could be had (bytes unchanged).
    virtual bool Blur(int radius, bool showProgress) = 0;
    // The channel byte at a point; 0 outside the channel.
    virtual int GetValueAt(const GPoint& p) const = 0;
};
