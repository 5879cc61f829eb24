// Task page 15, "Rotate image": four buttons that turn the picture as the Picture menu does, each
// turn an undo step of the page.
#pragma once
#include "TutorPageDlg.h"

class RotatePictureDlg : public TutorPageDlg
{
  public:
    // Raises ExGcDialogTemplateError when the template lacks one of the buttons.
    RotatePictureDlg(GcContainer* parent, const char* templateName, Tutor* tutor);
    ~RotatePictureDlg() override;

    int GetPageId() const override { return 15; }

    GcButton* BtRotate90Left = nullptr;
    GcButton* BtRotate90Right = nullptr;
    GcButton* BtRotate180 = nullptr;
    GcButton* BtRotateFree = nullptr;
};
