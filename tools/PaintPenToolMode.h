// The paint tool "Pen" of the tool bar (tool 14): paints the drawing colour with the paint
// effect, starting with a copy of library brush 23.
#pragma once
#include "PaintToolMode.h"

#include <new>

class PaintPenToolMode : public PaintToolMode
{
  public:
    static constexpr ToolModeId kId = 14;
    // The library brush the tool starts with.
    static constexpr size_t kLibraryBrush = 23;

    PaintPenToolMode();
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) PaintPenToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupPaint; }
    GString GetToolName() const override { return GString("Pen"); }
    EffectId GetBrushEffectId() const override { return kEffectIdPaint; }
};
