// Task page 17, "Crop image": only explains the crop tool, which the page's session has chosen; the
// rectangle dragged with it is cropped when the page is applied.
#pragma once
#include "TutorPageDlg.h"

class CropPictureDlg : public TutorPageDlg
{
  public:
    CropPictureDlg(GcContainer* parent, const char* templateName, Tutor* tutor);
    ~CropPictureDlg() override;

    int GetPageId() const override { return 17; }
};
