// The darkening brush (tool 106): paints hue/saturation/brightness with the brightness lowered by
// 15.
// Like every retouch brush it starts with a copy of library brush 0 and keeps its own brush.
#pragma once
#include "PaintToolMode.h"

#include <new>

class DarkenToolMode : public PaintToolMode
{
  public:
    static constexpr ToolModeId kId = 106;
    // Hue/saturation/brightness.
    static constexpr EffectId kEffectId = 8;
    // The undo step's name, "Darken".
    static constexpr int kActionName = 50441;
    // The effect's parameter and the value the brush paints with.
    static constexpr const char* kParamKey = "Brightness";
    static constexpr int kParamValue = -15;

    DarkenToolMode();
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) DarkenToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupRetouch; }
    GString GetToolName() const override { return GString("Darken"); }
    EffectId GetBrushEffectId() const override { return kEffectId; }
    GParamSet GetBrushEffectParams() const override;
    GString GetActionName() const override;
};
