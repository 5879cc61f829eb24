// A picture window for the overlay tests: a zoom and scroll positions, the window's conversions as
// the picture window makes them, and a record of every invalidated area.
#pragma once
#include "OverlayView.h"

#include <vector>

class OverlayTestView : public OverlayView
{
  public:
    explicit OverlayTestView(double zoom = 1.0, const GPoint& scroll = GPoint()) : zoom(zoom), scroll(scroll)
    {
    }

    double GetZoom() const override { return zoom; }
    GPoint PictureToWindow(const GPoint& p) const override
    {
        return PictureToWindow(double(p.x), double(p.y));
    }
    GPoint PictureToWindow(double x, double y) const override
    {
        return GPoint(int(x * zoom - scroll.x), int(y * zoom - scroll.y));
    }
    GRect PictureRectToWindow(const GRect& r, bool widen) const override
    {
        const GPoint a = PictureToWindow(GPoint(r.left, r.top));
        const GPoint b = PictureToWindow(GPoint(r.right, r.bottom));
        if (a == b)
            return GRect(0, 0, 0, 0);
        return widen ? GRect(a.x - 1, a.y - 1, b.x + 2, b.y + 2) : GRect(a.x, a.y, b.x, b.y);
    }
    void InvalidateWindowRect(const GRect& window) override { invalidated.push_back(window); }

    double zoom;
    GPoint scroll;
    std::vector<GRect> invalidated;
};
