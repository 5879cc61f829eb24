// The soft-focus brush (tool 102): paints the box blur at its own defaults.
// Like every retouch brush it starts with a copy of library brush 0 and keeps its own brush.
#pragma once
#include "PaintToolMode.h"

#include <new>

class SmoothToolMode : public PaintToolMode
{
  public:
    static constexpr ToolModeId kId = 102;
    // The soft-focus (box blur) effect.
    static constexpr EffectId kEffectId = 15;
    // The undo step's name, "Soft-focus effect".
    static constexpr int kActionName = 50176;

    SmoothToolMode();
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) SmoothToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupRetouch; }
    GString GetToolName() const override { return GString("Smooth"); }
    EffectId GetBrushEffectId() const override { return kEffectId; }
    GString GetActionName() const override;
};
