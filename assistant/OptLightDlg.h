// Task page 2, "Optimize lighting", over the colour-balance effect the page's session has started:
// the automatic exposure, and one slider per tone range that sets its red, green and blue alike.
#pragma once
#include "TutorPageDlg.h"

class OptLightDlg : public TutorPageDlg
{
  public:
    // Raises ExGcDialogTemplateError when the template lacks one of the controls.
    OptLightDlg(GcContainer* parent, const char* templateName, Tutor* tutor);

    int GetPageId() const override { return 2; }

    GcButton* BtAutoContrast = nullptr;
    GcTrackBar* TbLow = nullptr;
    GcTrackBar* TbMed = nullptr;
    GcTrackBar* TbHigh = nullptr;
};
