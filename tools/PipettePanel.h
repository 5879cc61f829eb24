// The pipette's option panel as the pipette and white-balance tools use it. The panel itself lives
// above the tools (it is a skinned tool panel); the program makes it for each tool through the
// factory the tool is given, and the tool owns it.
#pragma once
#include "ColorVCL.h"

class ToolParamsDlg;

class PipettePanel
{
  public:
    PipettePanel() = default;
    PipettePanel(const PipettePanel&) = delete;
    PipettePanel& operator=(const PipettePanel&) = delete;
    virtual ~PipettePanel() = default;

    // The panel as the option bar shows it.
    virtual ToolParamsDlg* GetDialog() = 0;
    // True while the sample range is the dragged rectangle.
    virtual bool IsRectangleSample() = 0;
    // The side of the averaged square (1, 3, ... 11); -1 for the dragged rectangle.
    virtual int GetSampleSize() = 0;
    // Selects an item of the sample range: 0 the rectangle, 1 one pixel, 2 to 6 the squares.
    virtual void SetSampleRange(int index) = 0;
    // Shows the colour in the panel's swatch.
    virtual void ShowColor(const ColorVCL& color) = 0;
};
