// The category "Exposure" of the task assistant's menu ("TUTOR_CAT_1").
#pragma once
#include "CategoryDlg.h"

class CatOptExposureDlg : public CategoryDlg
{
  public:
    // Raises ExGcDialogTemplateError when the template is missing or lacks one of its links.
    CatOptExposureDlg(GcContainer* parent, const char* templateName, Tutor* tutor);

    GcTextLink* LinkOptLight = nullptr;
};
