// The picture window as a tool sees it: the calls a tool makes of the window it works in. The
// picture window fills it in.
#pragma once
#include "GPoint.h"
#include "GRect.h"
#include "OverlayView.h"

class OverlayObject;

namespace BV
{
class Picture;
}

class ToolView : public OverlayView
{
  public:
    ToolView() = default;
    ToolView(const ToolView&) = delete;
    ToolView& operator=(const ToolView&) = delete;

    // The picture shown; none while the window has none.
    virtual BV::Picture* GetPicture() const = 0;
    // The window point in picture pixels, truncated toward zero.
    virtual GPoint WindowToPicture(const GPoint& window) const = 0;
    // That window area is redrawn from the back buffer at the next flush.
    virtual void InvalidateRect(const GRect& window) = 0;
    virtual void InvalidateAll() = 0;
    // The picture's changed area onto the screen, then the overlays.
    virtual void FlushDamagedRect() = 0;
    // The current tool's overlays drawn at once.
    virtual void DrawOverlays() = 0;
    // The tool's mouse move handler once more at the pointer's place, after the tool changed
    // something that depends on it; flush then shows the result.
    virtual void SimulateMouseMove(bool flush) = 0;
    // Starts or stops the repeat of a held spray brush.
    virtual void SetSprayRepeat(bool on) = 0;
    // The brush tools' name for it: the paint repeat that runs while a stroke is held.
    void SetPaintRepeat(bool on) { SetSprayRepeat(on); }
    // Overlay objects of the window itself, not of the current tool (the clone source's cross in
    // the window the source lies in): drawn with the window until removed. A view that draws no
    // overlays of its own ignores them.
    virtual void AddOverlay(OverlayObject*) {}
    virtual void RemoveOverlay(OverlayObject*) {}
    // Shows or hides the outline of the picture's selection; the text tool hides it while it
    // edits. A view without an outline ignores it.
    virtual void ShowSelection(bool) {}
    // The object menu with the layers under the point.
    virtual void ShowLayerMenu(const GPoint& point, bool pointIsScreen) = 0;
    // The view menu at the window point: whole picture, 100 %, zoom in, zoom out.
    virtual void ShowViewMenu(const GPoint& window) = 0;
    // Zooms (kept within the window's limits) with the picture point at the middle; adapt sizes
    // the window to the zoomed picture.
    virtual void SetZoom(double factor, const GPoint& centre, bool adapt) = 0;
    // The size of the drawing area in window pixels.
    virtual GPoint GetSkinClientSize() const = 0;
    // The scroll bars' positions, 0 for a bar that is not shown; scrolling keeps them in range.
    virtual GPoint GetScrollPositions() const = 0;
    virtual void ScrollTo(const GPoint& position) = 0;

  protected:
    ~ToolView() = default;
};
