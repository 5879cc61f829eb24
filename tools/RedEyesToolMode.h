// The red-eye brush (tool 101): paints red-eye removal, which darkens and greys red, saturated
// pixels and leaves other colours alone.
// Like every retouch brush it starts with a copy of library brush 0 and keeps its own brush.
#pragma once
#include "PaintToolMode.h"

#include <new>

class RedEyesToolMode : public PaintToolMode
{
  public:
    static constexpr ToolModeId kId = 101;
    // Red-eye removal.
    static constexpr EffectId kEffectId = 38;
    // The undo step's name, "\"Red eye\"tool".
    static constexpr int kActionName = 49968;

    RedEyesToolMode();
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) RedEyesToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupRetouch; }
    GString GetToolName() const override { return GString("RedEyes"); }
    EffectId GetBrushEffectId() const override { return kEffectId; }
    GString GetActionName() const override;
};
