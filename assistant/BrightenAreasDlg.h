// Task page 7, "Brighten areas": the brightness-and-contrast effect painted with the brush tool,
// with the brush sizes and three sliders for the effect's brightness, contrast and gamma.
#pragma once
#include "BrushSelectTutorPageDlg.h"

class BrightenAreasDlg : public BrushSelectTutorPageDlg
{
  public:
    // Raises ExGcDialogTemplateError when the template lacks one of the controls.
    BrightenAreasDlg(GcContainer* parent, const char* templateName, Tutor* tutor);
    ~BrightenAreasDlg() override;

    int GetPageId() const override { return 7; }

    GcTrackBar* TbBrightness = nullptr;
    GcTrackBar* TbContrast = nullptr;
    GcTrackBar* TbGamma = nullptr;
};
