/*
 * Fills its client rectangle with the stored colour, and repaints whenever a new colour is set.
 */
#include "GcPipette.h"

#include "GCanvas.h"

GcPipette::GcPipette(GcComponent* owner) : GcComponent(owner, 0) {}

GcPipette::~GcPipette() = default;

void GcPipette::Paint(GCanvas* canvas)
{
    if (canvas)
        canvas->FillRect(GetClientRect(), m_color);
}

void GcPipette::SetColor(const ColorVCL& color)
{
    m_color = color;
    Repaint();
}
