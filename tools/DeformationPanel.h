// The object tool's option panel as the tool uses it. The panel itself lives above the tools (it
// is a skinned tool panel); the program makes it through the factory the tool is given, and the
// tool owns it.
#pragma once
#include "GRect.h"

class ToolParamsDlg;

class DeformationPanel
{
  public:
    DeformationPanel() = default;
    DeformationPanel(const DeformationPanel&) = delete;
    DeformationPanel& operator=(const DeformationPanel&) = delete;
    virtual ~DeformationPanel() = default;

    // The panel as the option bar shows it.
    virtual ToolParamsDlg* GetDialog() = 0;
    // Puts the kind's button down; proportions can be kept only while scaling.
    virtual void ShowDeformKind(unsigned char kind) = 0;
    // The keep-proportions button is down: Shift's meaning turns round.
    virtual bool IsKeepAspectRatio() = 0;
    // The current object's bounds, or the picture's without one.
    virtual void ShowObjectRect(const GRect& rect) = 0;
    // All controls at once: enabled while an object is current.
    virtual void EnableControls(bool enable) = 0;
};
