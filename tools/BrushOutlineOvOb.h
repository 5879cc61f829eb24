// The outline of the current brush tip at the pointer, scaled to the window's zoom: the pixels of
// the scaled tip that lie on its border, found in 16.16 fixed point. It draws the tip of the current
// tool (not of the tool lent for a moment), so it follows brush changes without being told.
#pragma once
#include "GPoint.h"
#include "PictureAlignedOvOb.h"

#include <cstdint>

class LayerBrush;
class PixMapARGB32;

class BrushOutlineOvOb : public PictureAlignedOvOb
{
  public:
    // A brush's working tip: size x size bytes row by row, non-zero inside the tip.
    struct Tip
    {
        int size = 0;
        const uint8_t* bits = nullptr;
    };
    // Answers the tip of the current tool's brush, or an empty tip; the program fills it in.
    using ToolTipHook = Tip (*)();
    static void SetToolTipHook(ToolTipHook hook);
    // The current tool's tip through the hook; empty without one.
    static Tip GetToolTip();

    // Kept for the brush tool, not owned; the drawing takes the tip from the current tool.
    void SetBrush(LayerBrush* brush) { m_brush = brush; }
    LayerBrush* GetBrush() const { return m_brush; }

    GRect GetBounds() const override;
    void Draw(const OverlayDrawContext& context) override;

    // The square the outline of a tip of that size covers at the zoom around the window point.
    static GRect OutlineBounds(int tipSize, double zoom, const GPoint& centre);
    // Inverts the outline of the tip at the zoom around the window point (target coordinates are
    // window coordinates minus origin). Only the target's rows and columns are walked: a large tip
    // at a high zoom meets many blocks and must not cost its whole area in each of them.
    static void DrawOutline(const Tip& tip, double zoom, const GPoint& centre, PixMapARGB32& target,
                            const GPoint& origin);

  private:
    LayerBrush* m_brush = nullptr;
};
