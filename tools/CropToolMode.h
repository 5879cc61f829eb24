// The crop tool (tool 10): the user pulls a rectangle over the picture, which opens a crop session;
// while it is open the picture outside the rectangle is darkened and the rectangle carries the
// resize and move grips of the deformation frame. Enter or a double click crops the picture to the
// rectangle (cut to the picture) as one undo step, Esc drops it. A crop stays open while another
// tool is current; its session decides how it ends.
#pragma once
#include "CropArea.h"
#include "CropPanel.h"
#include "DeformToolMode.h"
#include "GRect.h"
#include "RectOvOb.h"

#include <functional>
#include <memory>
#include <new>

class EffectFactory;
class PictureView;
class ViewEffect;

class CropToolMode : public DeformToolMode, public CropArea
{
  public:
    static constexpr ToolModeId kId = 10;
    // The crop's cursor among the program's cursors.
    static constexpr int kCropCursor = 8;
    // The effect that darkens the area outside the crop, and how much.
    static constexpr int kDarkenEffectId = 6;
    static constexpr int kDarkenBrightness = -70;

    // What the tool asks of the program; the start-up fills it in. An empty hook does nothing.
    struct Host
    {
        // A new panel for the tool, which owns it.
        std::function<CropPanel*(CropToolMode* tool)> makePanel;
        // The renderer of the window that shows the picture; none when no window shows it.
        std::function<PictureView*(BV::Picture* picture)> pictureView;
        // Where the darkening effects come from; the core's effect service when none is given.
        EffectFactory* effects = nullptr;
    };
    static void SetHost(Host host);
    static const Host& GetHost();

    CropToolMode();
    ~CropToolMode() override;
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) CropToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupObject; }
    GString GetToolName() const override { return GString("Crop"); }
    ToolParamsDlg* GetParamsDialog() const override;

    void OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                     int button) override;
    void OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift) override;
    void OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                   int button) override;
    void OnDblClick(ToolView* view, const GPoint& window, const GPoint& picture) override;
    // Enter confirms, Esc drops an open crop.
    bool OnKeyDown(ToolView* view, const ToolKeyInfo& key) override;
    // Switching tools leaves an open crop as it is.
    void Activate(ToolView*) override {}
    void Deactivate(ToolView*) override {}

    // The bounds of the frame, in picture coordinates.
    GRect GetCropRect() const override;
    // Hides the frame and takes the darkening off the window it was shown in, whichever window is
    // active by then.
    void RemoveOverlays(BV::Picture* picture) override;
    // Puts the frame on the rectangle and shows it (as a finished first drag does).
    void SetCropRect(const GRect& rect);
    bool HasOverlay() const { return m_overlay.IsVisible(); }

    const RectOvOb& GetRubberBand() const { return m_band; }
    // The four darkening effects, left, above, right and below; none before the first crop.
    ViewEffect* GetDarkening(int index) const;
    // Darkens the picture around the crop rectangle in its window, and remembers that window.
    void ShowDarkening(BV::Picture& picture, const GRect& crop);
    // The renderer that shows the darkening; none when no crop shows one.
    PictureView* GetDarkenedView() const { return m_darkenedView; }
    void PlaceDarkening(BV::Picture& picture, const GRect& crop);

  private:
    static bool IsCropOpen(const BV::Picture* picture);
    void ShowRectStatus(const GRect& rect) const;
    void EndCrop(ToolView* view, unsigned char mode);
    void TakeDarkeningFrom(PictureView& view);

    std::unique_ptr<CropPanel> m_panel;
    RectOvOb m_band;
    std::unique_ptr<ViewEffect> m_darkening[4];
    // Where the darkening is shown: the window's renderer lives as long as its picture, and the
    // picture ends its crop (and so clears these) before it goes.
    PictureView* m_darkenedView = nullptr;
    const BV::Picture* m_darkenedPicture = nullptr;
};
