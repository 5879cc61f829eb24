// The crop tool's option panel as the tool holds it: it lists no controls of its own (the crop
// session shows its confirm and cancel buttons on the bar). The program makes it through the
// factory the tool is given, and the tool owns it.
#pragma once

class ToolParamsDlg;

class CropPanel
{
  public:
    CropPanel() = default;
    CropPanel(const CropPanel&) = delete;
    CropPanel& operator=(const CropPanel&) = delete;
    virtual ~CropPanel() = default;

    // The panel as the option bar shows it.
    virtual ToolParamsDlg* GetDialog() = 0;
};
