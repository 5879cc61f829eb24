// The flood-fill tool (tool 100): a click fills the area of similar colour around the point on the
// layer under it with the drawing colour, mixed as the panel says, as one undo step. On the
// background with a selection the click fills the selection instead.
#pragma once
#include "FloodFillPanel.h"
#include "ToolMode.h"

#include <functional>
#include <memory>
#include <new>

class FloodFillToolMode : public ToolMode
{
  public:
    static constexpr ToolModeId kId = 100;
    // Program cursor "CUR_FILL".
    static constexpr int kCursor = 9;

    // A new panel for the tool, which owns it; none fills exactly (all tolerances 0, RGB) at full
    // strength. The start-up fills it in.
    using PanelFactory = std::function<FloodFillPanel*(FloodFillToolMode* tool)>;
    static void SetPanelFactory(PanelFactory factory);

    FloodFillToolMode();
    ~FloodFillToolMode() override;
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) FloodFillToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupPaint; }
    GString GetToolName() const override { return GString("FloodFill"); }
    ToolParamsDlg* GetParamsDialog() const override;
    // Left button only: the layer under the point becomes current and is filled from the point;
    // a point outside the picture fills nothing.
    void OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                     int button) override;
    void OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift) override;
    // Right: the layer menu.
    void OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                   int button) override;

    FloodFillPanel* GetPanel() const { return m_panel.get(); }

  private:
    std::unique_ptr<FloodFillPanel> m_panel;
};
