// The category "Detailed image editing" of the task assistant's menu ("TUTOR_CAT_4").
#pragma once
#include "CategoryDlg.h"

class CatEditDetailDlg : public CategoryDlg
{
  public:
    // Raises ExGcDialogTemplateError when the template is missing or lacks one of its links.
    CatEditDetailDlg(GcContainer* parent, const char* templateName, Tutor* tutor);

    GcTextLink* LinkExtractObjects = nullptr;
    GcTextLink* LinkCreatePanorama = nullptr;
};
