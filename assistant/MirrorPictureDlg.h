// Task page 16, "Mirror image": two buttons that mirror the picture as the Picture menu does, each
// an undo step of the page.
#pragma once
#include "TutorPageDlg.h"

class MirrorPictureDlg : public TutorPageDlg
{
  public:
    // Raises ExGcDialogTemplateError when the template lacks one of the buttons.
    MirrorPictureDlg(GcContainer* parent, const char* templateName, Tutor* tutor);
    ~MirrorPictureDlg() override;

    int GetPageId() const override { return 16; }

    GcButton* BtMirrorHorz = nullptr;
    GcButton* BtMirrorVert = nullptr;
};
