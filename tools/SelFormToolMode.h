// The rectangle (tool 4) and ellipse (tool 5) selection tools: a drag shows the shape as an
// outline with its corners in the status line, and the release replaces, adds to or cuts the
// selection by it as one undo step. The panel's style turns the drag into a fixed-size shape or a
// band of whole rows or columns that follows the pointer. For an ellipse the press point is the
// centre and the pointer a corner of its box.
#pragma once
#include "GRect.h"
#include "RectOvOb.h"
#include "SelFormPanel.h"
#include "ToolMode.h"

#include <functional>
#include <memory>
#include <new>

class SelFormToolMode : public ToolMode
{
  public:
    static constexpr ToolModeId kRectId = 4;
    static constexpr ToolModeId kEllipseId = 5;
    static constexpr int kCrossCursor = -3;
    static constexpr int kNotAllowedCursor = -7;
    // Pictures of the skin editor (the rectangle goes to the clipboard as text) and of the template
    // editor (the rectangle is sent to the editor's window).
    static constexpr unsigned char kSkinEditorPicture = 3;
    static constexpr unsigned char kTemplateEditorPicture = 4;
    // "CTRL for square shape", "CTRL for circular shape".
    static constexpr int kSquareHintId = 49153;
    static constexpr int kCircleHintId = 49154;

    // What the tools ask of the program; the start-up fills it in. An empty hook does nothing.
    struct Host
    {
        // A new panel for the tool, which owns it; none leaves the tool drawing freely into a new
        // selection.
        std::function<SelFormPanel*(SelFormToolMode* tool)> makePanel;
        // Puts the text on the clipboard.
        std::function<void(const GString& text)> copyText;
    };
    static void SetHost(Host host);
    static const Host& GetHost();

    explicit SelFormToolMode(ToolModeId id);
    ~SelFormToolMode() override;
    // For the table of tool modes; null without memory.
    static ToolMode* CreateRect() { return new (std::nothrow) SelFormToolMode(kRectId); }
    static ToolMode* CreateEllipse() { return new (std::nothrow) SelFormToolMode(kEllipseId); }

    ToolModeId GetToolModeId() const override { return m_id; }
    ToolGroup GetToolGroup() const override { return GroupSelection; }
    GString GetToolName() const override;
    ToolParamsDlg* GetParamsDialog() const override;
    // Left button only: a press on an object makes it current and starts nothing; else the outline
    // starts at the point.
    void OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                     int button) override;
    // While dragging the outline follows the pointer by the panel's style.
    void OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift) override;
    // Left: the shape becomes the selection (or goes to the page that takes drawn areas); right:
    // the layer menu.
    void OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                   int button) override;

    // 0 rectangle, 1 ellipse.
    unsigned char GetShape() const { return m_shape; }
    SelFormPanel* GetPanel() const { return m_panel.get(); }
    const RectOvOb& GetOutline() const { return m_outline; }
    // The outline's rectangle for the pointer at p with the press point a, by style (Ctrl squares
    // the free drag); the picture's size gives the bands' length.
    static GRect ShapeRect(int style, const GPoint& a, const GPoint& p, bool ctrl, const GPoint& size,
                           int fixedWidth, int fixedHeight);
    // The box of the ellipse whose centre is the rectangle's left-top corner and that reaches its
    // right-bottom corner, normalised.
    static GRect EllipseBox(const GRect& r);

  private:
    int GetStyle() const;
    int GetCombineMode() const { return m_panel ? m_panel->GetCombineMode() : 0; }
    int GetEdgeBlur() const { return m_panel ? m_panel->GetEdgeBlur() : 0; }
    // The developer picture kinds take the drawn rectangle as well.
    void HandOverToEditor(BV::Picture& picture, const GRect& r) const;

    ToolModeId m_id;
    unsigned char m_shape;
    std::unique_ptr<SelFormPanel> m_panel;
    RectOvOb m_outline;
};
