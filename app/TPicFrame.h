// The window of one picture inside the main window's picture area: it owns the picture and its view,
// keeps the zoom and the scroll state, and repaints through the view, whose back buffer keeps the
// composed picture so that overlays and the selection outline redraw without composing again.
// Mouse, wheel and keys, the window's menus and drops live in TPicFrameInput.cpp.
#pragma once
#include "ClipRect.h"
#include "GFunctor.h"
#include "GPoint.h"
#include "OverlayObject.h"
#include "PicFrameDropBVLayer1Handler.h"
#include "PicFrameDropDIBHandler.h"
#include "PictureFrameSkinForm.h"
#include "ToolModeId.h"
#include "ToolView.h"

#include <cstdint>
#include <memory>
#include <vector>

class GcButton;
class GcPictureFramePanel;
class GTimer;
class PicFrameMenus;
class PicFrameOutline;
class PicFrameRepeats;
class PictureAction;
class PictureView;
class ToolModeSrv;
struct ViewRequest;
namespace BV
{
class Picture;
}

class TPicFrame : public PictureFrameSkinForm, public ToolView
{
  public:
    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 20.0;

    typedef GFunctorBase1_void<TPicFrame*> CbPicFrame;

    // Takes the picture over; the window is made inside the picture area at (0, 0, 500, 400),
    // with zoom 1 centred on the picture, and stays hidden until shown. The tools are the ones
    // the window's input goes to and whose overlays it draws; none gives a window without tools.
    TPicFrame(BV::Picture* picture, GcPictureFramePanel* pictureArea, ToolModeSrv* tools);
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
    void SetZoom(double factor, const GPoint& centre, bool adapt) override;
    // The picture point under the window point stays there.
    void SetZoomAtPoint(double factor, const GPoint& window, bool adapt);
    double GetZoom() const override { return m_zoom; }
    // The picture point shown at the middle of the window.
    const GPoint& GetCentre() const { return m_centre; }
    // The zoomed picture's size in screen pixels.
    GPoint GetZoomedSize() const;
    // After the picture's size changed.
    void UpdateScrollRanges();
    // Owned; each is called with the window after every zoom change.
    void AddZoomListener(CbPicFrame* listener);

    // At least 128 x 128, at most the whole virtual screen.
    static constexpr int kMinWindowSide = 128;
    GcSizeConstraints GetMinimumSize() override;

    // The smoothing of zooms below 1, shared by all picture windows.
    static void SetHighQualityRendering(bool on);
    static bool IsHighQuality();

    // ---- Coordinates (truncated toward zero)
    GPoint WindowToPicture(const GPoint& window) const override;
    GPoint PictureToWindow(const GPoint& picture) const override;
    GPoint PictureToWindow(double x, double y) const override;
    // Empty when both corners land on the same window point; outline widens it by the outline's pixels.
    GRect PictureRectToWindow(const GRect& picture, bool outline) const override;
    // The picture point at the window's top-left corner.
    GPoint GetVisibleOrigin() const;
    // The skinned form's, for the tools.
    GPoint GetSkinClientSize() const override { return PictureFrameSkinForm::GetSkinClientSize(); }
    GPoint GetScrollPositions() const override { return PictureFrameSkinForm::GetScrollPositions(); }
    void ScrollTo(const GPoint& position) override { PictureFrameSkinForm::ScrollTo(position); }

    // ---- Repainting
    // Recomposes that window area into the view's back buffer only.
    void RenderToBackBuffer(const GRect& window, bool sampled = false);
    // The window's own view of its picture; none without a picture.
    PictureView* GetView() const { return m_view.get(); }
    void InvalidateAll() override;
    void InvalidateRect(const GRect& window) override;
    void InvalidateWindowRect(const GRect& window) override { InvalidateRect(window); }
    void ResetDamagedRect();
    const ClipRect& GetDamagedRect() const { return m_damaged; }
    // The picture's changed area into the back buffer and onto the screen, then the overlays.
    void FlushDamagedRect() override;
    // Shows a changed area of the picture at once. sampled: every window pixel shows the one picture
    // pixel it samples, also where the quality setting averages them (a quick preview changed
    // only those).
    void ShowChangedArea(const GRect& picture, bool sampled);
    // The damaged area redrawn from the back buffer with the outline and the overlays.
    void DrawOverlays() override;
    // The window's own overlays: attached to the window, their area repainted at the next flush.
    void AddOverlay(OverlayObject* object) override;
    void RemoveOverlay(OverlayObject* object) override;
    const OverlayObjectVector& GetOverlays() const { return m_overlays; }
    // The selection's outline, shown by default; the window is drawn anew at the next flush.
    void ShowSelection(bool shown) override;
    bool IsSelectionShown() const { return m_selectionShown; }

    // Name, "*" when modified, size and zoom.
    void UpdateCaption();
    // The picture's notice after every change: the window shows the new state.
    void OnPictureChanged(BV::Picture* picture, PictureAction* action);
    // The picture's composition is drawn anew at the next painting.
    void PictureChanged();

    // Only for a DVD layout's background: the toggle that shows or hides the layout's foreground.
    GcButton* GetForegroundButton() const { return m_foregroundButton.get(); }
    // The frames draw the foreground: a DVD layout's background with its button down.
    bool IsForegroundShown() const;

