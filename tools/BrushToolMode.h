// The base of every tool that works with a brush (the paint tools, the retouch and clone brushes,
// the selection brush): it holds the brush outline that follows the pointer and the straight-line
// preview of the "Lines" drawing style, and keeps the option panel's brush list in step with the
// tool's brush.
//
// The panels and the brush library live in the layer above the tools, so a brush tool reaches them
// through two small interfaces: the Panel a panel implements, and the Library hooks the program
// installs at start-up (before the tool service makes the tools). Without hooks a brush tool makes
// no panel and takes no brush; it still works with a brush handed to it.
#pragma once
#include "BrushOutlineOvOb.h"
#include "GPoint.h"
#include "LineOvOb.h"
#include "ToolMode.h"

#include <cstddef>
#include <functional>

class PaintToolMode;
class SelPaintToolMode;

class BrushToolMode : public ToolMode
{
  public:
    // What a brush tool asks of its option panel.
    class Panel
    {
      public:
        virtual ~Panel() = default;
        // The panel the tool-option bar shows.
        virtual ToolParamsDlg* GetDialog() = 0;
        // The drawing style is "Lines" rather than "Freehand".
        virtual bool IsLineMode() const = 0;
        // The mix operation, 0..18.
        virtual int GetMixOp() const = 0;
        // The mix field, 0..100: the painted layer's opacity.
        virtual int GetMixTransp() const = 0;
        // Shows the brush of that name in the brush list; nothing when the list has no such name.
        virtual void SelectBrush(const GString& name) = 0;
        // Brings the open brush list's highlighted row in line with the selected brush.
        virtual void SyncBrushCombo() = 0;
    };

    // The brush library and the panels, as the program hands them to the brush tools. A hook left
    // empty answers none.
    struct Library
    {
        // A new copy of the library brush at that index (brush 0 when the library has none
        // there), owned by the caller.
        std::function<LayerBrush*(size_t index)> cloneToolBrush;
        // The brush's name as the brush list shows it.
        std::function<GString(LayerBrush* brush)> brushName;
        // Calls the function whenever the brush's parameters are edited, replacing any earlier
        // listener of the brush.
        std::function<void(LayerBrush* brush, std::function<void()> edited)> listenToBrush;
        // A new option panel for the paint tool, owned by the caller.
        std::function<Panel*(PaintToolMode* tool)> makePaintPanel;
        // A new option panel for the selection brush, owned by the caller; it answers the combine
        // mode as a SelPaintToolMode::CombinePanel.
        std::function<Panel*(SelPaintToolMode* tool)> makeSelPaintPanel;
    };
    static void SetLibrary(Library library);
    static const Library& GetLibrary();

    BrushToolMode();
    ~BrushToolMode() override;

    bool IsBrushTool() const override { return true; }
    // A stroke never scrolls the window.
    bool IsDragging() const override { return false; }
    void OnMouseEnter(ToolView*) override {}
    void OnMouseLeave(ToolView* view) override;
    // The panel shows the brush's name (with "*" once the brush is edited) and the outline
    // follows the brush.
    void OnBrushChanged() override;

    Panel* GetPanel() const { return m_panel; }
    const BrushOutlineOvOb& GetOutline() const { return m_outline; }
    const LineOvOb& GetLine() const { return m_line; }

  protected:
    // By the derived tool that makes the panel; not owned here.
    void SetPanel(Panel* panel) { m_panel = panel; }
    // Takes a copy of library brush n, then tells the panel.
    void TakeLibraryBrush(size_t index);
    // The drag flag as ToolMode keeps it (IsDragging answers false for the window).
    bool IsStroking() const { return ToolMode::IsDragging(); }

    BrushOutlineOvOb m_outline;
    LineOvOb m_line;
    GPoint m_lastPoint;

  private:
    Panel* m_panel = nullptr;
};
