// A picture window as the tools see it, for tests: a zoom and scroll position of its own, the
// conversions of the picture window, and counts of what the tools asked of it.
#pragma once
#include "Picture.h"
#include "ToolView.h"

#include <cmath>

namespace tooltest
{

// Window position is picture position times zoom minus scroll, so the scroll position counts in
// window pixels. The picture is borrowed and may be null.
class TestView : public ToolView
{
  public:
    explicit TestView(BV::Picture* picture = nullptr, double zoom = 1.0) : m_picture(picture), m_zoom(zoom) {}
    ~TestView() = default;

    BV::Picture* GetPicture() const override { return m_picture; }
    double GetZoom() const override { return m_zoom; }
    GPoint WindowToPicture(const GPoint& w) const override
    {
        // The cast cuts towards zero: at zoom 4, window 7 gives 1, and -3 gives 0 rather than -1.
        return GPoint(int((w.x + m_scroll.x) / m_zoom), int((w.y + m_scroll.y) / m_zoom));
    }
    GPoint PictureToWindow(const GPoint& p) const override
    {
        return PictureToWindow(double(p.x), double(p.y));
    }
    GPoint PictureToWindow(double x, double y) const override
    {
        return GPoint(int(std::trunc(x * m_zoom - m_scroll.x)), int(std::trunc(y * m_zoom - m_scroll.y)));
    }
    GRect PictureRectToWindow(const GRect& r, bool) const override
    {
        // Right and bottom are converted as edges, so the size scales with the zoom: at zoom 4
        // without scrolling, 2 to 3 becomes 8 to 12.
        const GPoint a = PictureToWindow(GPoint(r.left, r.top));
        const GPoint b = PictureToWindow(GPoint(r.right, r.bottom));
        return GRect(a.x, a.y, b.x, b.y);
    }
    GPoint GetSkinClientSize() const override { return GPoint(800, 600); }
    GPoint GetScrollPositions() const override { return m_scroll; }
    void ScrollTo(const GPoint& position) override { m_scroll = position; }
    // The point is ignored and the scroll position stays as it was.
    void SetZoom(double factor, const GPoint&, bool) override { m_zoom = factor; }
    void InvalidateRect(const GRect&) override { ++invalidated; }
    void InvalidateWindowRect(const GRect&) override { ++invalidated; }
    void InvalidateAll() override { ++invalidatedAll; }
    void FlushDamagedRect() override {}
    void DrawOverlays() override { ++overlaysDrawn; }
    void SimulateMouseMove(bool) override {}
    void SetSprayRepeat(bool) override {}
    void ShowLayerMenu(const GPoint&, bool) override {}
    void ShowViewMenu(const GPoint&) override {}

    // Shared by both rectangle calls, whichever coordinates they use; InvalidateAll counts
    // separately. The view never resets its counts.
    int invalidated = 0;
    int invalidatedAll = 0;
    int overlaysDrawn = 0;

  private:
    BV::Picture* m_picture;
    double m_zoom;
    GPoint m_scroll;
};

} // namespace tooltest
