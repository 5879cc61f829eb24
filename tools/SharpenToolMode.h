// The sharpening brush (tool 103): paints the sharpen effect at its own defaults.
// Like every retouch brush it starts with a copy of library brush 0 and keeps its own brush.
#pragma once
#include "PaintToolMode.h"

#include <new>

class SharpenToolMode : public PaintToolMode
{
  public:
    static constexpr ToolModeId kId = 103;
    // The sharpen effect.
    static constexpr EffectId kEffectId = 13;
    // The undo step's name, "Sharpen".
    static constexpr int kActionName = 49976;

    SharpenToolMode();
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) SharpenToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupRetouch; }
    GString GetToolName() const override { return GString("Sharpen"); }
    EffectId GetBrushEffectId() const override { return kEffectId; }
    GString GetActionName() const override;
};
