// The zoom tool (tool 3, the start tool by default): a click zooms in one step around the point, a
// click with Shift out one step, a dragged rectangle is zoomed to fill the window, and the right
// button opens the window's zoom menu. Its panel's buttons zoom the active picture window through
// the main window's commands.
#pragma once
#include "RectOvOb.h"
#include "ToolMode.h"

#include <array>
#include <new>

class ZoomToolMode : public ToolMode
{
  public:
    static constexpr ToolModeId kId = 3;
    // Program cursor "CUR_MAGNIFY".
    static constexpr int kCursor = 1;
    // A release at most this far from the press (window pixels, each direction) is a click.
    static constexpr int kClickDistance = 2;
    static constexpr std::array<double, 19> kZoomSteps = {
        0.1, 0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.75, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15, 20};

    // The main window's commands behind the panel's buttons, for the active picture window; the
    // program fills them in. A command left empty does nothing.
    struct Commands
    {
        void (*zoom100)() = nullptr;
        void (*zoomWholePic)() = nullptr;
        void (*zoomToSelection)() = nullptr;
        void (*zoomToObject)() = nullptr;
    };
    static void SetCommands(const Commands& commands);

    ZoomToolMode();
    ~ZoomToolMode() override;
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) ZoomToolMode(); }

    // The smallest step above the zoom (20 when there is none) and the largest below it (0.1).
    static double StepIn(double zoom);
    static double StepOut(double zoom);

    // The panel's buttons.
    void Zoom100();
    void ZoomWholePic();
    void ZoomToSelection();
    void ZoomToObject();

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupView; }
    GString GetToolName() const override { return GString("Zoom"); }
    // The zoom panel is made by the program, which names it for this tool on the option bar.
    ToolParamsDlg* GetParamsDialog() const override { return nullptr; }
    void OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                     int button) override;
    void OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift) override;
    void OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                   int button) override;

    const RectOvOb& GetRubberBand() const { return m_band; }

  private:
    RectOvOb m_band;
};
