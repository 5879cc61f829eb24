// The pipette (tool 15): shows the colour under the pointer in its panel and in the status line,
// and while the left button is held makes it the program's drawing colour. The colour is the mean
// of a square of 1 to 11 pixels around the pointer or, in rectangle mode, of a dragged rectangle,
// taken from the object under the sample (or the background).
#pragma once
#include "ColorVCL.h"
#include "GRect.h"
#include "PipettePanel.h"
#include "RectOvOb.h"
#include "ToolMode.h"

#include <functional>
#include <memory>
#include <new>

class PipetteToolMode : public ToolMode
{
  public:
    static constexpr ToolModeId kId = 15;
    // Program cursor "CUR_COLORPICKER".
    static constexpr int kCursor = 5;
    // Pictures of the skin editor: a pick puts the colour on the clipboard as text.
    static constexpr unsigned char kSkinEditorPicture = 3;

    // What the pipettes ask of the program; the start-up fills it in. An empty hook does nothing.
    struct Host
    {
        // A new panel for the tool, which owns it; none leaves the tool sampling one pixel.
        std::function<PipettePanel*(PipetteToolMode* tool)> makePanel;
        // The colour becomes the program's drawing colour and the main window shows it.
        std::function<void(const GColor& color)> setDrawingColor;
        // Puts the text on the clipboard.
        std::function<void(const GString& text)> copyText;
    };
    static void SetHost(Host host);
    static const Host& GetHost();

    PipetteToolMode();
    ~PipetteToolMode() override;
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) PipetteToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupView; }
    GString GetToolName() const override { return GString("Pipette"); }
    ToolParamsDlg* GetParamsDialog() const override;
    // Left button only: in rectangle mode the rubber band starts at the point, else the colour
    // measured by the last move becomes the drawing colour.
    void OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                     int button) override;
    // Measures, shows the colour and the status line; with the left button held the colour becomes
    // the drawing colour.
    void OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift) override;
    // Left: the rubber band goes; a skin-editor picture gets the drawing colour on the clipboard.
    // Right: the layer menu.
    void OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                   int button) override;
    // The cursor shown while the pointer moves.
    virtual int GetPickCursor() const { return kCursor; }

    PipettePanel* GetPanel() const { return m_panel.get(); }
    // The colour last measured under the pointer.
    const ColorVCL& GetPickedColor() const { return m_picked; }
    const RectOvOb& GetRubberBand() const { return m_band; }
    // The status line for the point and the picked colour.
    GString GetStatusText(const GPoint& picture) const;

  protected:
    // Whether the tool's picks set the drawing colour (the white-balance tool leaves it alone).
    virtual bool SetsDrawingColor() const { return true; }
    // The rectangle sampled at the point: the rubber band, grown to the point, while a rectangle is
    // dragged; else the square of the panel's size around the point (one pixel without a panel).
    GRect SampleRect(const GPoint& picture, ShiftState shift);
    // Measures the sample rectangle at the point into the picked colour and shows it in the panel;
    // false without a picture.
    bool Measure(ToolView* view, const GPoint& picture, ShiftState shift);
    bool IsRectangleSample() const { return m_panel && m_panel->IsRectangleSample(); }
    int GetSampleSize() const { return m_panel ? m_panel->GetSampleSize() : 1; }

  private:
    void SetDrawingColor(const GColor& color) const;

    std::unique_ptr<PipettePanel> m_panel;
    ColorVCL m_picked;
    RectOvOb m_band;
};
