// The category "Advanced" of the task assistant's menu ("TUTOR_CAT_3").
#pragma once
#include "CategoryDlg.h"

class CatOptExtendedDlg : public CategoryDlg
{
  public:
    // Raises ExGcDialogTemplateError when the template is missing or lacks one of its links.
    CatOptExtendedDlg(GcContainer* parent, const char* templateName, Tutor* tutor);

    GcTextLink* LinkOptSharpen = nullptr;
    GcTextLink* LinkBrightenAreas = nullptr;
    GcTextLink* LinkRemoveScratches = nullptr;
};
