// The rubber band of the selection, crop and zoom drags: a rectangle or an ellipse in picture
// coordinates. For an ellipse the rectangle's top-left corner is the centre and its bottom-right a
// corner, so the ellipse grows from where the drag began.
#pragma once
#include "OverlayObject.h"

class RectOvOb : public OverlayObject
{
  public:
    // Taken as passed, not normalised (a drag up or left gives right < left); shows the band.
    void SetRect(const GRect& rect);
    const GRect& GetRect() const { return m_rect; }
    // Shown from the next update on.
    void SetEllipse(bool ellipse) { m_ellipse = ellipse; }
    bool IsEllipse() const { return m_ellipse; }

    GRect GetBounds() const override;
    void Draw(const OverlayDrawContext& context) override;

  private:
    // The rectangle the shape fills: for an ellipse mirrored about its centre.
    GRect ShapeRect() const;

    GRect m_rect;
    bool m_ellipse = false;
};
