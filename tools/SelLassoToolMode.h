// The freehand lasso (tool 6) and the edge-following lasso (tool 7). The first left press on the
// background opens a lasso session on the picture, which holds the outline until it is closed (a
// press near the start, a double click, Enter) into one selection change, or abandoned (Escape,
// Backspace at the start, a switch of mode). Clicks fix straight segments, or in edge-following
// mode segments along the picture's edges; dragging draws freehand in both. The tool draws the
// outline and hands the session the window's zoom, its mouse capture and its own panel's combine
// mode.
#pragma once
#include "LassoSessionHost.h"
#include "PolygonOvOb.h"
#include "SelLassoPanel.h"
#include "ToolMode.h"

#include <functional>
#include <memory>
#include <new>

class LassoPathSearch;
class LassoToolModalSession;

class SelLassoToolMode : public ToolMode, public LassoSessionHost
{
  public:
    static constexpr ToolModeId kFreehandId = 6;
    static constexpr ToolModeId kEdgeId = 7;
    static constexpr int kCrossCursor = -3;
    static constexpr int kNotAllowedCursor = -7;
    // Virtual-key codes of the keys the lasso takes.
    static constexpr int kBackspace = 8;
    static constexpr int kEnter = 13;
    static constexpr int kEscape = 27;
    static constexpr int kDelete = 46;

    // What the tools ask of the program; the start-up fills it in. An empty hook answers none.
    struct Host
    {
        // A new panel for the tool, which owns it; none leaves the lasso making new selections.
        std::function<SelLassoPanel*(SelLassoToolMode* tool)> makePanel;
        // The edge search for a new session in edge-following mode; none: the program's own.
        std::function<std::unique_ptr<LassoPathSearch>()> makeSearch;
    };
    static void SetHost(Host host);

    explicit SelLassoToolMode(ToolModeId id);
    // An open lasso is abandoned: its session must not call a tool that is gone.
    ~SelLassoToolMode() override;
    static ToolMode* CreateFreehand() { return new (std::nothrow) SelLassoToolMode(kFreehandId); }
    static ToolMode* CreateEdge() { return new (std::nothrow) SelLassoToolMode(kEdgeId); }

    ToolModeId GetToolModeId() const override { return m_id; }
    ToolGroup GetToolGroup() const override { return GroupSelection; }
    GString GetToolName() const override { return GString(); }
    ToolParamsDlg* GetParamsDialog() const override;
    // The session holds the capture for the whole outline.
    bool CapturesMouse() const override { return false; }
    // While an outline is open and no button is held, the window scrolls near its border.
    bool IsDragging() const override;
    void OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                     int button) override;
    void OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift) override;
    void OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                   int button) override;
    // Closes the outline.
    void OnDblClick(ToolView* view, const GPoint& window, const GPoint& picture) override;
    // Backspace and Delete take the last segment back, Enter closes, Escape abandons.
    bool OnKeyDown(ToolView* view, const ToolKeyInfo& key) override;
    // The edge search goes on.
    bool OnKeyUp(ToolView* view, const ToolKeyInfo& key) override;

    // A change of mode abandons an open outline.
    void SetLiveWire(bool liveWire);
    bool IsLiveWire() const { return m_liveWire; }
    LassoToolModalSession* GetSession() const { return m_session; }
    SelLassoPanel* GetPanel() const { return m_panel.get(); }
    const PolygonOvOb& GetFixedPolygon() const { return m_fixed; }
    const PolygonOvOb& GetLivePolygon() const { return m_live; }

    // ---- LassoSessionHost
    double GetZoom() const override;
    void CaptureMouse() override;
    void ReleaseMouse() override;
    // The combine mode of this tool's own panel, for either lasso.
    unsigned char GetCombineMode() const override;
    void OutlineChanged() override;
    bool TakeDrawnOutline(const GPolygon& outline) override;
    void DetachSession() override;

  private:
    ToolModeId m_id;
    bool m_liveWire;
    std::unique_ptr<SelLassoPanel> m_panel;
    LassoToolModalSession* m_session = nullptr;
    BV::Picture* m_picture = nullptr;
    ToolView* m_view = nullptr;
    PolygonOvOb m_fixed;
    PolygonOvOb m_live;
};
