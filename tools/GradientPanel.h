// The gradient tool's option panel as the tool reads it: the fill settings with the chosen
// gradient, and the mix operation and strength the fill is mixed into the layer with. The panel
// lives above the tools; the program makes it for the tool through the factory the tool is given,
// and the tool owns it.
#pragma once
#include "GradientFill.h"

class ToolParamsDlg;

class GradientPanel
{
  public:
    GradientPanel() = default;
    GradientPanel(const GradientPanel&) = delete;
    GradientPanel& operator=(const GradientPanel&) = delete;
    virtual ~GradientPanel() = default;

    // The panel as the option bar shows it.
    virtual ToolParamsDlg* GetDialog() = 0;
    // Shape, repetitions, colour limit and repeat, with the colours of the current gradient
    // (none when there is no current gradient).
    virtual GradientFill GetFill() const = 0;
    // The index of the mix operation, 0..18.
    virtual int GetMixOp() const = 0;
    // The strength field, 0..100: the filled layer's opacity.
    virtual int GetMixTransp() const = 0;
};
