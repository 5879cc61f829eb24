// A picture-aligned overlay of a fixed size in window pixels, whatever the zoom, with a hot spot
// that lies on the picture point.
#pragma once
#include "GPoint.h"
#include "PictureAlignedOvOb.h"

class IconOvOb : public PictureAlignedOvOb
{
  public:
    IconOvOb(const GPoint& size, const GPoint& hotSpot) : m_size(size), m_hotSpot(hotSpot) {}

    // The size placed with its hot spot on the position's window point.
    GRect GetBounds() const override;

    const GPoint& GetSize() const { return m_size; }
    const GPoint& GetHotSpot() const { return m_hotSpot; }

  private:
    GPoint m_size;
    GPoint m_hotSpot;
};
