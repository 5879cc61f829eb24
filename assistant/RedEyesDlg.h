// Task page 1, "Remove red eyes": the brush sizes for the red-eye tool, which the page's session
// has made the current tool, and pictures that show how to click the eyes.
#pragma once
#include "BrushSelectTutorPageDlg.h"

class RedEyesDlg : public BrushSelectTutorPageDlg
{
  public:
    RedEyesDlg(GcContainer* parent, const char* templateName, Tutor* tutor);

    int GetPageId() const override { return 1; }
};
