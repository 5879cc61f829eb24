// The category "Add effects" of the task assistant's menu ("TUTOR_CAT_7").
#pragma once
#include "CategoryDlg.h"

class CatCreativeEffectDlg : public CategoryDlg
{
  public:
    // Raises ExGcDialogTemplateError when the template is missing or lacks one of its links.
    CatCreativeEffectDlg(GcContainer* parent, const char* templateName, Tutor* tutor);

    GcTextLink* LinkRotationBlur = nullptr;
    GcTextLink* LinkEmboss = nullptr;
};
