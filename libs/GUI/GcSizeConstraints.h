// The minimum and maximum size a component accepts; every size it is given is clamped to them.
#pragma once
#include "GPoint.h"

class GcSizeConstraints
{
  public:
    GcSizeConstraints() = default;
    GcSizeConstraints(int minWidth, int minHeight, int maxWidth, int maxHeight)
        : minWidth(minWidth), maxWidth(maxWidth), minHeight(minHeight), maxHeight(maxHeight)
    {
    }
    static GcSizeConstraints FromSizes(const GPoint& minSize, const GPoint& maxSize)
    {
        return GcSizeConstraints(minSize.x, minSize.y, maxSize.x, maxSize.y);
    }
    void Clear() { minWidth = maxWidth = minHeight = maxHeight = 0; }

    // The minimum is tested first, so it wins when the limits cross.
    int ClampWidth(int w) const { return w < minWidth ? minWidth : (w > maxWidth ? maxWidth : w); }
    int ClampHeight(int h) const { return h < minHeight ? minHeight : (h > maxHeight ? maxHeight : h); }

    bool operator==(const GcSizeConstraints& o) const
    {
        return minWidth == o.minWidth && maxWidth == o.maxWidth && minHeight == o.minHeight &&
               maxHeight == o.maxHeight;
    }
    bool operator!=(const GcSizeConstraints& o) const { return !(*this == o); }

    int minWidth = 0;
    int maxWidth = 0;
    int minHeight = 0;
    int maxHeight = 0;
};
