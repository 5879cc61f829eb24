// The flood-fill tool's option panel as the tool reads it: the colour model with its three
// tolerances, and the mix operation and strength of the fill. The panel lives above the tools; the
// program makes it for the tool through the factory the tool is given, and the tool owns it.
#pragma once
#include "MagicWandParams.h"

class ToolParamsDlg;

class FloodFillPanel
{
  public:
    FloodFillPanel() = default;
    FloodFillPanel(const FloodFillPanel&) = delete;
    FloodFillPanel& operator=(const FloodFillPanel&) = delete;
    virtual ~FloodFillPanel() = default;

    // The panel as the option bar shows it.
    virtual ToolParamsDlg* GetDialog() = 0;
    // The colour model and the tolerances; the colour is left for the tool to fill in.
    virtual MagicWandParams GetParams() const = 0;
    // The index of the mix operation, 0..18.
    virtual int GetMixOp() const = 0;
    // The strength field, 0..100: the filled area's opacity.
    virtual int GetMixTransp() const = 0;
};
