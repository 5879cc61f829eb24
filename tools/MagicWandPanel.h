// The magic wand's option panel as the tool reads it: new or add, and the colour model with its
// three tolerances. The panel lives above the tools; the program makes it for the tool through the
// factory the tool is given, and the tool owns it.
#pragma once
#include "MagicWandParams.h"

class ToolParamsDlg;

class MagicWandPanel
{
  public:
    MagicWandPanel() = default;
    MagicWandPanel(const MagicWandPanel&) = delete;
    MagicWandPanel& operator=(const MagicWandPanel&) = delete;
    virtual ~MagicWandPanel() = default;

    // The panel as the option bar shows it.
    virtual ToolParamsDlg* GetDialog() = 0;
    // 0 new selection, 1 add.
    virtual int GetCombineMode() const = 0;
    // The colour model and the tolerances; the colour is left for the tool to fill in.
    virtual MagicWandParams GetParams() const = 0;
};
