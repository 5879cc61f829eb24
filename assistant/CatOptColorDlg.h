// The category "Color" of the task assistant's menu ("TUTOR_CAT_2").
#pragma once
#include "CategoryDlg.h"

class CatOptColorDlg : public CategoryDlg
{
  public:
    // Raises ExGcDialogTemplateError when the template is missing or lacks one of its links.
    CatOptColorDlg(GcContainer* parent, const char* templateName, Tutor* tutor);

    GcTextLink* LinkOptColor = nullptr;
    GcTextLink* LinkRedEyes = nullptr;
};
