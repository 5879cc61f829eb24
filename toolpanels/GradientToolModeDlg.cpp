#include "GradientToolModeDlg.h"

#include "Gradients.h"

GradientFill GradientToolModeDlg::GetFill() const
{
    GradientFill fill;
    fill.fillMode = GetFillMode();
    fill.repetitions = m_repetitions;
    fill.maxColorsOn = m_maxColorsOn;
    fill.maxColors = m_maxColors;
    fill.repeat = m_repeat;
    if (const Gradient* gradient = Gradients::GetCurrentGradient())
        fill.colorAt = [gradient](uint32_t last, uint32_t value)
        { return Gradients::GetColorAt(gradient, 0, last, value); };
    return fill;
}
