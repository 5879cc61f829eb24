// The push tool (tool 2): drags the picture inside its window. The picture windows lend it while
// the space bar or the middle button is held; the user never selects it.
#pragma once
#include "GPoint.h"
#include "ToolMode.h"

#include <new>

class PushToolMode : public ToolMode
{
  public:
    static constexpr ToolModeId kId = 2;
    // Program cursor "CUR_PUSHHAND".
    static constexpr int kCursor = 22;

    PushToolMode() = default;
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) PushToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupView; }
    // Lent by the picture windows, never chosen: no name and no panel.
    GString GetToolName() const override { return GString(); }
    ToolParamsDlg* GetParamsDialog() const override { return nullptr; }
    void OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                     int button) override;
    // While the left or middle button is held the picture follows the pointer.
    void OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift) override;
    void OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                   int button) override;

  private:
    GPoint m_pressPoint;
    GPoint m_pressScroll;
};
