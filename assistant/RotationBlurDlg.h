// Task page 13, "Rotation effect": the amount of the rotation blur that the page's session has
// started on the current layer.
#pragma once
#include "TutorPageDlg.h"

class RotationBlurDlg : public TutorPageDlg
{
  public:
    // Raises ExGcDialogTemplateError when the template lacks the slider.
    RotationBlurDlg(GcContainer* parent, const char* templateName, Tutor* tutor);
    ~RotationBlurDlg() override;

    int GetPageId() const override { return 13; }

    GcTrackBar* TbRotAmount = nullptr;
};
