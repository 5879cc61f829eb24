// The brightening brush (tool 105): paints hue/saturation/brightness with the brightness raised by
// 15.
// Like every retouch brush it starts with a copy of library brush 0 and keeps its own brush.
#pragma once
#include "PaintToolMode.h"

#include <new>

class LightenToolMode : public PaintToolMode
{
  public:
    static constexpr ToolModeId kId = 105;
    // Hue/saturation/brightness.
    static constexpr EffectId kEffectId = 8;
    // The undo step's name, "Brighten".
    static constexpr int kActionName = 50440;
    // The effect's parameter and the value the brush paints with.
    static constexpr const char* kParamKey = "Brightness";
    static constexpr int kParamValue = 15;

    LightenToolMode();
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) LightenToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupRetouch; }
    GString GetToolName() const override { return GString("Lighten"); }
    EffectId GetBrushEffectId() const override { return kEffectId; }
    GParamSet GetBrushEffectParams() const override;
    GString GetActionName() const override;
};
