// A brush tool that paints: a stroke paints with a built-in effect, chosen by id, through the
// brush's dabs inside a paint session of the picture, and becomes one undo step. The paint tools
// paint colour; the retouch and clone brushes derive from it with other effects.
//
// The left button paints, the right button takes the painted effect away again. In the "Lines"
// style the stroke is one straight segment from the press to the release.
#pragma once
#include "BrushToolMode.h"
#include "Effect.h"
#include "GParamSet.h"

class PaintToolMode : public BrushToolMode
{
  public:
    // Names of the undo step (string ids).
    static constexpr int kPaintName = 49715;  // "Paint"
    static constexpr int kCrayonName = 49349; // "Crayon"
    // System cursors over the current layer and over another one.
    static constexpr int kCrossCursor = -3;
    static constexpr int kNotAllowedCursor = -7;

    // Makes the panel through the program's hook (none without it).
    PaintToolMode();
    ~PaintToolMode() override;

    ToolParamsDlg* GetParamsDialog() const override;
    void OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                     int button) override;
    void OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift) override;
    void OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                   int button) override;

    // The effect the stroke paints with.
    virtual EffectId GetBrushEffectId() const = 0;
    // Merged into the effect; empty keeps the effect's own parameters.
    virtual GParamSet GetBrushEffectParams() const { return GParamSet(); }
    // The name of the paint session and of its undo step: "Crayon" for the pen, else "Paint".
    virtual GString GetActionName() const;
    // Asked with the effect attached to the layer once the stroke began; false cancels it.
    virtual bool PrepareEffect(Effect*) { return true; }
    virtual bool CanPaint() const { return true; }

    // "(x0,y0)->(x1,y1)  [dx,dy]" of a straight stroke.
    static GString LineStatusText(const GPoint& start, const GPoint& end);

  private:
    // The "Lines" style, as the panel says; "Freehand" without a panel.
    bool IsLineMode() const;
    void ShowLineStatus(const GPoint& end) const;

    Panel* m_ownPanel = nullptr;
};
