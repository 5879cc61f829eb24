// The paint tool "Paint" of the tool bar (tool 13): paints the drawing colour with the paint
// effect, starting with a copy of library brush 0.
#pragma once
#include "PaintToolMode.h"

#include <new>

class PaintBrushToolMode : public PaintToolMode
{
  public:
    static constexpr ToolModeId kId = 13;
    // The library brush the tool starts with.
    static constexpr size_t kLibraryBrush = 0;

    PaintBrushToolMode();
    // For the table of tool modes; null without memory.
    static ToolMode* Create() { return new (std::nothrow) PaintBrushToolMode(); }

    ToolModeId GetToolModeId() const override { return kId; }
    ToolGroup GetToolGroup() const override { return GroupPaint; }
    GString GetToolName() const override { return GString("Paint"); }
    EffectId GetBrushEffectId() const override { return kEffectIdPaint; }
};
