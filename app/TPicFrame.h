// The window of one picture inside the main window's picture area: it owns the picture, keeps the
// zoom and the scroll state, and repaints through the picture's view, whose back buffer keeps the
// composed picture so that overlays and the selection outline redraw without composing again.
#pragma once
#include "ClipRect.h"
#include "GFunctor.h"
#include "GPoint.h"
#include "OverlayObject.h"
#include "PictureFrameSkinForm.h"

#include <cstdint>
#include <memory>
#include <vector>

class GcPictureFramePanel;
class GTimer;
class PictureAction;
class PictureView;
struct ViewRequest;
namespace BV
{
class Picture;
}

class TPicFrame : public PictureFrameSkinForm
{
  public:
    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 20.0;
    // Ticks of the selection outline's animation.
    static constexpr int kOutlineInterval = 150;

    typedef GFunctorBase1_void<TPicFrame*> CbPicFrame;

    // Takes the picture over; the window is made inside the picture area at (0, 0, 500, 400),
    // with zoom 1 centred on the picture, and stays hidden until shown.
    TPicFrame(BV::Picture* picture, GcPictureFramePanel* pictureArea);
    TPicFrame(const TPicFrame&) = delete;
    TPicFrame& operator=(const TPicFrame&) = delete;
    ~TPicFrame() override;
    AnsiString ClassName() const override { return "TPicFrame"; }

    BV::Picture* GetPicture() const override { return m_picture; }

    // ---- Zoom and scrolling
    // Screen pixels per picture pixel, kept within kMinZoom..kMaxZoom (a value that is not a number
    // counts as kMinZoom), with the centre's picture point kept at the middle of the window. adapt
    // sizes a restored window to the zoomed picture, as far as the picture area allows.
    void SetZoom(double factor, bool adapt);
    void SetZoom(double factor, const GPoint& centre, bool adapt);
    // The picture point under the window point stays there.
    void SetZoomAtPoint(double factor, const GPoint& window, bool adapt);
    double GetZoom() const { return m_zoom; }
    // The picture point shown at the middle of the window.
    const GPoint& GetCentre() const { return m_centre; }
    // The zoomed picture's size in screen pixels.
    GPoint GetZoomedSize() const;
    // After the picture's size changed.
    void UpdateScrollRanges();
    // Owned; each is called with the window after every zoom change.
    void AddZoomListener(CbPicFrame* listener);

    // The smoothing of zooms below 1, shared by all picture windows.
    static void SetHighQualityRendering(bool on);
    static bool IsHighQuality();

    // ---- Coordinates (truncated toward zero)
    GPoint WindowToPicture(const GPoint& window) const;
    GPoint PictureToWindow(const GPoint& picture) const;
    GPoint PictureToWindow(double x, double y) const;
    // Empty when both corners land on the same window point; outline widens it by the outline's pixels.
    GRect PictureRectToWindow(const GRect& picture, bool outline) const;
    // The picture point at the window's top-left corner.
    GPoint GetVisibleOrigin() const;

    // ---- Repainting
    // Recomposes that window area into the view's back buffer only.
    void RenderToBackBuffer(const GRect& window);
    void InvalidateAll();
    void InvalidateRect(const GRect& window);
    void ResetDamagedRect();
    const ClipRect& GetDamagedRect() const { return m_damaged; }
    // The picture's changed area into the back buffer and onto the screen, then the overlays.
    void FlushDamagedRect();
    // The damaged area redrawn from the back buffer with the outline and the overlays.
    void DrawOverlays();
    // The window's own overlays; neither redraws, the caller flushes.
    void AddOverlayObject(OverlayObject* object);
    void RemoveOverlayObject(OverlayObject* object);
    const OverlayObjectVector& GetOverlays() const { return m_overlays; }

    // Name, "*" when modified, size and zoom.
    void UpdateCaption();
    // The picture's notice after every change: the window shows the new state.
    void OnPictureChanged(BV::Picture* picture, PictureAction* action);
    // The picture's composition is drawn anew at the next painting.
    void PictureChanged();

    // One step of the selection outline's animation (the outline timer's tick).
    void OutlineTick();
    int GetAnimationPhase() const { return m_phase; }
    bool IsOutlineAnimating() const;

    // The picture's visible layers composed bottom up, seen through the monitor gamma curves and
    // over white where they are transparent: one 0x00RRGGBB word per pixel, rows top down. Empty
    // when the picture cannot be composed. For the composed pixels without a window; the window
    // itself draws through the view.
    static std::vector<uint32_t> ComposeForDisplay(const BV::Picture& picture);

  protected:
    void Paint(GCanvas* canvas) override;
    bool ScrollWindowContents(int dx, int dy) override;
    void Activated() override;
    void Deactivated() override;
    // The main window may keep the window open (a save question cancelled, a save failed).
    bool QueryClose() override;
    void BeforeClose() override;

  private:
    // The next window of the picture area becomes active once this one has left it.
    void FormClose(TObject* sender, TCloseAction& action);
    void FormResize();
    // The main window forgets the picture before it goes.
    void LetGoOfPicture();
    PictureView* GetView() const;
    // The fields every request of this window shares.
    void FillRequest(ViewRequest& request);
    // The window size a zoom asks for.
    GPoint ZoomedWindowSize(bool adapt) const;
    // Clamps, tells the listeners and updates the caption.
    void StoreZoom(double factor);
    GPoint MiddleOfDrawingArea() const;
    // The outline and the overlays over the back buffer in that window area, on the window itself.
    void RedrawFromBackBuffer(const GRect& window);
    void OutlineTimer(GTimer* timer);

    BV::Picture* m_picture;
    OverlayObjectVector m_overlays;
    OverlayObjectVectors m_overlayLists;
    ClipRect m_damaged;
    double m_zoom = 1.0;
    GPoint m_centre;
    std::vector<std::unique_ptr<CbPicFrame>> m_zoomListeners;
    int m_phase = 0;
    std::unique_ptr<GTimer> m_outlineTimer;

    static bool s_highQuality;
};
