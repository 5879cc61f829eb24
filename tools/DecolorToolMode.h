// The decolouring brush (tool 107): paints hue/saturation/brightness with the saturation lowered
// by 30.
// Like every retouch brush it starts with a copy of library brush 0 and keeps its own brush.
#pragma once
#include "PaintToolMode.h"

#include <new>

class DecolorToolMode : public PaintToolMode
{
  public:
    static constexpr ToolModeId kId = 107;
    // Hue/saturation/brightness.
    static constexpr EffectId kEffectId = 8;
    // The undo step's name, "Decolor".
    static constexpr int kActionName = 50442;
    // The effect's parameter and the value the brush paints with.
    static constexpr const char* kParamKey = "Saturation";
    static constexpr int kParamValue = -30;

    DecolorToolMode();
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) DecolorToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupRetouch; }
    GString GetToolName() const override { return GString("Decolor"); }
    EffectId GetBrushEffectId() const override { return kEffectId; }
    GParamSet GetBrushEffectParams() const override;
    GString GetActionName() const override;
};
