// Task page 4, "Correct image sharpness", over the sharpen effect the page's session has started:
// three buttons for its strength, "Hard" down as the effect starts.
#pragma once
#include "TutorPageDlg.h"

class OptSharpenDlg : public TutorPageDlg
{
  public:
    // Raises ExGcDialogTemplateError when the template lacks one of the buttons.
    OptSharpenDlg(GcContainer* parent, const char* templateName, Tutor* tutor);

    int GetPageId() const override { return 4; }

    GcButton* BtSharpLight = nullptr;
    GcButton* BtSharpMedium = nullptr;
    GcButton* BtSharpStrong = nullptr;
};
