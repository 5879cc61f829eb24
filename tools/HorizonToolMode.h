// The horizon tool (tool 16): the user drags a line along something that should be level; the
// status line shows the turn that levels it and the release turns the whole picture by it as one
// undoable step. The panel decides whether the borders are cut and the aspect ratio kept.
#pragma once
#include "GPoint.h"
#include "HorizonPanel.h"
#include "LineOvOb.h"
#include "ToolMode.h"

#include <functional>
#include <memory>
#include <new>

class HorizonToolMode : public ToolMode
{
  public:
    static constexpr ToolModeId kId = 16;
    // Program cursor "CUR_HORIZON".
    static constexpr int kCursor = 10;
    // "Rotate left", "Rotate right".
    static constexpr int kRotateLeftId = 50391;
    static constexpr int kRotateRightId = 50392;

    // Makes the tool's panel, which the tool owns; none leaves the picture uncut.
    using PanelFactory = std::function<HorizonPanel*(HorizonToolMode* tool)>;
    static void SetPanelFactory(PanelFactory factory);

    HorizonToolMode();
    ~HorizonToolMode() override;
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) HorizonToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupObject; }
    GString GetToolName() const override { return GString("Horizon"); }
    ToolParamsDlg* GetParamsDialog() const override;
    // Left button: the line starts (and ends) at the point.
    void OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                     int button) override;
    // The cursor and the status; while dragging the line follows and the status shows the turn.
    void OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift) override;
    // Left: the line goes and a sloping line turns the picture. Right: the layer menu.
    void OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                   int button) override;

    // The clockwise turn in radians, in (0, 2 pi], that levels the line between the two points;
    // the same whichever end the line starts at (except for a vertical line, whose start is its
    // right end); 2 pi for a level line.
    static double LevellingAngle(const GPoint& start, const GPoint& end);
    // "Rotate left: d.dd" or "Rotate right: d.dd" for that turn.
    static GString TurnText(double angle);

    HorizonPanel* GetPanel() const { return m_panel.get(); }
    const GPoint& GetLineStart() const { return m_start; }
    const LineOvOb& GetLine() const { return m_line; }

  private:
    std::unique_ptr<HorizonPanel> m_panel;
    GPoint m_start;
    LineOvOb m_line;
};