    // The window's parts of their own: the context menus, the repeats of a resting button (border
    // scroll and spray) and the selection's marching outline.
    PicFrameMenus& Menus() const { return *m_menus; }
    PicFrameRepeats& Repeats() const { return *m_repeats; }
    PicFrameOutline& Outline() const { return *m_outline; }
    // The outline and the overlays over the back buffer in that window area, on the window itself.
    void RedrawFromBackBuffer(const GRect& window);

    // The picture's visible layers composed bottom up, seen through the monitor gamma curves and
    // over white where they are transparent: one 0x00RRGGBB word per pixel, rows top down. Empty
    // when the picture cannot be composed. For the composed pixels without a window; the window
    // itself draws through the view.
    static std::vector<uint32_t> ComposeForDisplay(const BV::Picture& picture);

    // ---- Input (TPicFrameInput.cpp)
    // Every event goes to the current tool (the one lent for a moment included) with the window
    // point and the picture point; the window keeps a pan tool while the middle button or the
    // space bar is held, a drag threshold, auto-scroll at the border and the spray repeat.
    static constexpr ToolModeId kPanTool = 2;
    // A press moves this far in each direction before it counts as a drag.
    static constexpr int kDragThreshold = 4;
    static constexpr double kWheelZoomStep = 1.3;
    // Format keys of the drop handlers.
    static constexpr int kDropLayerFormat = 1;
    static constexpr int kDropBitmapFormat = -3;

    void FormMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void FormMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void FormMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void FormDblClick(TObject* sender);
    void FormMouseWheel(TObject* sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled);
    void FormKeyPress(TObject* sender, char& key);
    // Keypad plus and minus show the pointer's picture point in the status bar; the key is left
    // to the main window's zoom shortcuts.
    void FormShortCut(TWMKey& message, bool& handled);
    // Lends the tool for the time a button or key is held; nothing when it is the tool already.
    void SetOverrideTool(ToolModeId id);
    void ClearOverrideTool();
    void SimulateMouseMove(bool flush) override;
    void SetSprayRepeat(bool on) override;
    void ShowLayerMenu(const GPoint& point, bool pointIsScreen) override;
    void ShowViewMenu(const GPoint& window) override;
    // The current layer's name through a text dialog; not undoable.
    void RenameCurrentLayer();
    // Layers in the program's own format, then bitmaps; once, by the main window.
    void RegisterDropTargets();
    // A drop on the window: to picture coordinates and on to the main window.
    bool DropData(int formatKey, void* data, size_t length, const POINTL* screen);

  protected:
    void Paint(GCanvas* canvas) override;
    bool ScrollWindowContents(int dx, int dy) override;
    void Activated() override;
    void Deactivated() override;
    // The main window may keep the window open (a save question cancelled, a save failed).
    bool QueryClose() override;
    void BeforeClose() override;
    // Input (TPicFrameInput.cpp): keys and the pointer entering and leaving.
    bool KeyDown(SkinKeyEvent& event) override;
    bool KeyUp(SkinKeyEvent& event) override;
    // While the tool edits a text, the keys it types and edits with are the window's: no
    // shortcut (a tool's letter, a menu's Shift+letter or Delete) takes them.
    bool KeepsKey(uint16_t shortCut) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void CaptureEnter(TShiftState shift) override;
    void CaptureLeave(TShiftState shift) override;

  private:
    // Input (TPicFrameInput.cpp)
    // Hooks the form's events, makes the repeats, the menus and the drop handlers; by the
    // constructor.
    void InitInput();
    // Pans as the middle button does, unless another button is down or a tool is lent already.
    void BeginPan(TShiftState shift);
    // The pointer in window coordinates.
    GPoint PointerInWindow();

    // The next window of the picture area becomes active once this one has left it.
    void FormClose(TObject* sender, TCloseAction& action);
    void FormResize();
    // The main window forgets the picture before it goes.
    void LetGoOfPicture();
    // The fields every request of this window shares.
    void FillRequest(ViewRequest& request);
    // The window size a zoom asks for.
    GPoint ZoomedWindowSize(bool adapt) const;
    // Clamps, tells the listeners and updates the caption.
    void StoreZoom(double factor);
    GPoint MiddleOfDrawingArea() const;
    void CreateForegroundButton();
    void ForegroundClick(GcButton* button);

    BV::Picture* m_picture;
    ToolModeSrv* m_tools;
    std::unique_ptr<PictureView> m_view;
    OverlayObjectVector m_overlays;
    OverlayObjectVectors m_overlayLists;
    ClipRect m_damaged;
    bool m_selectionShown = true;
    double m_zoom = 1.0;
    GPoint m_centre;
    std::vector<std::unique_ptr<CbPicFrame>> m_zoomListeners;
    std::unique_ptr<PicFrameOutline> m_outline;
    // Input (TPicFrameInput.cpp)
    bool m_doubleClicked = false;
    GPoint m_mouseDownPoint;
    bool m_dragStarted = false;
    std::unique_ptr<PicFrameRepeats> m_repeats;
    std::unique_ptr<PicFrameMenus> m_menus;
    std::unique_ptr<PicFrameDropBVLayer1Handler> m_layerDropHandler;
    std::unique_ptr<PicFrameDropDIBHandler> m_bitmapDropHandler;
    std::unique_ptr<GcButton> m_foregroundButton;

    static bool s_highQuality;
};
