// The horizon tool's option panel as the tool reads it. The panel itself lives above the tools (it
// is a skinned tool panel); the program makes it for the tool through the factory the tool is
// given, and the tool owns it.
#pragma once

class ToolParamsDlg;

class HorizonPanel
{
  public:
    HorizonPanel() = default;
    HorizonPanel(const HorizonPanel&) = delete;
    HorizonPanel& operator=(const HorizonPanel&) = delete;
    virtual ~HorizonPanel() = default;

    // The panel as the option bar shows it.
    virtual ToolParamsDlg* GetDialog() = 0;
    // The turned picture is cut to the part without empty corners.
    virtual bool IsNoBorders() const = 0;
    // The cut keeps the picture's aspect ratio (read also while the box is disabled).
    virtual bool IsKeepAspectRatio() const = 0;
};
