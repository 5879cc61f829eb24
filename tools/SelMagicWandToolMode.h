// The magic wand (tool 9): a click selects the area around the point whose colours are close to
// the colour there, by the panel's colour model and tolerances, as one undo step.
#pragma once
#include "MagicWandPanel.h"
#include "ToolMode.h"

#include <functional>
#include <memory>
#include <new>

class SelMagicWandToolMode : public ToolMode
{
  public:
    static constexpr ToolModeId kId = 9;
    static constexpr int kCrossCursor = -3;
    static constexpr int kNotAllowedCursor = -7;

    // A new panel for the tool, which owns it; none leaves the wand exact (all tolerances 0, RGB)
    // and always making a new selection. The start-up fills it in.
    using PanelFactory = std::function<MagicWandPanel*(SelMagicWandToolMode* tool)>;
    static void SetPanelFactory(PanelFactory factory);

    SelMagicWandToolMode();
    ~SelMagicWandToolMode() override;
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) SelMagicWandToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupSelection; }
    GString GetToolName() const override { return GString("MagicWand"); }
    ToolParamsDlg* GetParamsDialog() const override;
    // Left button only: a click on an object makes it current; else the selection fill from the
    // background's colour at the point.
    void OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                     int button) override;
    void OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift) override;
    // Right: the layer menu.
    void OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                   int button) override;

    MagicWandPanel* GetPanel() const { return m_panel.get(); }

  private:
    std::unique_ptr<MagicWandPanel> m_panel;
};
