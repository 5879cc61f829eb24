// An overlay object placed at a point of the picture (the brush outline, the clone source's cross):
// it moves with the picture when the window zooms or scrolls.
#pragma once
#include "OverlayObject.h"
#include "P2D.h"

class PictureAlignedOvOb : public OverlayObject
{
  public:
    // Shows the object at the point (picture coordinates).
    void SetPosition(const P2D& position)
    {
        m_position = position;
        Update(true);
    }
    const P2D& GetPosition() const { return m_position; }

  private:
    P2D m_position;
};
