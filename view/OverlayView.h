// The picture window as an overlay object sees it: the conversions from picture to window
// coordinates and the repaint of a window area. The picture window fills it in.
#pragma once
#include "GPoint.h"
#include "GRect.h"

class OverlayView
{
  public:
    OverlayView() = default;
    OverlayView(const OverlayView&) = delete;
    OverlayView& operator=(const OverlayView&) = delete;

    // Screen pixels per picture pixel.
    virtual double GetZoom() const = 0;
    // The picture point times the zoom minus the scroll positions, truncated toward zero.
    virtual GPoint PictureToWindow(const GPoint& picture) const = 0;
    virtual GPoint PictureToWindow(double x, double y) const = 0;
    // Both corners converted; empty when they land on one window point; widen grows the result by
    // one pixel up and left and two down and right, so an inverted frame stays inside it.
    virtual GRect PictureRectToWindow(const GRect& picture, bool widen) const = 0;
    // The window area is repainted, with the overlays, at the next flush.
    virtual void InvalidateWindowRect(const GRect& window) = 0;

  protected:
    ~OverlayView() = default;
};
