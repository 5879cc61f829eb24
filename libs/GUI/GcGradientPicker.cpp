#include "GcGradientPicker.h"

#include "GradientLibrary.h"
#include "TCanvas.h"

namespace
{
GradientLibrary* g_library = nullptr;
}

void GcGradientPicker::SetGradientLibrary(GradientLibrary* library)
{
    g_library = library;
}

GradientLibrary* GcGradientPicker::GetGradientLibrary()
{
    return g_library;
}

GcGradientPicker::GcGradientPicker(GcComponent* owner) : GcComponent(owner, 0) {}

GcGradientPicker::~GcGradientPicker() = default;

void GcGradientPicker::Paint(GCanvas* /*canvas*/)
{
    const int w = GetWidth();
    const int h = GetHeight();
    TCanvas* canvas = GetVclCanvas();
    canvas->GetBrush()->SetColor(clBlack);
    canvas->FrameRect(TRect(0, 0, w, h));
    if (g_library && w > 2 && h > 2)
        g_library->PaintCurrentPreview(canvas->GetHandle(), GRect(1, 1, w - 1, h - 1));
}

void GcGradientPicker::MouseDown(TShiftState /*shift*/, const GPoint& /*point*/)
{
    // No capture: a modal dialog takes the mouse now.
    if (!g_library)
        return;
    // Cancel leaves the gradient, but the picker shows what is current either way.
    g_library->ChooseCurrentGradient();
    Repaint();
}
