// A straight line between two picture points: the gradient and horizon tools' line and the
// straight stroke of the brushes. The end point's own pixel is not drawn.
#pragma once
#include "GPoint.h"
#include "OverlayObject.h"

class LineOvOb : public OverlayObject
{
  public:
    // Both set the geometry and show the line.
    void SetLine(const GPoint& start, const GPoint& end);
    void SetEnd(const GPoint& end);
    const GPoint& GetStart() const { return m_start; }
    const GPoint& GetEnd() const { return m_end; }

    GRect GetBounds() const override;
    void Draw(const OverlayDrawContext& context) override;

  private:
    GPoint m_start;
    GPoint m_end;
};
