// The gradient tool (tool 12): a drag across the picture fills the current layer with the current
// gradient from the press to the release, shaped and mixed as the panel says, as one undo step.
// While an effect session runs the gradient goes into the effect instead, as its transparency
// gradient.
#pragma once
#include "GradientPanel.h"
#include "LineOvOb.h"
#include "ToolMode.h"

#include <functional>
#include <memory>
#include <new>

class GradientToolMode : public ToolMode
{
  public:
    static constexpr ToolModeId kId = 12;
    // Program cursor "CUR_GRADIENTFILL" over the current layer, the system's no-entry cursor over
    // another one.
    static constexpr int kCursor = 7;
    static constexpr int kNotAllowedCursor = -7;
    // "With this effect only transparency gradients are visible!"
    static constexpr int kSessionHintId = 49275;

    // A new panel for the tool, which owns it; without one a drag fills nothing. The start-up
    // fills it in.
    using PanelFactory = std::function<GradientPanel*(GradientToolMode* tool)>;
    static void SetPanelFactory(PanelFactory factory);

    GradientToolMode();
    ~GradientToolMode() override;
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) GradientToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupPaint; }
    GString GetToolName() const override { return GString("Gradient"); }
    ToolParamsDlg* GetParamsDialog() const override;
    // Left button only: the drag and the line start at the point.
    void OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                     int button) override;
    // The cursor, the status line and, while dragging, the line's end.
    void OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift) override;
    // Left: the line goes and a drag fills the current layer from its start to the point. Right:
    // the layer menu.
    void OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                   int button) override;

    GradientPanel* GetPanel() const { return m_panel.get(); }
    const LineOvOb& GetLine() const { return m_line; }

  private:
    // Records the fill of the current layer between the points; nothing when it cannot be had.
    void Fill(BV::Picture& picture, const GPoint& start, const GPoint& end) const;

    std::unique_ptr<GradientPanel> m_panel;
    LineOvOb m_line;
};
