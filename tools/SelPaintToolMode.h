// The selection brush (tool 8): the brush paints the selection mask instead of pixels, adding the
// tip where it falls or, with the right button or the subtract mode, taking it away. The dabs change
// the selection at once; the release records the stroke as one undo step that brings back the
// selection inside the stroke's bounds as it was before the press.
#pragma once
#include "BrushToolMode.h"

#include <new>

class SelPaintToolMode : public BrushToolMode
{
  public:
    static constexpr ToolModeId kId = 8;
    static constexpr int kCrossCursor = -3;
    static constexpr int kNotAllowedCursor = -7;

    // The selection brush's panel answers how the stroke combines with the selection.
    class CombinePanel
    {
      public:
        virtual ~CombinePanel() = default;
        // 0 new selection, 1 add, 2 subtract.
        virtual int GetCombineMode() const = 0;
    };

    SelPaintToolMode();
    ~SelPaintToolMode() override;
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) SelPaintToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupSelection; }
    GString GetToolName() const override { return GString("SelPaint"); }
    ToolParamsDlg* GetParamsDialog() const override;
    // Starts a stroke: the selection is kept for undo, cleared in the new mode (left button in
    // "Freehand", either in "Lines"), and "Freehand" lays the first dab. A "Freehand" press on an
    // object makes it current and starts nothing.
    void OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                     int button) override;
    // "Freehand" paints with a button held while the background is current; "Lines" moves the
    // line's end.
    void OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift) override;
    // "Lines" paints the line; the stroke becomes one undo step.
    void OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                   int button) override;

    bool IsLineMode() const;
    // 0 without a panel.
    int GetCombineMode() const;

  private:
    // The dab mode: subtract for the right button or the subtract mode, else add.
    unsigned char DabMode(bool rightButton) const;

    Panel* m_ownPanel = nullptr;
    CombinePanel* m_combine = nullptr;
};
