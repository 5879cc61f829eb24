// The white-balance tool (tool 200): a pipette that the tone-curve and levels panels make current
// with their white-point button. The colour it measures where a button is released becomes the
// white point of the effect attached to the current layer, and the tool that was current before
// comes back. Unlike the pipette it leaves the drawing colour alone.
#pragma once
#include "PipetteToolMode.h"

#include <functional>

class Effect;

class WhiteBalanceToolMode : public PipetteToolMode
{
  public:
    static constexpr ToolModeId kId = 200;
    // Program cursor "CUR_WHITEBALANCE".
    static constexpr int kCursor = 11;
    // The effects that take a white point: the tone curve and the levels.
    static constexpr unsigned char kToneCurveEffect = 39;
    static constexpr unsigned char kLevelsEffect = 42;
    // The sample range the tool starts with: 3 x 3 pixels.
    static constexpr int kStartRange = 2;

    // The calls into the two effects and their panels, which live above the tools; the start-up
    // fills them in. Each is called only with an effect of id 39 or 42.
    struct Effects
    {
        // The effect's white point becomes the colour.
        std::function<void(Effect* effect, const GColor& color)> setWhitePoint;
        // The effect panel's white-point button goes up (without its click).
        std::function<void(Effect* effect)> releaseWhitePointButton;
    };
    static void SetEffects(Effects effects);

    WhiteBalanceToolMode();
    ~WhiteBalanceToolMode() override;
    static ToolMode* Create() { return new (std::nothrow) WhiteBalanceToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    GString GetToolName() const override { return GString("WhiteBalance"); }
    // The pipette's release, then the colour measured at the release point becomes the white point
    // of the current layer's tone curve or levels, and the previous tool comes back; either button.
    void OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                   int button) override;
    void Activate(ToolView* view) override;
    // The effect panel's white-point button goes up.
    void Deactivate(ToolView* view) override;
    // "Use the mouse to mark a section that corresponds with white in reality".
    GString GetStatusHint() const override;
    int GetPickCursor() const override { return kCursor; }

  protected:
    bool SetsDrawingColor() const override { return false; }

  private:
    // The current layer's effect when it takes a white point; none otherwise.
    static Effect* WhitePointEffect(ToolView* view);
};
