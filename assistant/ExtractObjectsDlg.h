// Task page 6, "Isolate people/objects": the lasso, freehand or following edges; applied with a
// selection, the page's session makes an object of it.
#pragma once
#include "TutorPageDlg.h"

class ExtractObjectsDlg : public TutorPageDlg
{
  public:
    // Raises ExGcDialogTemplateError when the template lacks one of the buttons.
    ExtractObjectsDlg(GcContainer* parent, const char* templateName, Tutor* tutor);
    ~ExtractObjectsDlg() override;

    int GetPageId() const override { return 6; }

    GcButton* BtPolygonLasso = nullptr;
    GcButton* BtMagneticLasso = nullptr;
};
